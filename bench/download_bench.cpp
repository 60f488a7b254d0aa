// Download throughput and memory against the project's test printer over
// loopback TCP, by hand:
//   wine build/bin/download_bench.exe [--size BYTES] [--kind NAME]...
//                                     [--printer PATH | --port N]
// For each transfer kind one file of --size bytes (default 4 MB) is sent
// with a synchronous download, and set against the bound the protocol
// itself sets, measured in the same run:
//   bound = units x one acknowledgement round trip + the raw write time of
//           the same bytes,
// where the round trip is the mean of short query exchanges (8-byte answer,
// read as a packet acknowledgement is read), and the raw write time is
// QZWriteData of the same bytes in the same unit sizes, unacknowledged. The
// fixed pauses the transfers are specified to make (the packet transfer's
// 9 s before its first packet, the frame transfer's 200 ms after each frame,
// the existence check's 1 s, the firmware mode switch with its reconnect)
// are part of neither; they are reported apart, as long as the system's
// sleeps of those lengths take in this run, and taken off the measured time
// for the ratio.
// A YMODEM block is acknowledged through an Exist read, whose first poll
// comes before any printer can answer and whose second follows the delay
// time: its line also gives the ratio to that read mode's own bound (units x
// delay time + raw write).
// The printer is test-printer.exe, started as a process of its own for each
// kind (--printer names it; default: beside this program), so that neither
// its bookkeeping nor its memory counts here: it answers "pack_length" with
// the kind's packet size, as a printer does. --port N uses a printer already
// running on that port instead, with whatever it answers. The peak column is
// this process's peak working set, that is the library's with the bench's
// few small buffers (the file is written in pieces); the peak private bytes
// that Wine reports do not follow large allocations, the working set does.
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <algorithm>
#include <cstdint>

#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/DownloadOperations.h"
#include "plugins/quillon/printer/PrinterCommand.h"
#include "plugins/quillon/printer/PrinterOperations.h"
#include "plugins/quillon/printer/PrinterRegistry.h"
#include "libmvk/util/CurrentThread.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Kind {
    const char* name;
    const char* type;
    const char* method;
    const char* packagesize;
    std::size_t unit;         // data bytes per packet or frame (written in one call)
    std::size_t overhead;     // bytes a unit adds to its data
    bool packets;             // the printer names this packet size
    bool frames;              // 200 ms after each frame
    bool existRead;           // acknowledged through an Exist read
    double fixedSeconds;      // other specified pauses of the transfer
    int fixedSleeps;          // how many sleeps make them up
};

const Kind kKinds[] = {
    {"font-bin (packets, CRC-32)", "font", "bin", "", 1024, 27 + 12, true, false, false, 9.0, 2},
    {"vector-font-bin (packets of 4096)", "vector font", "bin", "", 4096, 18 + 12, true, false, false, 9.2, 3},
    {"firmware-bin (OTA packets)", "firmware", "bin", "", 1024, 17 + 12, true, false, false, 9.0 + 1.0, 3},
    {"wifi-firmware (packets)", "wifi firmware", "bin", "", 1024, 17 + 12, true, false, false, 9.1, 3},
    {"firmware-ymodem (blocks, CRC-16)", "firmware", "ymodem", "", 1024, 5, false, false, true, 1.0 + 0.5 + 0.4, 4},
    {"firmware-dfu-img (records)", "firmware", "dfu-img", "", 1024, 0, false, false, false, 0.0, 0},
    {"application-file (frames of 64512, sum)", "application", "file", "", 64512, 12, false, true, false, 1.0 + 0.2, 2},
    {"font-file-4k (frames, sum)", "font", "file", "4k", 4096, 12, false, true, false, 0.2, 1},
    {"font-file-1k (frames, sum)", "font", "file", "1k", 1024, 12, false, true, false, 0.2, 1},
};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Pseudo-random bytes; the same seed gives the same stream.
struct Pattern {
    std::uint32_t x = 12345;
    void fill(std::string& bytes)
    {
        for (char& byte : bytes) {
            x = x * 1103515245u + 12345u;
            byte = static_cast<char>(x >> 16);
        }
    }
};

std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    Pattern().fill(bytes);
    return bytes;
}

