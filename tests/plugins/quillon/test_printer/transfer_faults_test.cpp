// Faults of the file transfers asked of the printer at run time: refused
// packets and frames, silence from a unit on, late answers, a connection
// dropped in the middle of a packet.
#include <gtest/gtest.h>

#include "TestPrinter.h"
#include "printer_client.h"
#include "transfer_units.h"

namespace tp = quillon::testprinter;
using namespace units;

namespace {

constexpr int kWaitMs = 5000;
constexpr int kSilenceMs = 300;

class TransferFaultsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(printer.start()) << printer.lastError(); }
    tp::TestPrinter printer;
};

// from is the index of the first refused packet, with -1 for none. times is how many in a row are
// refused, with -1 for no end. result is the byte returned in place of 0.
struct RefuseCase {
    long long from;
    int times;
    int result;
    std::vector<char> expected;  // result bytes for five sends
};

// The rows are numbered; the refusal they ask for tells which one failed.
void PrintTo(const RefuseCase& c, std::ostream* os) {
    *os << "from " << c.from << " times " << c.times << " result " << c.result;
}

class RefusePacketTest : public ::testing::TestWithParam<RefuseCase> {};

// Each row starts its own printer, so packetsRefused counts only this row's packets.
TEST_P(RefusePacketTest, RefusesTheRunOfPackets) {
    const RefuseCase& c = GetParam();
    tp::TestPrinter printer;
    ASSERT_TRUE(printer.start());
    tp::TransferFaults faults;
    faults.refusePacket = c.from;
    faults.refusePacketTimes = c.times;
    faults.packetResult = c.result;
    printer.setTransferFaults(faults);
    TcpClient client(printer.tcpPort());
    for (size_t i = 0; i < c.expected.size(); ++i) {
        client.send(packet("font_download", 0, "data"));
        EXPECT_EQ(client.receive(8, kWaitMs), packetAnswer(0, c.expected[i])) << "packet " << i;
    }
    // The count of refused packets must equal the number of non-zero results expected.
    EXPECT_EQ(printer.transferCounts().packetsRefused,
              std::count_if(c.expected.begin(), c.expected.end(), [](char r) { return r != 0; }));
}

// Tracing row 1: packet 1 is refused once with result 2, so the results are 0 2 0 0 0. Row 3
// refuses from packet 2 onward with no end.
INSTANTIATE_TEST_SUITE_P(Runs, RefusePacketTest,
                         ::testing::Values(RefuseCase{1, 1, 2, {0, 2, 0, 0, 0}},
                                           RefuseCase{0, 4, 5, {5, 5, 5, 5, 0}},
                                           RefuseCase{2, -1, 3, {0, 0, 3, 3, 3}},
                                           RefuseCase{-1, 1, 1, {0, 0, 0, 0, 0}}));

TEST_F(TransferFaultsTest, RefusedFrameIsEchoedWithAnErrorAndNotStored) {
    tp::TransferFaults faults;
    faults.refuseFrame = 0;
    printer.setTransferFaults(faults);
    TcpClient client(printer.tcpPort());
    client.send(doLine("\"download\" \"labels\" \"E_F.prn\""));
    ASSERT_EQ(client.receive(2, kWaitMs), "OK");
    // The frame's length field says 3, so only "abc" is stored, not the 1021 fill bytes.
    const std::string f = frame(0, "abc", 1024, '\0');
    client.send(f);
    // The refused frame is echoed with status 01 00, and it must leave no stored file. The resend
    // of the same frame is then taken.
    EXPECT_EQ(client.receive(12, kWaitMs), frameAnswer(f, false));
    EXPECT_FALSE(printer.hasStoredFile("labels", "E_F.prn"));
    client.send(f);
    EXPECT_EQ(client.receive(12, kWaitMs), frameAnswer(f, true));
    EXPECT_EQ(printer.storedFile("labels", "E_F.prn"), "abc");
}

