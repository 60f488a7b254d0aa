// A CZELTPrinter against the test printer on loopback TCP: the three read
// modes with their polls and pauses, the write retry, open, close and
// reconnect.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/PrinterCommand.h"
#include "plugins/quillon/printer/PrinterRegistry.h"
#include "plugins/quillon/printer/PrinterState.h"
#include "tests/plugins/quillon/printer/FailingAllocation.h"
#include "tests/plugins/quillon/printer/PrinterTestSupport.h"

using namespace printertest;

namespace {

class PrinterConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.start()) << device.lastError();
        ASSERT_EQ(0, printer.open("ANY", netDesc(device)));
        printer.setDelayTime(100);
    }

    // Asks the test printer for a value; its answer is what the read gets.
    void ask(const std::string& key) { ASSERT_EQ(0, printer.writeData(buildGetValCommand(key))); }

    void answerInPieces(const std::string& key, size_t piece, int gapMs)
    {
        testprinter::Behaviour behaviour = device.behaviour();
        testprinter::ReplyStyle style;
        style.chunkSize = piece;
        style.chunkGapMs = gapMs;
        behaviour.keyReplies[key] = style;
        device.setBehaviour(behaviour);
    }

    LibraryLog log;
    testprinter::TestPrinter device{tcpPrinterConfig()};
    CZELTPrinter printer{false};
};

std::string pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('A' + i % 26);
    return bytes;
}

}  // namespace

TEST_F(PrinterConnection, OpenRegistersAndCloseLeaves)
{
    const std::string id = printer.getId();
    EXPECT_EQ("ANY," + netDesc(device) + ",", id.substr(0, id.size() - 36));
    EXPECT_EQ(PrinterReady, printer.state());
    EXPECT_EQ("", printer.vidpid());
    // A second open changes nothing.
    EXPECT_EQ(0, printer.open("ANY", "NET,127.0.0.1,1"));
    EXPECT_EQ(netDesc(device), printer.desc());

    ASSERT_EQ(0, printer.close());
    EXPECT_FALSE(printer.isOpen());
    EXPECT_EQ(PrinterDisconnected, printer.state());
    EXPECT_EQ("", printer.getId());
    EXPECT_EQ(nullptr, printerRegistry().takeExclusive(id));
    EXPECT_TRUE(device.waitForAllClosed(5000));
}

TEST_F(PrinterConnection, FailedOpenLeavesNoHandle)
{
    CZELTPrinter other(false);
    EXPECT_EQ(-8, other.open("NO SUCH MODEL", netDesc(device)));
    EXPECT_FALSE(other.isOpen());
    EXPECT_EQ("", other.getId());
    EXPECT_GE(log.count("(Code: -8 )"), 1);
    // I/O without a port: -6 and the error line.
    EXPECT_EQ(-6, other.writeData("x"));
    EXPECT_EQ(-6, other.clearAndReadDataExist(1));
    EXPECT_EQ(-6, other.clearAndReadDataFull(1, 1));
    EXPECT_EQ(-6, other.clearAndReadDataEOF(1));
}

TEST_F(PrinterConnection, FullReadTakesPiecesWithoutUsingTries)
{
    device.setValue("k8", "ABCDEFGH");
    answerInPieces("k8", 5, 150);
    ask("k8");
    EXPECT_EQ(0, printer.clearAndReadDataFull(8, 2));
    EXPECT_EQ("ABCDEFGH", printer.getReadBuffer());
    EXPECT_EQ(0, log.count("ReadDataFull Sleep"));
    EXPECT_EQ(1, log.count("ReadDataFull: 41 42 43 44 45 "));
}

TEST_F(PrinterConnection, FullReadOfAShortReplyUsesItsTriesWithPauses)
{
    device.setValue("k5", "ABCDE");
    ask("k5");
    EXPECT_EQ(0, printer.clearAndReadDataFull(8, 2));
    EXPECT_EQ("ABCDE", printer.getReadBuffer());  // the caller sees the short length
    EXPECT_EQ(2, log.count("ReadDataFull Sleep: 100 ms "));
}

TEST_F(PrinterConnection, FullReadBeyondOneChunk)
{
    const std::string big = pattern(9000);
    device.setValue("big", big);
    ask("big");
    EXPECT_EQ(0, printer.clearAndReadDataFull(9000, 3));
    EXPECT_EQ(big, printer.getReadBuffer());
}

