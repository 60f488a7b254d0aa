// The operation layer: printer ids, use-lock rules, result codes and log
// lines, with the test printer on loopback TCP.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <new>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "plugins/quillon/deviceio/sdk/SdkPrinterHandle.h"
#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/PrinterOperations.h"
#include "plugins/quillon/printer/PrinterRegistry.h"
#include "tests/plugins/quillon/printer/FailingAllocation.h"
#include "tests/plugins/quillon/printer/PrinterTestSupport.h"

using namespace printertest;

namespace {

// The desc is empty and the type is "NET", so the library builds the connection text from the IP
// and the port given separately.
int openNet(const testprinter::TestPrinter& device, std::string& id)
{
    return QZPrinterOpen("t1", id, "ANY", "", "NET", "", "", "", "", "", "", "127.0.0.1",
                         std::to_string(device.tcpPort()));
}

// Each test starts with one registered, open printer on the test printer. TearDown closes whatever
// id the test leaves in id and ignores the result.
class PrinterOperations : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.start()) << device.lastError();
        // The opened id is kept in the fixture for the test and for TearDown.
        ASSERT_EQ(0, openNet(device, id));
    }
    void TearDown() override { QZPrinterClose("", id); }

    LibraryLog log;
    testprinter::TestPrinter device{tcpPrinterConfig()};
    std::string id;
};

// Each operation on a printer id, with what a read would store.
struct Operation {
    // All seven operations take a printer id. The tests that run them expect seven log lines, one
    // per entry.
    const char* name;
    std::function<int(const std::string& id, std::string& data)> run;
};

// Each entry passes taskid "t", which the log-line counts below match.
const Operation kOperations[] = {
    {"PrinterClose", [](const std::string& id, std::string&) { return QZPrinterClose("t", id); }},
    {"PrinterReOpen", [](const std::string& id, std::string&) { return QZPrinterReOpen("t", id); }},
    {"WriteData", [](const std::string& id, std::string&) { return QZWriteData("t", id, "x"); }},
    {"ReadDataFull",
     [](const std::string& id, std::string& data) { return QZReadDataFull("t", id, data, 1, 1); }},
    {"ReadDataExist",
     [](const std::string& id, std::string& data) { return QZReadDataExist("t", id, data, 1); }},
    {"ReadDataEOF",
     [](const std::string& id, std::string& data) { return QZReadDataEOF("t", id, data, 1); }},
    {"SetDelayTime", [](const std::string& id, std::string&) { return QZSetDelayTime("t", id, 50); }},
};

}  // namespace

TEST_F(PrinterOperations, OpenLogsTheMadeConnectionTextAndTheId)
{
    // The id is model, comma, desc, comma and a 36-character suffix, so dropping the last 36
    // characters leaves "ANY,<desc>,".
    EXPECT_EQ("ANY," + netDesc(device) + ",", id.substr(0, id.size() - 36));
    const int lines = log.count("funcname(PrinterOpen), taskid(t1), desc(" + netDesc(device) + ")");
    EXPECT_EQ(1, lines);
    EXPECT_EQ(1, log.count("printerid(" + id + ")"));
    EXPECT_EQ(1, log.count("baunrate(), party(), databit()"));
}

TEST_F(PrinterOperations, SecondOpenOfTheSamePrinterGivesItsId)
{
    std::string again;
    // Opening a printer that is already open returns 715, yet it still hands back the existing id
    // and adds no entry.
    EXPECT_EQ(715, openNet(device, again));
    EXPECT_EQ(id, again);
    EXPECT_EQ(1u, printerRegistry().list().size());
    EXPECT_EQ(1, log.count("funcname(PrinterOpen), taskid(t1), code(715), msg(ERROR_ALREADY_EXIST)"));
}

// A close that has closed the port takes the registry lock last, to drop
// the entry; an open holding that lock meanwhile must not hand out the
// printer that is leaving. The close runs here step by step, as the close
// operation does, with the test holding the registry in between.
TEST_F(PrinterOperations, OpenDuringACloseMakesANewPrinter)
{
    const std::string first = id;
    ASSERT_TRUE(device.waitForConnections(1, 10000));
    // Taking the printer exclusively keeps every other operation on it out while the test drives
    // the close by hand.
    PrinterBase* taken = printerRegistry().takeExclusive(first);
    ASSERT_NE(nullptr, taken);
    ASSERT_NE(PrinterRegistry::Busy, taken);
    auto* leaving = static_cast<CZELTPrinter*>(taken);

    // The registry lock is held so that the close, after closing its port, blocks on its last step
    // of dropping the entry.
    printerRegistry().lock();
    auto closing = std::async(std::launch::async, [leaving] { return leaving->close(); });
    const bool portClosed = device.waitForAllClosed(10000);
    std::string second;
    // The open runs only in the window where the port is closed but the entry is still there; -1
    // marks that the port never closed.
    const int rc = portClosed ? openNet(device, second) : -1;
    // Releasing the registry lets the blocked close drop the entry and return.
    printerRegistry().unlock();
    EXPECT_EQ(0, closing.get());
    // The test took the printer out of the registry, so it releases the use lock and deletes the
    // printer itself.
    taken->unlock();
    delete leaving;
    ASSERT_TRUE(portClosed);
    // TearDown then closes the new printer.
    id = second;
    EXPECT_EQ(0, rc);
    EXPECT_NE(first, second);
    EXPECT_EQ(0, QZSetDelayTime("t", second, 50));
    // The old id is gone for good (716), while the new one answers.
    EXPECT_EQ(716, QZSetDelayTime("t", first, 50));
}

