// test-printer.exe: the project's test printer as a program of its own, for
// the demo and for trying the library by hand. It serves until its standard
// input ends or it is terminated.
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ByteEscapes.h"
#include "TestPrinter.h"

namespace tp = quillon::testprinter;

namespace {

// Printed unchanged by --help and read nowhere else, so an option added to main appears here only
// if written in by hand.
const char kHelp[] =
    "usage: test-printer [options]\n"
    "Plays a printer for the Brevlin library: the command line (getval, setval, do),\n"
    "the network settings query, print data, UDP discovery, and the file transfers\n"
    "(packets, frames, store handshakes, OTA, YMODEM, DFU). Prints one line\n"
    "\"ready tcp=<port> ...\" once it listens, then serves until standard input ends.\n"
    "\n"
    "Transports:\n"
    "  --tcp ADDR:PORT       TCP server (default 127.0.0.1:0; port 0 picks a free one)\n"
    "  --no-tcp              no TCP server\n"
    "  --tcp-rcvbuf BYTES    receive buffer of accepted connections\n"
    "  --pipe NAME           named pipe \\\\.\\pipe\\NAME (stands in for a USB device path)\n"
    "  --com COMnn           serial line\n"
    "  --udp-pos             answer receipt-printer discovery on UDP --pos-port (3289)\n"
    "  --udp-label           answer label-printer discovery on UDP --label-port (6000)\n"
    "  --pos-port N, --label-port N   other UDP ports; 0 binds the --ip address on a\n"
    "                        free port (unicast only)\n"
    "  --ip ADDR             this printer's loopback address (default 127.0.0.1); also\n"
    "                        the first line of its discovery answer\n"
    "\n"
    "Discovery answer (one datagram of eight CR LF ended lines):\n"
    "  --status T --extra T --sn T --mac T --name T --fw T --dpi T\n"
    "  --raw-reply BYTES     send BYTES instead (repeatable: one datagram each)\n"
    "\n"
    "Answers (BYTES may hold the escapes \\0 \\r \\n \\t \\\\ \\xNN):\n"
    "  --value KEY=BYTES     getval KEY answers BYTES (repeatable); defaults:\n"
    "                        printer_version=V1.2.30\\0, use_capacity=1024,\n"
    "                        remain_capacity=7168, printer_message=ready\n"
    "  --no-value KEY        getval KEY answers nothing\n"
    "  --settings BYTES      the whole network settings answer\n"
    "  --mask A.B.C.D --gateway A.B.C.D --dhcp on|off   fields of the default\n"
    "                        24-byte settings answer\n"
    "\n"
    "Behaviour:\n"
    "  --reply-delay MS      wait before each answer\n"
    "  --chunk N             send answers in pieces of N bytes\n"
    "  --chunk-gap MS        pause between pieces\n"
    "  --silent              never answer\n"
    "  --drop-after N        close each connection after N received bytes\n"
    "  --pause-after N       stop reading each connection after N received bytes ...\n"
    "  --pause-ms MS         ... for MS milliseconds (-1: for good)\n"
    "\n"
    "File transfers (units numbered per kind from 0 in order of arrival):\n"
    "  --pack-length N       getval \"pack_length\" answers N as 4 bytes little-endian\n"
    "  --capacity USED,FREE  the capacity keys use_capacity and remain_capacity\n"
    "  --stored CAT/NAME     a file already in the store (listed by getval CAT)\n"
    "  --refuse-packet N[,TIMES[,RESULT]]   answer packets N.. with RESULT (default 2)\n"
    "  --refuse-frame N[,TIMES]             refuse frames N.. (echo with 01 00)\n"
    "  --refuse-dfu N[,TIMES[,RESULT]]      answer DFU units N.. with RESULT (default 3)\n"
    "                        TIMES defaults to 1; -1: every one from N on\n"
    "  --silent-from-packet N, --silent-from-frame N, --silent-from-block N,\n"
    "  --silent-from-dfu N   stop answering packets, frames, YMODEM steps, DFU units\n"
    "  --answer-delay MS     answer every transfer unit this much later\n"
    "  --refuse-handshake    answer the store and font handshakes with NG\n"
    "  --drop-on-mode        end the connection after do \"enter_ota\" and 1D 75 55 AA\n"
    "  --font-frame N        data bytes of font frames after 12 46 (default 1024)\n"
    "  --ymodem-header-answer BYTES  the answer to the YMODEM header (default \\x06C)\n"
    "  --dfu-answer-each-chunk       answer every 1024-byte chunk of a DFU image\n"
    "  --store-dir DIR       when the program ends, write the received files to DIR:\n"
    "                        CATEGORY/NAME, font.bin, firmware.bin, wifi-firmware.bin\n"
    "\n"
    "  --record FILE         write everything received to FILE when the program ends\n"
    "  --help                this text\n";

// Exit status 2 marks bad options, apart from status 1 for a printer that fails to start or a file
// that cannot be written.
[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "test-printer: %s (see --help)\n", message.c_str());
    std::exit(2);
}