TEST_F(PrinterConnection, ExistReadOfASilentPrinterPollsTrytimes)
{
    long long ms = elapsedMs([&] { EXPECT_EQ(0, printer.clearAndReadDataExist(3)); });
    EXPECT_EQ("", printer.getReadBuffer());
    EXPECT_EQ(3, log.count("ReadDataExist Sleep: 100 ms "));
    EXPECT_GE(ms, 280);
}

TEST_F(PrinterConnection, ExistReadTakesWhatArrives)
{
    ask("use_capacity");
    EXPECT_EQ(0, printer.clearAndReadDataExist(10));
    EXPECT_EQ(device.value("use_capacity"), printer.getReadBuffer());
}

TEST_F(PrinterConnection, EofReadKeepsWhatCameWithoutTheZeroByte)
{
    device.setValue("two", "ab");
    ask("two");
    // One poll takes what is there without waiting: let the answer arrive.
    ASSERT_TRUE(device.waitForCommands(1, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(0, printer.clearAndReadDataEOF(1));
    EXPECT_EQ("ab", printer.getReadBuffer());
}

TEST_F(PrinterConnection, EofReadOfNothingTimesOut)
{
    EXPECT_EQ(-332, printer.clearAndReadDataEOF(1));
    EXPECT_EQ("", printer.getReadBuffer());
}

TEST_F(PrinterConnection, EofReplyLongerThanOneChunkArrivesWhole)
{
    // A stored-file list, say: thousands of bytes before the zero byte,
    // arriving in pieces.
    const std::string list = pattern(10000) + std::string(1, '\0') ;
    device.setValue("labels", list);
    answerInPieces("labels", 3000, 30);
    ask("labels");
    EXPECT_EQ(0, printer.clearAndReadDataEOF(5));
    EXPECT_EQ(list, printer.getReadBuffer());
}

TEST_F(PrinterConnection, EofReplyLongerThanOneChunkArrivesWholeInOnePoll)
{
    // The whole reply is there before the read: one poll fills the first
    // chunk, and the rest must not be left behind for the next read.
    const std::string list = pattern(10000) + std::string(1, '\0');
    device.setValue("labels", list);
    ask("labels");
    ASSERT_TRUE(device.waitForCommands(1, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(0, printer.clearAndReadDataEOF(1));
    EXPECT_EQ(list.size(), printer.getReadBuffer().size());
    EXPECT_TRUE(list == printer.getReadBuffer());
}

TEST_F(PrinterConnection, WriteThatTimesOutGoesOnWithoutSendingBytesTwice)
{
    // The printer stops reading for a while: the port's write time-out
    // (2 s) ends a write part way, and the retry sends only the rest.
    testprinter::Behaviour behaviour;
    behaviour.readPauseAfterBytes = 0;
    behaviour.readPauseMs = 4500;
    device.setBehaviour(behaviour);
    const std::string data = pattern(4 * 1024 * 1024);
    EXPECT_EQ(0, printer.writeData(data));
    ASSERT_TRUE(device.waitForPrintData(data.size(), 20000));
    EXPECT_EQ(data.size(), device.printData().size());
    EXPECT_TRUE(device.printData() == data);
    EXPECT_GE(log.count("sendData Sleep: 100 ms "), 1);
}

TEST_F(PrinterConnection, ReconnectOfANetworkPrinterTakesTheNewDesc)
{
    testprinter::TestPrinter second{tcpPrinterConfig()};
    ASSERT_TRUE(second.start()) << second.lastError();
    EXPECT_EQ(0, printer.reConnect(netDesc(second)));
    EXPECT_EQ(netDesc(second), printer.desc());
    EXPECT_EQ(PrinterReady, printer.state());
    EXPECT_EQ(0, printer.writeData("to the second"));
    EXPECT_TRUE(second.waitForPrintData(13, 5000));
    EXPECT_EQ("to the second", second.printData());
    EXPECT_EQ("", device.printData());
}

TEST_F(PrinterConnection, QueriesAndCapacity)
{
    EXPECT_EQ(device.value("printer_version"), printer.readValCommand("printer_version", 6, 8, 0));
    device.setValue("use_capacity", "1234");
    device.setValue("remain_capacity", "5678");
    std::uint64_t used = 1;
    std::uint64_t remaining = 0;
    ASSERT_EQ(0, printer.getCapacity(&used, &remaining));
    EXPECT_EQ(1234u, used);
    EXPECT_EQ(5678u, remaining);

    // Stores beyond 2 and 4 GB.
    device.setValue("use_capacity", "3000000000");
    device.setValue("remain_capacity", "5000000000");
    ASSERT_EQ(0, printer.getCapacity(&used, &remaining));
    EXPECT_EQ(3000000000u, used);
    EXPECT_EQ(5000000000u, remaining);

    // Printers that know only the other pair of keys.
    printer.setDelayTime(20);
    device.removeValue("use_capacity");
    device.removeValue("remain_capacity");
    device.setValue("used_capacity", "7");
    device.setValue("free_capacity", "9");
    ASSERT_EQ(0, printer.getCapacity(&used, &remaining));
    EXPECT_EQ(7u, used);
    EXPECT_EQ(9u, remaining);

    device.removeValue("used_capacity");
    used = 42;
    EXPECT_EQ(698, printer.getCapacity(&used, &remaining));
    EXPECT_EQ(42u, used) << "outputs untouched";
}

TEST_F(PrinterConnection, SettingAndDoLinesReachThePrinter)
{
    EXPECT_EQ(0, printer.setValCommand("file_info", "a.txt,12"));
    EXPECT_EQ(0, printer.doCommand("reboot"));
    ASSERT_TRUE(device.waitForCommands(2, 5000));
    const auto commands = device.commands();
    EXPECT_EQ("setval", commands[0].verb);
    EXPECT_EQ("file_info", commands[0].key);
    EXPECT_EQ("a.txt,12", commands[0].value);
    EXPECT_EQ("do", commands[1].verb);
    EXPECT_EQ("reboot", commands[1].args);
}

// A printer that streams without ever sending the zero byte: the read ends
// at its size bound with a failure instead of holding the printer for good.
TEST_F(PrinterConnection, EofReadOfAnEndlessReplyEndsAtItsBound)
{
    device.setValue("stream", pattern(1000));
    testprinter::Behaviour behaviour = device.behaviour();
    testprinter::ReplyStyle endless;
    endless.endless = true;
    behaviour.keyReplies["stream"] = endless;
    device.setBehaviour(behaviour);
    printer.setDelayTime(20);
    ask("stream");

    auto read = std::async(std::launch::async, [&] { return printer.clearAndReadDataEOF(50); });
    if (read.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the read did not end while the printer streamed";
        device.dropConnections();  // lets the read end
    }
    EXPECT_EQ(-2, read.get());
    const size_t bound = 1024 * 1024;
    EXPECT_EQ(bound, printer.getReadBuffer().size());
}

// A printer that never takes data: the write gives up after ten time-outs
// in a row that moved no byte.
TEST_F(PrinterConnection, WriteToAPrinterThatTakesNothingEndsWith322)
{
    testprinter::Behaviour behaviour;
    behaviour.readPauseAfterBytes = 0;
    behaviour.readPauseMs = 600000;
    device.setBehaviour(behaviour);
    const std::string data = pattern(4 * 1024 * 1024);
    EXPECT_EQ(-322, printer.writeData(data));
    EXPECT_EQ(-322, printer.lastError());
    EXPECT_GE(log.count("sendData Sleep: 100 ms "), 10);
    EXPECT_LT(device.received().size(), data.size());
}

// A read that fails after earlier chunks (here the read buffer cannot grow
// for the second chunk) keeps what the earlier chunks brought, with 0.
// Logging stays off, so that no log line is the first large allocation.
TEST(PrinterConnectionFailure, EofReadThatFailsAfterTheFirstChunkKeepsIt)
{
    testprinter::TestPrinter device{tcpPrinterConfig()};
    ASSERT_TRUE(device.start()) << device.lastError();
    CZELTPrinter printer{false};
    ASSERT_EQ(0, printer.open("ANY", netDesc(device)));
    const std::string list = pattern(10000) + std::string(1, '\0');
    device.setValue("labels", list);
    ASSERT_EQ(0, printer.writeData(buildGetValCommand("labels")));
    ASSERT_TRUE(device.waitForCommands(1, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    failAllocation(8000);  // the read buffer's growth for a second chunk
    const int rc = printer.clearAndReadDataEOF(5);
    ASSERT_TRUE(allowAllocations());
    EXPECT_EQ(0, rc);
    EXPECT_EQ(list.substr(0, 4096), printer.getReadBuffer());
}
