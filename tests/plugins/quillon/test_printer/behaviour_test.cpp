// The faults and pacing a test can ask of the printer: late answers,
// answers in pieces, silence, dropped connections, pauses in reading.
#include <gtest/gtest.h>

#include "TestPrinter.h"
#include "printer_client.h"

namespace tp = quillon::testprinter;

namespace {

// Every command line the printer answers starts with these seven bytes.
const std::string kIntro("\x1B\x1C\x26\x20V1 ", 7);
constexpr int kWaitMs = 5000;
constexpr int kSilenceMs = 300;

// One complete getval line, ended by CR LF.
std::string getval(const std::string& key) { return kIntro + "getval \"" + key + "\"\r\n"; }


TEST(BehaviourTest, ReplyDelayHoldsTheAnswerBack) {
    tp::Behaviour behaviour;
    behaviour.reply.delayMs = 600;
    tp::Config config;
    config.behaviour = behaviour;
    tp::TestPrinter printer(config);
    ASSERT_TRUE(printer.start());
    TcpClient client(printer.tcpPort());
    // The clock is read before sending, so the elapsed time covers the whole delay.
    const DWORD start = GetTickCount();
    client.send(getval("use_capacity"));
    EXPECT_EQ(client.receive(4, kWaitMs), "1024");
    EXPECT_GE(GetTickCount() - start, 550u);  // the timer's grain aside
}

TEST(BehaviourTest, RepliesComeInPiecesWithGaps) {
    tp::Config config;
    // printer_version's default answer is 8 bytes with a closing NUL, so it comes in pieces of 3,
    // 3 and 2.
    config.behaviour.reply.chunkSize = 3;
    config.behaviour.reply.chunkGapMs = 500;
    tp::TestPrinter printer(config);
    ASSERT_TRUE(printer.start());
    TcpClient client(printer.tcpPort());
    client.send(getval("printer_version"));
    // The reader waits before the first piece is sent, so each read sees one
    // piece: the next one is half a second behind.
    EXPECT_EQ(client.receiveSome(kWaitMs), "V1.");
    EXPECT_EQ(client.receiveSome(kWaitMs), "2.3");
    EXPECT_EQ(client.receiveSome(kWaitMs), std::string("0\0", 2));
}

TEST(BehaviourTest, SilentPrinterAnswersNothingYetRecords) {
    tp::Config config;
    config.behaviour.reply.silent = true;
    tp::TestPrinter printer(config);
    ASSERT_TRUE(printer.start());
    TcpClient client(printer.tcpPort());
    // A getval and the settings query in one write. Neither is answered, yet both are recorded as
    // commands.
    client.send(getval("printer_version") + "\x12\x43\x45\x52");
    EXPECT_EQ(client.receiveSome(kSilenceMs), "");
    ASSERT_TRUE(printer.waitForCommands(2, kWaitMs));
}

TEST(BehaviourTest, KeyOverridesApplyToTheirKeyOnly) {
    tp::Config config;
    // Only this key's answer is silenced; other keys keep the default reply.
    config.behaviour.keyReplies["use_capacity"].silent = true;
    tp::TestPrinter printer(config);
    ASSERT_TRUE(printer.start());
    TcpClient client(printer.tcpPort());
    client.send(getval("use_capacity"));
    EXPECT_EQ(client.receiveSome(kSilenceMs), "");
    client.send(getval("remain_capacity"));
    EXPECT_EQ(client.receive(4, kWaitMs), "7168");
}

TEST(BehaviourTest, DropAfterNBytesTakesExactlyNAndCloses) {
    tp::Config config;
    // 20 bytes are sent, but the printer reads only the first 10 and then closes. Those 10 are
    // also recorded as print data.
    config.behaviour.dropAfterBytes = 10;
    tp::TestPrinter printer(config);
    ASSERT_TRUE(printer.start());
    {
        TcpClient client(printer.tcpPort());
        client.send("0123456789abcdefghij");
        // The client leaves its scope here, so both ends are closed before the printer's records
        // are read.
        EXPECT_TRUE(client.closedByPeer(kWaitMs));
    }
    ASSERT_TRUE(printer.waitForAllClosed(kWaitMs));
    EXPECT_EQ(printer.received(), "0123456789");
    EXPECT_EQ(printer.printData(), "0123456789");

    // The printer still takes new connections, here with the drop off.
    printer.setBehaviour(tp::Behaviour());
    TcpClient again(printer.tcpPort());
    again.send(getval("use_capacity"));
    EXPECT_EQ(again.receive(4, kWaitMs), "1024");
}

TEST(BehaviourTest, DropConnectionsClosesWhatIsOpen) {
    tp::TestPrinter printer;
    ASSERT_TRUE(printer.start());
    TcpClient client(printer.tcpPort());
    ASSERT_TRUE(printer.waitForConnections(1, kWaitMs));
    printer.dropConnections();
    EXPECT_TRUE(client.closedByPeer(kWaitMs));
    TcpClient next(printer.tcpPort());
    next.send(getval("use_capacity"));
    EXPECT_EQ(next.receive(4, kWaitMs), "1024");
}

TEST(BehaviourTest, ReadPauseLeavesBytesUnreadForAWhile) {
    tp::Config config;
    // After 4 bytes the printer stops reading for 1.5 s.
    config.behaviour.readPauseAfterBytes = 4;
    config.behaviour.readPauseMs = 1500;
    tp::TestPrinter printer(config);
    ASSERT_TRUE(printer.start());
    TcpClient client(printer.tcpPort());
    client.send("abcd");
    ASSERT_TRUE(printer.waitForReceived(4, kWaitMs));
    client.send("efgh");
    // Well inside the pause nothing more is taken; after it, everything.
    EXPECT_FALSE(printer.waitForReceived(5, 500));
    EXPECT_TRUE(printer.waitForReceived(8, kWaitMs));
    EXPECT_EQ(printer.received(), "abcdefgh");
}

}  // namespace
