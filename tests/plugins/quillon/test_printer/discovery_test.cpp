// Discovery answers over loopback unicast (broadcasts are checked in a
// private network namespace by namespace_discovery.sh).
#include <gtest/gtest.h>

#include "TestPrinter.h"
#include "printer_client.h"

namespace tp = quillon::testprinter;

namespace {

// Sent to the label port, this query is recorded but not answered.
const std::string kPosQuery = "getval \"printer_message\"";
// A seven-byte prefix given with an explicit length, then the getval text and the quoted loopback
// address, each line ended by CRLF.
const std::string kLabelQuery =
    std::string("\x1B\x1C\x26\x20V1 ", 7) + "getval \"printer_message\"\r\n\"127.0.0.1\"\r\n";
// askOverUdp waits this long again after each datagram, so every call lasts at least one full
// wait; kSilenceMs keeps the calls that expect silence short.
constexpr int kAnswerWaitMs = 2000;
constexpr int kSilenceMs = 300;

tp::Config unicastResponders() {
    tp::Config config;
    config.tcpPort = -1;
    config.udpPos = true;
    config.posPort = 0;
    config.udpLabel = true;
    config.labelPort = 0;
    return config;
}

TEST(DiscoveryTest, BothKindsAnswerOneDatagramOfEightLines) {
    tp::Config config = unicastResponders();
    config.discovery.sn = "S1";
    config.discovery.extra = "x";
    tp::TestPrinter printer(config);
    ASSERT_TRUE(printer.start()) << printer.lastError();
    // Eight CRLF-ended lines: the configured extra and sn come third and fourth.
    const std::string expected = "127.0.0.1\r\nready\r\nx\r\nS1\r\n00:1A:2B:3C:4D:5E\r\nTestPrinter\r\nV1.2.30\r\n203\r\n";
    EXPECT_EQ(askOverUdp(printer.posPort(), kPosQuery, kAnswerWaitMs), std::vector<std::string>{expected});
    EXPECT_EQ(askOverUdp(printer.labelPort(), kLabelQuery, kAnswerWaitMs), std::vector<std::string>{expected});
    // Datagrams are recorded in arrival order: index 0 is the pos query, and index 1 is the label
    // query kept byte for byte.
    ASSERT_TRUE(printer.waitForDatagrams(2, kAnswerWaitMs));
    EXPECT_EQ(printer.datagrams()[0].responder, "pos");
    EXPECT_EQ(printer.datagrams()[1].bytes, kLabelQuery);
}

TEST(DiscoveryTest, OtherDatagramsAreRecordedButNotAnswered) {
    tp::TestPrinter printer(unicastResponders());
    ASSERT_TRUE(printer.start());
    // The receipt query is no label query, and answers are no queries.
    EXPECT_TRUE(askOverUdp(printer.labelPort(), kPosQuery, kSilenceMs).empty());
    EXPECT_TRUE(askOverUdp(printer.posPort(), "127.0.0.9\r\nready\r\n", kSilenceMs).empty());
    ASSERT_TRUE(printer.waitForDatagrams(2, kAnswerWaitMs));
    EXPECT_FALSE(printer.datagrams()[0].answered);
    EXPECT_FALSE(printer.datagrams()[1].answered);
}

TEST(DiscoveryTest, AnswerFieldsAndRawRepliesChangeAtRunTime) {
    tp::TestPrinter printer(unicastResponders());
    ASSERT_TRUE(printer.start());
    tp::DiscoveryAnswer busy;
    busy.status = "busy";
    busy.sn = "S2";
    printer.setDiscoveryAnswer(busy);
    const std::vector<std::string> answer = askOverUdp(printer.posPort(), kPosQuery, kAnswerWaitMs);
    ASSERT_EQ(answer.size(), 1u);
    // 18 bytes: 11 for the address line, 6 for busy and CRLF, then the CR of the third line, which
    // is empty because no extra is set.
    EXPECT_EQ(answer[0].substr(0, 18), "127.0.0.1\r\nbusy\r\n\r");

    // Length 5 keeps the leading NUL; each raw reply goes back as its own datagram, unchanged.
    const std::vector<std::string> hostile = {std::string(4000, 'A'), std::string("\0\xFF\r\n\r", 5), "cut"};
    printer.setRawDiscoveryReplies(hostile);
    EXPECT_EQ(askOverUdp(printer.labelPort(), kLabelQuery, kAnswerWaitMs), hostile);
}

}  // namespace