TEST_F(PrinterOperations, FailedOpenMakesNoEntry)
{
    std::string other = "untouched";
    // An unknown model fails with -8, leaves the output id untouched, and leaves the fixture's
    // printer as the only entry.
    EXPECT_EQ(-8, QZPrinterOpen("t2", other, "NO SUCH MODEL", netDesc(device), "", "", "", "", "",
                                "", "", "", ""));
    EXPECT_EQ("untouched", other);
    EXPECT_EQ(1u, printerRegistry().list().size());
    EXPECT_EQ(1, log.count("funcname(PrinterOpen), taskid(t2), code(-8)"));
}

TEST_F(PrinterOperations, EveryOperationAfterCloseFindsNothing)
{
    ASSERT_EQ(0, QZPrinterClose("t", id));
    EXPECT_TRUE(device.waitForAllClosed(5000));
    for (const Operation& op : kOperations) {
        std::string data = "kept";
        EXPECT_EQ(716, op.run(id, data)) << op.name;
        EXPECT_EQ("kept", data) << op.name;
    }
    // Seven matching lines, one for each operation.
    EXPECT_EQ(7, log.count("printerid(" + id + "), taskid(t), code(716), msg(ERROR_NOFOUND)"));
}

TEST_F(PrinterOperations, EveryOperationOnAPrinterInUseAnswersAtOnce)
{
    // A shared hold stands for a download in progress.
    PrinterBase* held = printerRegistry().takeShared(id);  // a running download
    ASSERT_NE(nullptr, held);
    ASSERT_NE(PrinterRegistry::Busy, held);
    for (const Operation& op : kOperations) {
        std::string data = "kept";
        // Every operation, shared or exclusive, must return 701 in well under a second instead of
        // waiting for the hold to end.
        long long ms = elapsedMs([&] { EXPECT_EQ(701, op.run(id, data)) << op.name; });
        EXPECT_LT(ms, 1000) << op.name;
        EXPECT_EQ("kept", data) << op.name;
    }
    held->unlockShared();
    EXPECT_EQ(7, log.count("code(701), msg(ERROR_CUSTOM_Working)"));
    // Once the hold is released, the same id works again.
    EXPECT_EQ(0, QZWriteData("t", id, "free again"));
}

TEST_F(PrinterOperations, ReadsDeliverWhatThePrinterAnswered)
{
    ASSERT_EQ(0, QZWriteData("t", id, "\x1B\x1C\x26\x20V1 getval \"printer_version\"\r\n"));
    std::string data;
    // Reads 8 bytes with up to 5 tries, answering the getval written just before.
    ASSERT_EQ(0, QZReadDataFull("t", id, data, 8, 5));
    EXPECT_EQ(device.value("printer_version"), data);
    EXPECT_EQ(1, log.count("req: printerid(" + id + "), funcname(ReadDataFull), taskid(t), num(8), trytime(5)"));
    EXPECT_EQ(1, log.count("req: printerid(" + id + "), funcname(WriteData), taskid(t)"));
}

TEST_F(PrinterOperations, DelayTimeHasALowerBound)
{
    struct Case {
        std::int64_t asked;
        std::int64_t stored;
        int warnings;
    };
    // Values below 20 are stored as 20 with one warning each. The warning count builds up over the
    // rows: 5 gives 1, 20 and 1000 keep 1, and -1 brings it to 2.
    const Case cases[] = {{5, 20, 1}, {20, 20, 0}, {1000, 1000, 0}, {-1, 20, 1}};
    int warned = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(0, QZSetDelayTime("t", id, c.asked));
        // The stored value is read through an exclusive take, which must be released before the
        // next operation or that operation would get 701.
        PrinterBase* taken = printerRegistry().takeExclusive(id);
        ASSERT_NE(nullptr, taken);
        EXPECT_EQ(c.stored, static_cast<CZELTPrinter*>(taken)->delayTime()) << c.asked;
        taken->unlock();
        warned += c.warnings;
        EXPECT_EQ(warned, log.count("Delay time set too short, adjusting to 20.")) << c.asked;
    }
}

TEST_F(PrinterOperations, VersionForAnyId)
{
    std::string version;
    // The version is returned even for an id that is not registered.
    EXPECT_EQ(0, QZGetVersion("t", "no such printer", version));
    EXPECT_EQ("1.0.1.12", version);
}

