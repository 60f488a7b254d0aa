// test-printer.exe: the project's test printer as a program of its own, for
// the demo and for trying the library by hand. It serves until its standard
// input ends or it is terminated.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "ByteEscapes.h"
#include "TestPrinter.h"

namespace tp = quillon::testprinter;

namespace {

const char kHelp[] =
    "usage: test-printer [options]\n"
    "Plays a printer for the Brevlin library: the command line (getval, setval, do),\n"
    "the network settings query, print data, and UDP discovery. Prints one line\n"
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
    "  --record FILE         write everything received to FILE when the program ends\n"
    "  --help                this text\n";

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "test-printer: %s (see --help)\n", message.c_str());
    std::exit(2);
}

std::string bytesOf(const std::string& text) {
    std::string bytes;
    std::string error;
    if (!tp::decodeEscapes(text, &bytes, &error)) fail(error + " in \"" + text + "\"");
    return bytes;
}

long long number(const std::string& option, const std::string& text) {
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0') fail(option + " needs a number, not \"" + text + "\"");
    return value;
}

HANDLE g_quit = nullptr;

BOOL WINAPI onConsoleEvent(DWORD) {
    SetEvent(g_quit);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    tp::Config config;
    std::string record;
    bool settingsFields = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) fail(option + " needs a value");
            return argv[++i];
        };
        if (option == "--help" || option == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (option == "--tcp") {
            const std::string where = next();
            const size_t colon = where.rfind(':');
            if (colon == std::string::npos) fail("--tcp needs ADDR:PORT");
            config.address = where.substr(0, colon);
            config.tcpPort = static_cast<int>(number(option, where.substr(colon + 1)));
        } else if (option == "--no-tcp") {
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
        } else if (option == "--record") {
            record = next();
        } else {
            fail("unknown option " + option);
        }
    }
    if (settingsFields && !config.settingsReplyBytes.empty()) fail("--settings excludes --mask, --gateway, --dhcp");

    tp::TestPrinter printer(config);
    if (!printer.start()) {
        std::fprintf(stderr, "test-printer: %s\n", printer.lastError().c_str());
        return 1;
    }
    std::string ready = "ready";
    if (printer.tcpPort() != 0) ready += " tcp=" + std::to_string(printer.tcpPort());
    if (!printer.pipePath().empty()) ready += " pipe=" + printer.pipePath();
    if (!config.comPort.empty()) ready += " com=" + config.comPort;
    if (printer.posPort() != 0) ready += " udp-pos=" + std::to_string(printer.posPort());
    if (printer.labelPort() != 0) ready += " udp-label=" + std::to_string(printer.labelPort());
    std::printf("%s\n", ready.c_str());
    std::fflush(stdout);

    // Serve until standard input ends or a console event asks to quit.
    g_quit = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    std::thread([] {
        char buffer[256];
        DWORD n = 0;
        const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
        while (ReadFile(input, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        }
        SetEvent(g_quit);
    }).detach();
    WaitForSingleObject(g_quit, INFINITE);

    printer.stop();
    if (!record.empty()) {
        std::ofstream out(record, std::ios::binary);
        out << printer.report();
        if (!out) {
            std::fprintf(stderr, "test-printer: cannot write %s\n", record.c_str());
            return 1;
        }
    }
    return 0;
}