TEST_F(TransferFaultsTest, SilentFromPacketAndFrameN) {
    tp::TransferFaults faults;
    faults.silentFromPacket = 1;
    faults.silentFromFrame = 0;
    printer.setTransferFaults(faults);
    TcpClient client(printer.tcpPort());
    client.send(packet("font_download", 0, "a"));
    EXPECT_EQ(client.receive(8, kWaitMs), packetAnswer(0, 0));
    client.send(packet("font_download", 1, "b"));
    EXPECT_EQ(client.receiveSome(kSilenceMs), "");
    // Taken and recorded all the same.
    ASSERT_TRUE(printer.waitForTransfers(2, kWaitMs));
    EXPECT_EQ(printer.font(), "ab");
    // Handshakes are still answered while frames are silent. The frame transfer replaces the font,
    // so it ends up holding "c" rather than "abc".
    client.send("\x12\x46");
    ASSERT_EQ(client.receive(2, kWaitMs), "OK");
    client.send(frame(0, "c", 1024, '\xFF'));
    EXPECT_EQ(client.receiveSome(kSilenceMs), "");
    ASSERT_TRUE(printer.waitForTransfers(3, kWaitMs));
    EXPECT_EQ(printer.font(), "c");
    // Two answers went missing: packet 1 and frame 0.
    EXPECT_EQ(printer.transferCounts().unanswered, 2);
    // Back to answering once the fault is lifted.
    printer.setTransferFaults(tp::TransferFaults());
    client.send(packet("font_download", 1, "d"));
    EXPECT_EQ(client.receive(8, kWaitMs), packetAnswer(1, 0));
}

TEST_F(TransferFaultsTest, SilentFromYmodemBlock) {
    tp::TransferFaults faults;
    faults.silentFromBlock = 1;  // the 31 is step 0 and answered
    printer.setTransferFaults(faults);
    TcpClient client(printer.tcpPort());
    // The "1" is a separate literal, so the preceding hex escape does not swallow it.
    client.send("\x1D\x75\x55\xAA" "1");
    EXPECT_EQ(client.receive(1, kWaitMs), "C");
    client.send(ymodemHeader("a", 1));
    EXPECT_EQ(client.receiveSome(kSilenceMs), "");
}

TEST_F(TransferFaultsTest, LateAnswersComeAfterTheDelay) {
    tp::TransferFaults faults;
    faults.answerDelayMs = 600;
    printer.setTransferFaults(faults);
    TcpClient client(printer.tcpPort());
    const DWORD start = GetTickCount();
    client.send(packet("font_download", 0, "a"));
    EXPECT_EQ(client.receive(8, kWaitMs), packetAnswer(0, 0));
    // The check allows 50 ms of slack below the 600 ms delay.
    EXPECT_GE(GetTickCount() - start, 550u);  // the timer's grain aside
    // Other answers keep their pace.
    client.send(getval("use_capacity"));
    // The 400 ms limit is shorter than the 600 ms delay, so this fails if a getval answer were
    // held back too.
    EXPECT_EQ(client.receive(4, 400), "1024");
}

TEST_F(TransferFaultsTest, DropInTheMiddleOfAPacketStoresNothingOfIt) {
    TcpClient first(printer.tcpPort());
    first.send(packet("font_download", 0, "whole"));
    ASSERT_EQ(first.receive(8, kWaitMs), packetAnswer(0, 0));
    tp::Behaviour behaviour;
    // The first connection is served with the default behaviour. The drop only applies to the
    // connection opened after setBehaviour.
    behaviour.dropAfterBytes = 30;
    printer.setBehaviour(behaviour);
    TcpClient second(printer.tcpPort());
    // The do line is 7 + 3 + 15 + 2 = 27 bytes. So the drop at 30 falls three bytes into the
    // offset field, and none of the 100 data bytes may be stored.
    second.send(packet("font_download", 5, std::string(100, 'x')));
    EXPECT_TRUE(second.closedByPeer(kWaitMs));
    EXPECT_EQ(printer.font(), "whole");
    EXPECT_EQ(printer.transferCounts().packets, 1);
}

}  // namespace