// Writes the source file in pieces, so that this process never holds it:
// plain bytes, or a DFU image file of records of a 76-byte header and up to
// 64 KB.
bool writeSource(const std::string& path, std::size_t size, bool dfu)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    Pattern source;
    std::string piece;
    std::size_t written = 0;
    bool ok = true;
    while (ok && written < size) {
        std::size_t length = std::min<std::size_t>(65536, size - written);
        if (dfu) {
            if (written + 76 >= size)
                break;
            length = std::min<std::size_t>(65536, size - written - 76);
            std::string header(76, '\x5A');
            for (int i = 0; i < 4; ++i)
                header[4 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
            ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
            written += header.size();
        }
        piece.resize(length);
        source.fill(piece);
        ok = ok && std::fwrite(piece.data(), 1, piece.size(), file) == piece.size();
        written += piece.size();
    }
    return std::fclose(file) == 0 && ok;
}

// Mean seconds a sleep of the given length takes here.
double sleepSeconds(int ms)
{
    constexpr int kSleeps = 5;
    const auto start = Clock::now();
    for (int i = 0; i < kSleeps; ++i)
        mylib::SleepMs(ms);
    return secondsSince(start) / kSleeps;
}

// test-printer.exe as a process of its own, ended when its input closes.
class PrinterProcess {
public:
    PrinterProcess(const std::string& program, const std::string& arguments)
    {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE childIn = nullptr;
        HANDLE childOut = nullptr;
        if (!::CreatePipe(&childIn, &input_, &inherit, 0) ||
            !::CreatePipe(&output_, &childOut, &inherit, 0))
            return;
        ::SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childIn;
        startup.hStdOutput = childOut;
        startup.hStdError = childOut;
        std::string command = "\"" + program + "\" " + arguments;
        started_ = ::CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                    nullptr, &startup, &process_) != 0;
        ::CloseHandle(childIn);
        ::CloseHandle(childOut);
        // "ready tcp=<port> ..." once it listens.
        std::string line;
        char c = 0;
        DWORD n = 0;
        while (started_ && ::ReadFile(output_, &c, 1, &n, nullptr) && n == 1 && c != '\n')
            line += c;
        if (line.rfind("ready tcp=", 0) == 0)
            port_ = std::atoi(line.c_str() + 10);
    }
    ~PrinterProcess()
    {
        if (input_ != nullptr)
            ::CloseHandle(input_);
        if (started_) {
            if (::WaitForSingleObject(process_.hProcess, 20000) != WAIT_OBJECT_0)
                ::TerminateProcess(process_.hProcess, 1);
            ::CloseHandle(process_.hProcess);
            ::CloseHandle(process_.hThread);
        }
        if (output_ != nullptr)
            ::CloseHandle(output_);
    }
    PrinterProcess(const PrinterProcess&) = delete;
    PrinterProcess& operator=(const PrinterProcess&) = delete;

    int port() const { return port_; }

private:
    HANDLE input_ = nullptr;
    HANDLE output_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
    int port_ = 0;
};

std::string besideThisProgram(const char* name)
{
    char self[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path(self);
    const std::size_t slash = path.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

std::string openPrinter(int port)
{
    std::string id;
    if (QZPrinterOpen("", id, "ANY", "", "NET", "", "", "", "", "", "", "127.0.0.1",
                      std::to_string(port)) != 0) {
        std::fprintf(stderr, "open failed (port %d)\n", port);
        std::exit(2);
    }
    QZSetDelayTime("", id, 20);
    return id;
}

CZELTPrinter* printerOf(const std::string& id)
{
    PrinterBase* taken = printerRegistry().takeExclusive(id);
    if (taken == nullptr || taken == PrinterRegistry::Busy) {
        std::fprintf(stderr, "printer not available\n");
        std::exit(2);
    }
    return static_cast<CZELTPrinter*>(taken);
}

// Mean seconds of a short exchange: a getval line out, an 8-byte answer in.
double roundTrip(const std::string& id)
{
    CZELTPrinter* printer = printerOf(id);
    const std::string query = buildGetValCommand("printer_version");
    constexpr int kExchanges = 200;
    const auto start = Clock::now();
    for (int i = 0; i < kExchanges; ++i) {
        printer->writeData(query);
        printer->clearAndReadDataFull(8, 20);
    }
    const double seconds = secondsSince(start) / kExchanges;
    printer->unlock();
    return seconds;
}

// Seconds to write the bytes in units of the given size, unacknowledged.
double rawWrite(const std::string& id, std::size_t bytes, std::size_t unit)
{
    const std::string data = pattern(unit);
    const auto start = Clock::now();
    for (std::size_t sent = 0; sent < bytes; sent += unit)
        QZWriteData("", id, data.substr(0, std::min(unit, bytes - sent)));
    return secondsSince(start);
}

std::size_t peakWorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize;
}

}  // namespace