std::string bytesOf(const std::string& text) {
    std::string bytes;
    std::string error;
    // Escapes follow the help text: "\x06C" becomes the two bytes 06 and 'C'. A bad escape ends
    // the program with the decoder's message and the text.
    if (!tp::decodeEscapes(text, &bytes, &error)) fail(error + " in \"" + text + "\"");
    return bytes;
}

long long number(const std::string& option, const std::string& text) {
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // An empty text leaves end on its zero byte, hence its own test. "5ms" stops at 'm' and fails,
    // while "-1" and " 5" pass, since strtoll takes a sign and skips leading blanks.
    if (text.empty() || *end != '\0') fail(option + " needs a number, not \"" + text + "\"");
    return value;
}

// "N[,A[,B]]" into up to three numbers; missing ones keep their values.
void numbers(const std::string& option, const std::string& text, long long* first, long long* second,
             long long* third) {
    // Example "5,-1": first gets 5 and second gets -1. The loop returns at the missing comma, and
    // third keeps its value.
    long long* targets[] = {first, second, third};
    size_t start = 0;
    for (long long* target : targets) {
        const size_t comma = text.find(',', start);
        // The piece ends at the next comma or the text's end; an empty one, as after "3,", fails
        // in number.
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // A nullptr target means the option takes fewer numbers, so "1,2,3" for two targets fails
        // here. A fourth number fails after the loop.
        if (target == nullptr) fail(option + " has too many numbers");
        *target = number(option, piece);
        if (comma == std::string::npos) return;
        start = comma + 1;
    }
    fail(option + " has too many numbers");
}

// A file name from the printer's peer, made safe to use under the store
// directory: no separators, no drive, no parent.
std::string safeName(const std::string& name) {
    std::string safe;
    for (const char c : name) {
        // Example: "E_Font 1" becomes "E_Font_1" and "a\b" becomes "a_b". Names that differ only
        // in replaced characters end up on the same file, and the later write wins.
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
        safe += plain ? c : '_';
    }
    // Empty and all-dot names such as ".." get a leading underscore, so none of them names the
    // folder itself or its parent.
    if (safe.empty() || safe.find_first_not_of('.') == std::string::npos) safe = "_" + safe;
    return safe;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // True only when the file opened and the whole write went through.
    return static_cast<bool>(out);
}

bool writeStore(const tp::TestPrinter& printer, const std::string& dir) {
    bool ok = true;
    // The result is not looked at: an existing folder is fine, and one that cannot be made shows
    // up as a failed writeFile.
    CreateDirectoryA(dir.c_str(), nullptr);
    for (const auto& category : printer.storedFiles()) {
        const std::string folder = dir + "\\" + safeName(category.first);
        CreateDirectoryA(folder.c_str(), nullptr);
        // The write comes first in each conjunction, so one failed file does not stop the others
        // from being written.
        for (const auto& file : category.second) ok = writeFile(folder + "\\" + safeName(file.first), file.second) && ok;
    }
    // A run without those transfers writes no font.bin, firmware.bin or wifi-firmware.bin.
    if (!printer.font().empty()) ok = writeFile(dir + "\\font.bin", printer.font()) && ok;
    if (!printer.firmware().empty()) ok = writeFile(dir + "\\firmware.bin", printer.firmware()) && ok;
    if (!printer.wifiFirmware().empty()) ok = writeFile(dir + "\\wifi-firmware.bin", printer.wifiFirmware()) && ok;
    return ok;
}

// Manual-reset event set by the console handler or the standard input thread. It is global because
// the handler gets no context argument.
HANDLE g_quit = nullptr;

