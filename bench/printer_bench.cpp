// The printer API's write path and query cost against the project's test
// printer over loopback TCP, in one run:
//  - QZWriteData of 1 MB in 4 KB and in 64 KB calls, as a ratio to
//    zelt_io_write of the same bytes in the same calls on a port of its own
//    (raw/api, 1.0 = the printer API adds nothing). Both go to the same test
//    printer; they take turns in short rounds and each side's best counts.
//  - one getval query (CZELTPrinter::readValCommand with 10 tries, the way
//    the capacity query asks) against a printer that answers at once, at
//    the default delay time of 200 ms and at the lowest, 20 ms. Two delay
//    times are unavoidable: a getval drains stale input with one poll and one
//    pause first, and the first poll for the answer comes right after the
//    query is written, before any printer can have answered, so the answer
//    is taken by the second poll, after a second pause.
// The library's logging is not started (QZInit is not called), as in a host
// that does not log.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "plugins/quillon/printer/CZELTPrinter.h"
#include "qz_printer.h"
#include "TestPrinter.h"
#include "zelt_io.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace testprinter = quillon::testprinter;

constexpr int kTotal = 1 << 20;
constexpr int kRounds = 8;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void fail(const char* what, int code)
{
    std::fprintf(stderr, "%s failed: %d\n", what, code);
    std::exit(2);
}

double apiRound(const std::string& id, const std::string& data, int call,
                testprinter::TestPrinter& printer, size_t& expected)
{
    const auto start = Clock::now();
    for (int at = 0; at < kTotal; at += call) {
        const int rc = QZWriteData(id.c_str(), data.data() + at, call);
        if (rc != 0)
            fail("QZWriteData", rc);
    }
    expected += kTotal;
    if (!printer.waitForPrintData(expected, 60000))
        fail("the printer's intake", 0);
    return secondsSince(start);
}

double rawRound(zelt_io_port* port, const std::string& data, int call,
                testprinter::TestPrinter& printer, size_t& expected)
{
    const auto start = Clock::now();
    for (int at = 0; at < kTotal; at += call) {
        int done = 0;
        const int rc = zelt_io_write(port, data.data(), at, call, &done);
        if (rc != 0 || done != call)
            fail("zelt_io_write", rc);
    }
    expected += kTotal;
    if (!printer.waitForPrintData(expected, 60000))
        fail("the printer's intake", 0);
    return secondsSince(start);
}

void writeCase(int call, const std::string& data)
{
    // One printer per side: each keeps its own count of what arrived.
    testprinter::Config config;
    config.tcpPort = 0;
    testprinter::TestPrinter apiPrinter(config);
    testprinter::TestPrinter rawPrinter(config);
    if (!apiPrinter.start() || !rawPrinter.start())
        fail("starting the test printers", 0);

    char id[256] = {};
    const std::string apiPort = std::to_string(apiPrinter.tcpPort());
    int rc = QZPrinterOpenNet(id, sizeof id - 1, "ANY", "127.0.0.1", apiPort.c_str());
    if (rc != 0)
        fail("QZPrinterOpenNet", rc);
    zelt_io_port* port = nullptr;
    const std::string text = "NET,127.0.0.1," + std::to_string(rawPrinter.tcpPort());
    if ((rc = zelt_io_port_creator(&port, text.c_str())) != 0 || (rc = zelt_io_open(port)) != 0)
        fail("opening the raw port", rc);

    size_t apiExpected = 0;
    size_t rawExpected = 0;
    double api = 1e9;
    double raw = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        raw = std::min(raw, rawRound(port, data, call, rawPrinter, rawExpected));
        api = std::min(api, apiRound(id, data, call, apiPrinter, apiExpected));
    }
    std::printf("1 MB in %2d KB calls: zelt_io_write %7.1f ms, QZWriteData %7.1f ms, ratio %.2f\n",
                call / 1024, raw * 1000, api * 1000, raw / api);
    zelt_io_close(port);
    zelt_io_port_destroy(port);
    QZPrinterClose(id);
}

void queryCase(std::int64_t delayMs)
{
    testprinter::Config config;
    config.tcpPort = 0;
    testprinter::TestPrinter printer(config);
    if (!printer.start())
        fail("starting the test printer", 0);
    CZELTPrinter query(false);
    const int rc = query.open("ANY", "NET,127.0.0.1," + std::to_string(printer.tcpPort()));
    if (rc != 0)
        fail("open", rc);
    query.setDelayTime(delayMs);
    double best = 1e9;
    double total = 0;
    const int queries = 5;
    for (int i = 0; i < queries; ++i) {
        const auto start = Clock::now();
        const std::string reply = query.readValCommand("use_capacity", 10, 0, 0);
        const double took = secondsSince(start);
        if (reply.empty())
            fail("the query's reply", 0);
        best = std::min(best, took);
        total += took;
    }
    std::printf("getval at delay %3lld ms: best %6.1f ms, mean %6.1f ms (two pauses: %lld ms)\n",
                static_cast<long long>(delayMs), best * 1000, total / queries * 1000,
                static_cast<long long>(2 * delayMs));
}

}  // namespace

int main()
{
    std::string data(kTotal, '\0');
    for (int i = 0; i < kTotal; ++i)
        data[static_cast<size_t>(i)] = static_cast<char>('A' + i % 26);
    writeCase(4 * 1024, data);
    writeCase(64 * 1024, data);
    queryCase(200);
    queryCase(20);
    return 0;
}