TEST_F(PrinterOperations, ReopenKeepsTheIdAndThePrinterAnswers)
{
    ASSERT_EQ(0, QZPrinterReOpen("t", id));
    // A reopen makes a second connection to the same test printer but keeps the id.
    EXPECT_TRUE(device.waitForConnections(2, 5000));
    EXPECT_EQ(0, QZWriteData("t", id, "after"));
    EXPECT_TRUE(device.waitForPrintData(5, 5000));
}

// Opens, lists, writes, reads and closes from eight threads on three
// printers for a while: the registry lock and the printers' use locks must
// never wait on each other, so the run ends.
TEST(PrinterOperationsUnderLoad, EightThreadsEnd)
{
    std::vector<std::unique_ptr<testprinter::TestPrinter>> devices;
    for (int i = 0; i < 3; ++i) {
        devices.push_back(std::make_unique<testprinter::TestPrinter>(tcpPrinterConfig()));
        ASSERT_TRUE(devices.back()->start()) << devices.back()->lastError();
    }
    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    std::atomic<int> done{0};
    // Every result other than these codes counts as unexpected. 701 and 715 come from threads
    // meeting on the same printer, and 716 from a printer another thread has just closed.
    const std::set<int> expected = {0, 701, 715, 716};
    auto worker = [&](int n) {
        int round = 0;
        while (!stop) {
            // Threads rotate over the three printers from different starting points, so they keep
            // sharing printers.
            const auto& device = *devices[static_cast<size_t>((n + round++) % 3)];
            std::string id;
            int rc = openNet(device, id);
            if (!expected.count(rc))
                ++unexpected;
            // A failed open yields no id, and there is nothing to use.
            if (id.empty())
                continue;
            printerRegistry().list();
            std::string data;
            for (int rc2 : {QZWriteData("t", id, "\x1B\x1C\x26\x20V1 getval \"use_capacity\"\r\n"),
                            QZReadDataExist("t", id, data, 1), QZSetDelayTime("t", id, 20),
                            QZReadDataFull("t", id, data, 1, 0)}) {
                // Reads may also time out with -332, since several threads share one reply stream.
                if (!expected.count(rc2) && rc2 != -332)
                    ++unexpected;
            }
            // Only every third round closes, so later opens often find the printer already open.
            if (round % 3 == 0) {
                rc = QZPrinterClose("t", id);
                if (!expected.count(rc))
                    ++unexpected;
            }
            ++done;
        }
    };
    std::vector<std::thread> threads;
    for (int n = 0; n < 8; ++n)
        threads.emplace_back(worker, n);
    std::this_thread::sleep_for(std::chrono::seconds(4));
    stop = true;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(0, unexpected.load());
    // More than eight rounds in all shows the threads kept going rather than stalling.
    EXPECT_GT(done.load(), 8);
    // Whatever the threads left open is closed, so the global registry ends empty for other tests.
    for (const PrinterInfo& info : printerRegistry().list())
        QZPrinterClose("t", info.id);
    EXPECT_TRUE(printerRegistry().list().empty());
}

// An open whose port is already open fails later, when the printer id is
// entered: the printer it made is deleted again, its connection closed and
// nothing registered. What fails is the first copy of the id's text (an
// allocation of its length and a terminator, a size that nothing before
// the port's open allocates: the model table is loaded beforehand, and
// logging stays off).
TEST(PrinterOpenOutOfMemory, AfterThePortOpenedLeavesNothingBehind)
{
    testprinter::TestPrinter device{tcpPrinterConfig()};
    ASSERT_TRUE(device.start()) << device.lastError();
    SdkAcquire();
    // The desc is given directly, not built from type and settings, so its length is known here.
    const std::string desc = "zelt:/dev/bus/NET/DEVICE?ip=127.0.0.1+port=" + std::to_string(device.tcpPort());
    std::string id;
    bool thrown = false;
    // With a five-digit port the desc is 48 characters, so idLength is 4 + 48 + 1 + 36 = 89 and
    // the allocation that fails is 90 bytes.
    const std::size_t idLength = std::string("ANY,").size() + desc.size() + 1 + 36;
    failAllocation(idLength + 1, idLength + 1);
    try {
        QZPrinterOpen("t", id, "ANY", desc, "", "", "", "", "", "", "", "", "");
    } catch (const std::bad_alloc&) {
        thrown = true;
    }
    ASSERT_TRUE(allowAllocations());
    SdkRelease();
    EXPECT_TRUE(thrown);
    EXPECT_EQ("", id);
    EXPECT_TRUE(printerRegistry().list().empty());
    // The port did open before the failure, so the test printer saw a connection.
    ASSERT_TRUE(device.waitForConnections(1, 5000)) << "the port was not opened";
    EXPECT_TRUE(device.waitForAllClosed(5000)) << "the port of the failed open is still open";
}