BOOL WINAPI onConsoleEvent(DWORD) {
    SetEvent(g_quit);
    // For Ctrl+C and Ctrl+Break, returning TRUE keeps the default handler from ending the process,
    // so main gets to stop the printer and write its files.
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    tp::Config config;
    std::string record;
    std::string storeDir;
    std::vector<std::pair<std::string, std::string>> stored;
    tp::TransferFaults& faults = config.behaviour.transfer;
    bool settingsFields = false;
    // Options are taken in order, so a later one overrides an earlier one. --ip and --tcp both set
    // the address, and --no-value after --value removes that key.
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        auto next = [&]() -> std::string {
            // next advances i past the value it returns, so the loop never reads a value as an
            // option.
            if (i + 1 >= argc) fail(option + " needs a value");
            return argv[++i];
        };
        if (option == "--help" || option == "-h") {
            std::fputs(kHelp, stdout);
            // --help prints and exits at once: options after it are ignored, but a bad option
            // before it still fails first.
            return 0;
        } else if (option == "--tcp") {
            const std::string where = next();
            const size_t colon = where.rfind(':');
            if (colon == std::string::npos) fail("--tcp needs ADDR:PORT");
            config.address = where.substr(0, colon);
            config.tcpPort = static_cast<int>(number(option, where.substr(colon + 1)));
        } else if (option == "--no-tcp") {
            // -1 stands for no TCP server, since port 0 asks for a free one.
            config.tcpPort = -1;
        } else if (option == "--tcp-rcvbuf") {
            config.tcpReceiveBuffer = static_cast<int>(number(option, next()));
        } else if (option == "--pipe") {
            config.pipeName = next();
        } else if (option == "--com") {
            config.comPort = next();
        } else if (option == "--udp-pos") {
            config.udpPos = true;
        } else if (option == "--udp-label") {
            config.udpLabel = true;
        } else if (option == "--pos-port") {
            config.posPort = static_cast<int>(number(option, next()));
        } else if (option == "--label-port") {
            config.labelPort = static_cast<int>(number(option, next()));
        } else if (option == "--ip") {
            config.address = next();
        } else if (option == "--status") {
            config.discovery.status = next();
        } else if (option == "--extra") {
            config.discovery.extra = next();
        } else if (option == "--sn") {
            config.discovery.sn = next();
        } else if (option == "--mac") {
            config.discovery.mac = next();
        } else if (option == "--name") {
            config.discovery.name = next();
        } else if (option == "--fw") {
            config.discovery.fw = next();
        } else if (option == "--dpi") {
            config.discovery.dpi = next();
        } else if (option == "--raw-reply") {
            // Each --raw-reply adds one datagram, kept in order.
            config.rawDiscoveryReplies.push_back(bytesOf(next()));
        } else if (option == "--value") {
            const std::string pair = next();
            const size_t equals = pair.find('=');
            if (equals == std::string::npos) fail("--value needs KEY=BYTES");
            config.values[pair.substr(0, equals)] = bytesOf(pair.substr(equals + 1));
        } else if (option == "--no-value") {
            config.values.erase(next());
        } else if (option == "--settings") {
            config.settingsReplyBytes = bytesOf(next());
        } else if (option == "--mask") {
            config.mask = next();
            settingsFields = true;
        } else if (option == "--gateway") {
            config.gateway = next();
            settingsFields = true;
        } else if (option == "--dhcp") {
            const std::string flag = next();
            if (flag != "on" && flag != "off") fail("--dhcp takes on or off");
            config.dhcp = flag == "on";
            settingsFields = true;
        } else if (option == "--reply-delay") {
            config.behaviour.reply.delayMs = static_cast<int>(number(option, next()));
        } else if (option == "--chunk") {
            config.behaviour.reply.chunkSize = static_cast<size_t>(number(option, next()));
        } else if (option == "--chunk-gap") {
            config.behaviour.reply.chunkGapMs = static_cast<int>(number(option, next()));
        } else if (option == "--silent") {
            config.behaviour.reply.silent = true;
        } else if (option == "--drop-after") {
            config.behaviour.dropAfterBytes = number(option, next());
        } else if (option == "--pause-after") {
            config.behaviour.readPauseAfterBytes = number(option, next());
        } else if (option == "--pause-ms") {
            config.behaviour.readPauseMs = static_cast<int>(number(option, next()));
        } else if (option == "--pack-length") {
            const long long length = number(option, next());
            std::string value;
            // Little-endian: 4096 becomes the bytes 00 10 00 00.
            for (int b = 0; b < 4; ++b) value.push_back(static_cast<char>((length >> (8 * b)) & 0xFF));
            config.values["pack_length"] = value;
        } else if (option == "--capacity") {
            long long used = 0, remaining = 0;
            // "--capacity 1024" sets used to 1024 and leaves free at 0; both keys are written
            // either way.
            numbers(option, next(), &used, &remaining, nullptr);
            config.values["use_capacity"] = std::to_string(used);
            config.values["remain_capacity"] = std::to_string(remaining);
        } else if (option == "--stored") {
            const std::string where = next();
            // The first slash splits, so "fonts/E_a/b" stores the name "E_a/b" under fonts. The
            // files are added empty once the printer exists.
            const size_t slash = where.find('/');
            if (slash == std::string::npos) fail("--stored needs CATEGORY/NAME");
            stored.emplace_back(where.substr(0, slash), where.substr(slash + 1));
        } else if (option == "--refuse-packet") {
            // The third number defaults to the result already set, so a second --refuse-packet
            // without one keeps the earlier result. "5" refuses packet 5 once, and "5,-1,3"
            // answers 3 to every packet from 5 on.
            long long from = -1, times = 1, result = faults.packetResult;
            numbers(option, next(), &from, &times, &result);
            faults.refusePacket = from;
            faults.refusePacketTimes = static_cast<int>(times);
            faults.packetResult = static_cast<int>(result);
        } else if (option == "--refuse-frame") {
            // Frames have no result to set, so a third number fails in numbers.
            long long from = -1, times = 1;
            numbers(option, next(), &from, &times, nullptr);
            faults.refuseFrame = from;
            faults.refuseFrameTimes = static_cast<int>(times);
        } else if (option == "--refuse-dfu") {
            // Same pattern as --refuse-packet, with the DFU result.
            long long from = -1, times = 1, result = faults.dfuResult;
            numbers(option, next(), &from, &times, &result);
            faults.refuseDfu = from;
            faults.refuseDfuTimes = static_cast<int>(times);
            faults.dfuResult = static_cast<int>(result);
        } else if (option == "--silent-from-packet") {
            faults.silentFromPacket = number(option, next());
        } else if (option == "--silent-from-frame") {
            faults.silentFromFrame = number(option, next());
        } else if (option == "--silent-from-block") {
            faults.silentFromBlock = number(option, next());
        } else if (option == "--silent-from-dfu") {
            faults.silentFromDfu = number(option, next());
        } else if (option == "--answer-delay") {
            faults.answerDelayMs = static_cast<int>(number(option, next()));
        } else if (option == "--refuse-handshake") {
            faults.refuseHandshake = true;
        } else if (option == "--drop-on-mode") {
            faults.dropOnFirmwareMode = true;
        } else if (option == "--font-frame") {
            faults.fontFrameSize = static_cast<uint32_t>(number(option, next()));
        } else if (option == "--ymodem-header-answer") {
            faults.ymodemHeaderAnswer = bytesOf(next());
        } else if (option == "--dfu-answer-each-chunk") {
            faults.dfuAnswerEachChunk = true;
        } else if (option == "--store-dir") {
            storeDir = next();
        } else if (option == "--record") {
            record = next();
        } else {
            fail("unknown option " + option);
        }
    }
    // Checked after the loop because the options may come in any order.
    if (settingsFields && !config.settingsReplyBytes.empty()) fail("--settings excludes --mask, --gateway, --dhcp");

    tp::TestPrinter printer(config);
    // Stored files are added before start, so they are in the store when serving begins.
    for (const auto& file : stored) printer.addStoredFile(file.first, file.second, std::string());
    if (!printer.start()) {
        std::fprintf(stderr, "test-printer: %s\n", printer.lastError().c_str());
        return 1;
    }
    // Ports are read back from the started printer rather than from the config, and the line goes
    // out only after start succeeded.
    std::string ready = "ready";
    if (printer.tcpPort() != 0) ready += " tcp=" + std::to_string(printer.tcpPort());
    if (!printer.pipePath().empty()) ready += " pipe=" + printer.pipePath();
    if (!config.comPort.empty()) ready += " com=" + config.comPort;
    if (printer.posPort() != 0) ready += " udp-pos=" + std::to_string(printer.posPort());
    if (printer.labelPort() != 0) ready += " udp-label=" + std::to_string(printer.labelPort());
    std::printf("%s\n", ready.c_str());
    // Flushed at once, since standard output piped to another program is buffered, and a caller
    // waiting for this line would otherwise stall.
    std::fflush(stdout);

    // Serve until standard input ends or a console event asks to quit.
    g_quit = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    // ReadFile returns zero bytes or fails when input ends or is closed, and either way g_quit is
    // set. The thread is detached and may still be blocked in ReadFile when main returns.
    std::thread([] {
        char buffer[256];
        DWORD n = 0;
        const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
        while (ReadFile(input, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        }
        SetEvent(g_quit);
    }).detach();
    WaitForSingleObject(g_quit, INFINITE);

    // The store and the report are read only after stop returns.
    printer.stop();
    // A store failure returns 1 before the record is written, so that file is then missing too.
    if (!storeDir.empty() && !writeStore(printer, storeDir)) {
        std::fprintf(stderr, "test-printer: cannot write the store to %s\n", storeDir.c_str());
        return 1;
    }
    if (!record.empty()) {
        std::ofstream out(record, std::ios::binary);
        out << printer.report();
        // Checked after writing, so this catches both a file that would not open and a failed
        // write.
        if (!out) {
            std::fprintf(stderr, "test-printer: cannot write %s\n", record.c_str());
            return 1;
        }
    }
    return 0;
}
