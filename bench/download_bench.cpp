// Download throughput and memory against the project's test printer over
// loopback TCP, by hand:
//   wine build/bin/download_bench.exe [--size BYTES] [--kind NAME]... [--port N]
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
// the firmware mode switch with its reconnect) are part of neither; they are
// reported apart and taken off the measured time for the ratio.
// With --port the bench uses a test printer running as a program of its own
// on that port (so that the memory figure is the library's alone): its
// process's peak private bytes are printed after each kind.
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/DownloadOperations.h"
#include "plugins/quillon/printer/PrinterCommand.h"
#include "plugins/quillon/printer/PrinterOperations.h"
#include "plugins/quillon/printer/PrinterRegistry.h"
#include "TestPrinter.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace testprinter = quillon::testprinter;

struct Kind {
    const char* name;
    const char* type;
    const char* method;
    const char* packagesize;
    std::size_t unit;         // data bytes per packet or frame (written in one call)
    std::size_t overhead;     // bytes a unit adds to its data
    bool frames;              // 200 ms after each frame
    double fixedSeconds;      // other specified pauses of the transfer
};

const Kind kKinds[] = {
    {"font-bin (packets, CRC-32)", "font", "bin", "", 1024, 27 + 12, false, 9.0},
    {"vector-font-bin (packets of 4096)", "vector font", "bin", "", 4096, 18 + 12, false, 9.2},
    {"firmware-bin (OTA packets)", "firmware", "bin", "", 1024, 17 + 12, false, 9.0 + 1.0},
    {"wifi-firmware (packets)", "wifi firmware", "bin", "", 1024, 17 + 12, false, 9.1},
    {"firmware-ymodem (blocks, CRC-16)", "firmware", "ymodem", "", 1024, 5, false, 1.0 + 0.5 + 0.4},
    {"firmware-dfu-img (records)", "firmware", "dfu-img", "", 1024, 0, false, 0.0},
    {"application-file (frames of 64512, sum)", "application", "file", "", 64512, 12, true, 0.2},
    {"font-file-4k (frames, sum)", "font", "file", "4k", 4096, 12, true, 0.2},
    {"font-file-1k (frames, sum)", "font", "file", "1k", 1024, 12, true, 0.2},
};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(x >> 16);
    }
    return bytes;
}

// A DFU image file of the size: records of a 76-byte header and up to 64 KB.
std::string dfuImage(std::size_t size)
{
    std::string file;
    const std::string body = pattern(size);
    std::size_t at = 0;
    while (file.size() + 76 < size) {
        const std::uint32_t length =
            static_cast<std::uint32_t>(std::min<std::size_t>(65536, size - file.size() - 76));
        std::string header(76, '\x5A');
        for (int i = 0; i < 4; ++i)
            header[4 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
        file += header + body.substr(at, length);
        at += length;
    }
    return file;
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

std::size_t peakPrivateBytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakPagefileUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    std::size_t size = 4u << 20;
    int port = 0;
    std::vector<std::string> only;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size") == 0)
            size = std::strtoul(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--kind") == 0)
            only.push_back(argv[i + 1]);
        else if (std::strcmp(argv[i], "--port") == 0)
            port = std::atoi(argv[i + 1]);
    }
    std::unique_ptr<testprinter::TestPrinter> inProcess;
    if (port == 0) {
        testprinter::Config config;
        config.tcpPort = 0;
        inProcess = std::make_unique<testprinter::TestPrinter>(config);
        if (!inProcess->start()) {
            std::fprintf(stderr, "test printer: %s\n", inProcess->lastError().c_str());
            return 2;
        }
        port = inProcess->tcpPort();
    }
    std::string id;
    if (QZPrinterOpen("", id, "ANY", "", "NET", "", "", "", "", "", "", "127.0.0.1",
                      std::to_string(port)) != 0) {
        std::fprintf(stderr, "open failed\n");
        return 2;
    }
    QZSetDelayTime("", id, 20);
    const std::string path = "download_bench.bin";
    std::printf("file %zu bytes, loopback TCP\n", size);
    std::printf("%-42s %9s %9s %9s %9s %7s %10s\n", "kind", "MB/s", "time s", "pauses s",
                "bound s", "ratio", "peak MB");

    for (const Kind& kind : kKinds) {
        bool chosen = only.empty();
        for (const std::string& name : only)
            chosen = chosen || std::strstr(kind.name, name.c_str()) == kind.name;
        if (!chosen)
            continue;
        {
            const std::string bytes =
                std::strcmp(kind.method, "dfu-img") == 0 ? dfuImage(size) : pattern(size);
            std::FILE* file = std::fopen(path.c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        if (inProcess)
            inProcess->clearRecords();
        // Each kind on a connection of its own: a printer stays in the mode
        // a firmware transfer switched it to.
        QZPrinterClose("", id);
        if (QZPrinterOpen("", id, "ANY", "", "NET", "", "", "", "", "", "", "127.0.0.1",
                          std::to_string(port)) != 0) {
            std::fprintf(stderr, "reopen failed\n");
            return 2;
        }
        QZSetDelayTime("", id, 20);
        const bool dfu = std::strcmp(kind.method, "dfu-img") == 0;
        const std::size_t units = (size + kind.unit - 1) / kind.unit;
        // A DFU image is acknowledged per header and per image, not per
        // chunk; each header is followed by a 200 ms pause.
        const std::size_t records = dfu ? (size + 65536 + 75) / (65536 + 76) : 0;
        const std::size_t acks = dfu ? 2 * records : units;
        const double rtt = roundTrip(id);
        const double raw = rawWrite(id, size + units * kind.overhead, kind.unit + kind.overhead);
        const double bound = static_cast<double>(acks) * rtt + raw;
        const double pauses = kind.fixedSeconds +
                              (kind.frames ? 0.2 * static_cast<double>(units) : 0.0) +
                              0.2 * static_cast<double>(records);

        const auto start = Clock::now();
        QZFileDownLoad("", id, kind.type, kind.method, path, "", kind.packagesize, 0, 0.0, 0, 0,
                       false, 0, 0, nullptr, nullptr, true, "");
        const double seconds = secondsSince(start);
        int progress = 0;
        int status = 0;
        QZGetProcess("", id, &progress, &status);
        const double transfer = seconds - pauses;
        std::printf("%-42s %9.2f %9.2f %9.2f %9.2f %7.2f %10.1f  status %d  (rtt %.3f ms, raw %.3f s)\n",
                    kind.name, static_cast<double>(size) / 1e6 / seconds, seconds, pauses, bound,
                    transfer > 0 ? bound / transfer : 0.0,
                    static_cast<double>(peakPrivateBytes()) / 1e6, status, rtt * 1e3, raw);
        std::fflush(stdout);
    }
    std::remove(path.c_str());
    QZPrinterClose("", id);
    return 0;
}
