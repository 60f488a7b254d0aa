// WriteData through the plug-in entry against the operation layer's
// QZWriteData, in one run, against the project's test printer over loopback
// TCP, with spaced hex text ("1B 1C 26 ...") of 1, 8 and 32 MB. metaCall's
// side includes putting the text into the request tree and everything the
// handler does (checks, the request log line's formatting, the hex
// conversion, the reply); the other side writes the same bytes. The two take
// turns in rounds and each side's best counts; ratio = QZWriteData /
// metaCall (1.0: the plug-in adds nothing; 0.5: it costs as much as the
// write). Time per MB of text shows whether the cost grows linearly.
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

struct Size {
    std::size_t megabytes;  // of hex text
    int rounds;
};

const Size kSizes[] = {{1, 8}, {8, 4}, {32, 2}};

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

    std::size_t sent = 0;
    std::printf("WriteData of spaced hex text, best of the rounds\n");
    std::printf("%8s %10s %14s %14s %10s %8s\n", "text MB", "bytes KB", "metaCall ms", "QZWriteData ms",
                "ms per MB", "ratio");
    for (const Size& size : kSizes) {
        // Three characters of text per byte ("XX "), the last one without its blank.
        std::string bytes((size.megabytes * 1024 * 1024 + 1) / 3, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
        const std::string hex = mylib::BytesToHex(bytes, true);

        double bestPlugin = 1e9;
        double bestDirect = 1e9;
        for (int round = 0; round < size.rounds; ++round) {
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
            if (!printer.waitForPrintData(sent, 120000))
                fail("printer receiving the bytes", static_cast<int>(printer.printData().size()));
        }
        std::printf("%8zu %10zu %14.2f %14.2f %10.2f %8.2f\n", size.megabytes, bytes.size() / 1024,
                    bestPlugin * 1000, bestDirect * 1000, bestPlugin * 1000 / size.megabytes,
                    bestDirect / bestPlugin);
    }
    QZPrinterClose("bench", id);
    std::printf("target: ms per MB about even across sizes; ratio at 8 MB >= 0.5\n");
    return 0;
}
