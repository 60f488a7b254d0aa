// WriteData through the plug-in entry against the operation layer's
// QZWriteData, in one run, against the project's test printer over loopback
// TCP: 1 MB of hex text (512 KB of bytes) per call. metaCall's side includes
// putting the text into the request tree and everything the handler does
// (checks, the request log line's formatting, the hex conversion, the
// reply); the other side writes the same bytes. The two take turns in
// rounds and each side's best counts; ratio = QZWriteData / metaCall
// (1.0: the plug-in adds nothing; 0.5: it costs as much as the write).
// The library's logging is not started, as in a host that does not log.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TestPrinter.h"
#include "libmvk/text/HexText.h"
#include "plugins/quillon/include/qz_plugin.h"
#include "plugins/quillon/printer/PrinterOperations.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kHexLength = 1u << 20;
constexpr int kRounds = 8;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void fail(const char* what, int code)
{
    std::fprintf(stderr, "plugin_bench: %s failed (%d)\n", what, code);
    std::exit(1);
}

}  // namespace

int main()
{
    quillon::testprinter::Config config;
    config.tcpPort = 0;
    quillon::testprinter::TestPrinter printer(config);
    if (!printer.start())
        fail("test printer start", 0);

    std::string id;
    const std::string desc = "NET,127.0.0.1," + std::to_string(printer.tcpPort());
    int rc = QZPrinterOpen("bench", id, "ANY", desc, "", "", "", "", "", "", "", "", "");
    if (rc != 0)
        fail("QZPrinterOpen", rc);

    std::string bytes(kHexLength / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string hex = mylib::BytesToHex(bytes, false);

    double bestPlugin = 1e9;
    double bestDirect = 1e9;
    std::size_t sent = 0;
    for (int round = 0; round < kRounds; ++round) {
        struct soap* ctx = soap_new1(SOAP_C_UTFSTRING | SOAP_ENC_PLAIN);
        Clock::time_point start = Clock::now();
        value request(ctx);
        request["taskid"] = "bench";
        request["printerid"] = id;
        request["funcname"] = "WriteData";
        request["params"]["data"] = hex;
        value reply(ctx);
        rc = metaCall(request, &reply);
        const int code = static_cast<int>(reply["code"]);
        bestPlugin = std::min(bestPlugin, secondsSince(start));
        soap_destroy(ctx);
        soap_end(ctx);
        soap_free(ctx);
        if (rc != 0 || code != 0)
            fail("metaCall WriteData", rc != 0 ? rc : code);

        start = Clock::now();
        rc = QZWriteData("bench", id, bytes);
        bestDirect = std::min(bestDirect, secondsSince(start));
        if (rc != 0)
            fail("QZWriteData", rc);
        sent += 2 * bytes.size();
        if (!printer.waitForPrintData(sent, 30000))
            fail("printer receiving the bytes", static_cast<int>(printer.printData().size()));
    }
    QZPrinterClose("bench", id);

    std::printf("WriteData of %zu KB (%zu KB of hex text), best of %d rounds\n", bytes.size() / 1024,
                hex.size() / 1024, kRounds);
    std::printf("  metaCall WriteData : %8.2f ms\n", bestPlugin * 1000);
    std::printf("  QZWriteData        : %8.2f ms\n", bestDirect * 1000);
    std::printf("  ratio QZWriteData / metaCall: %.2f (target >= 0.5)\n", bestDirect / bestPlugin);
    return 0;
}