int main(int argc, char** argv)
{
    std::size_t size = 4u << 20;
    int fixedPort = 0;
    std::string program = besideThisProgram("test-printer.exe");
    std::vector<std::string> only;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size") == 0)
            size = std::strtoul(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--kind") == 0)
            only.push_back(argv[i + 1]);
        else if (std::strcmp(argv[i], "--port") == 0)
            fixedPort = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--printer") == 0)
            program = argv[i + 1];
    }
    const std::string path = "download_bench.bin";
    const double sleep200 = sleepSeconds(200);
    const double sleepOvershoot = sleep200 - 0.2;
    std::printf("file %zu bytes, loopback TCP, printer %s; a 200 ms sleep takes %.1f ms\n", size,
                fixedPort != 0 ? ("on port " + std::to_string(fixedPort)).c_str()
                               : "in a process of its own per kind",
                sleep200 * 1e3);
    std::printf("%-42s %9s %9s %9s %9s %7s %10s\n", "kind", "MB/s", "time s", "pauses s",
                "bound s", "ratio", "peak MB");
    std::fflush(stdout);

    for (const Kind& kind : kKinds) {
        bool chosen = only.empty();
        for (const std::string& name : only)
            chosen = chosen || std::strstr(kind.name, name.c_str()) == kind.name;
        if (!chosen)
            continue;
        const bool dfu = std::strcmp(kind.method, "dfu-img") == 0;
        if (!writeSource(path, size, dfu)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 2;
        }
        // A printer of its own for each kind: a printer stays in the mode a
        // firmware transfer switched it to, and keeps the files stored.
        std::string arguments = "--capacity 0,1073741824";
        if (kind.packets)
            arguments += " --pack-length " + std::to_string(kind.unit);
        std::unique_ptr<PrinterProcess> process;
        int port = fixedPort;
        if (port == 0) {
            process = std::make_unique<PrinterProcess>(program, arguments);
            port = process->port();
            if (port == 0) {
                std::fprintf(stderr, "%s did not start\n", program.c_str());
                return 2;
            }
        }
        std::string id = openPrinter(port);
        const std::size_t units = (size + kind.unit - 1) / kind.unit;
        // A DFU image is acknowledged per header and per image, not per
        // chunk; each header is followed by a 200 ms pause.
        const std::size_t records = dfu ? (size + 65536 + 75) / (65536 + 76) : 0;
        const std::size_t acks = dfu ? 2 * records : units;
        const double rtt = roundTrip(id);
        const double raw = rawWrite(id, size + units * kind.overhead, kind.unit + kind.overhead);
        const double bound = static_cast<double>(acks) * rtt + raw;
        // The raw bytes went as print data; the download starts afresh.
        QZPrinterClose("", id);
        id = openPrinter(port);
        const std::size_t sleeps = static_cast<std::size_t>(kind.fixedSleeps) +
                                   (kind.frames ? units : 0) + records;
        const double pauses = kind.fixedSeconds +
                              (kind.frames ? 0.2 * static_cast<double>(units) : 0.0) +
                              0.2 * static_cast<double>(records) +
                              sleepOvershoot * static_cast<double>(sleeps);

        const auto start = Clock::now();
        QZFileDownLoad("", id, kind.type, kind.method, path, "", kind.packagesize, 0, 0.0, 0, 0,
                       false, 0, 0, nullptr, nullptr, true, "");
        const double seconds = secondsSince(start);
        int progress = 0;
        int status = 0;
        QZGetProcess("", id, &progress, &status);
        QZPrinterClose("", id);
        process.reset();
        const double transfer = seconds - pauses;
        std::printf("%-42s %9.2f %9.2f %9.2f %9.2f %7.2f %10.1f  status %d  (rtt %.3f ms, raw %.3f s)\n",
                    kind.name, static_cast<double>(size) / 1e6 / seconds, seconds, pauses, bound,
                    transfer > 0 ? bound / transfer : 0.0,
                    static_cast<double>(peakWorkingSet()) / 1e6, status, rtt * 1e3, raw);
        if (kind.existRead) {
            const double modeBound = static_cast<double>(units) * 0.020 + raw;
            std::printf("%-42s %9s %9s %9s %9.2f %7.2f  (Exist read: a poll at once, then one after the 20 ms delay)\n",
                        "  against its read mode's bound", "", "", "", modeBound,
                        transfer > 0 ? modeBound / transfer : 0.0);
        }
        std::fflush(stdout);
    }
    std::remove(path.c_str());
    return 0;
}
