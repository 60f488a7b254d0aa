// How the frame transfer takes the printer's echoes: a refused echo makes
// it send the frame again, and four refusals end it; a reply with a zero sum
// is passed over and an echo in two pieces is joined, neither with a resend.
#include <gtest/gtest.h>

#include "tests/plugins/quillon/printer/download/DownloadTestSupport.h"

using namespace downloadtest;

namespace {

// Every test gets a new printer, and 3000 pattern bytes are written once to its own scratch file.
class FrameReply : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.start()) << device.lastError();
        ASSERT_EQ(0, openNet(device, id));
        ASSERT_EQ(0, QZSetDelayTime("t", id, 20));
        path = writeSource(scratchDirectory() + "/f.bin", bytes);
    }
    void TearDown() override { QZPrinterClose("t", id); }

    // A 1k font: three frames.
    int sendFont() { return download(id, "font", "file", path, true, nullptr, "1k"); }

    printertest::LibraryLog log;
    testprinter::TestPrinter device{printertest::tcpPrinterConfig()};
    std::string id;
    const std::string bytes = patternBytes(3000);
    std::string path;
};

}  // namespace

TEST_F(FrameReply, RefusedEchoSendsTheFrameAgain)
{
    testprinter::TransferFaults faults;
    // Frame 1, the second frame, is refused once. The printer therefore sees positions 0, 1, 1 and
    // 2: four frames, one of them refused.
    faults.refuseFrame = 1;
    device.setTransferFaults(faults);
    ASSERT_EQ(0, sendFont());
    EXPECT_EQ(0, getProcess(id).status);
    EXPECT_TRUE(device.font() == bytes);
    const testprinter::TransferCounts counts = device.transferCounts();
    EXPECT_EQ(4, counts.frames);
    EXPECT_EQ(1, counts.framesRefused);
    const auto units = device.transfers();
    ASSERT_EQ(4u, units.size());
    EXPECT_EQ(1u, units[1].position);
    EXPECT_EQ(1u, units[2].position) << "the refused frame again";
}

TEST_F(FrameReply, FourRefusedEchoesEndWith709)
{
    testprinter::TransferFaults faults;
    faults.refuseFrame = 0;
    // Frame 0 is refused four times in a row. The transfer must end after the fourth send, not try
    // a fifth.
    faults.refuseFrameTimes = 4;
    device.setTransferFaults(faults);
    ASSERT_EQ(0, sendFont());
    EXPECT_EQ(709, getProcess(id).status);
    EXPECT_EQ(1, log.count("download SlaveResponseFailed."));
    EXPECT_EQ(4, device.transferCounts().frames) << "four sends of the first frame, no more";
}

namespace {

struct LateEcho {
    const char* name;
    // A plain function pointer, so each row is a captureless lambda that sets its own faults.
    void (*fault)(testprinter::TransferFaults&);
};

void PrintTo(const LateEcho& c, std::ostream* os) { *os << c.name; }

const LateEcho kLateEchoes[] = {
    {"ZeroSumReplyFirst", [](testprinter::TransferFaults& f) { f.zeroReplyBeforeFrame = 1; }},
    {"EchoInTwoPiecesApart",
     [](testprinter::TransferFaults& f) {
         f.splitEchoFrame = 1;
         // The echo of frame 1 arrives as its first 5 bytes and then the rest 500 ms later. The
         // library must join the two pieces and not treat the first as a bad reply.
         f.splitEchoAt = 5;
         f.splitEchoGapMs = 500;
     }},
};

class LateFrameEcho : public FrameReply, public ::testing::WithParamInterface<LateEcho> {};

}  // namespace

TEST_P(LateFrameEcho, IsTakenWithoutSendingTheFrameAgain)
{
    testprinter::TransferFaults faults;
    GetParam().fault(faults);
    device.setTransferFaults(faults);
    ASSERT_EQ(0, sendFont());
    EXPECT_EQ(0, getProcess(id).status);
    EXPECT_TRUE(device.font() == bytes);
    // Three frames for 3000 bytes means no frame was sent again.
    EXPECT_EQ(3, device.transferCounts().frames);
    EXPECT_EQ(0, log.count("CRC_ERROR"));
}

INSTANTIATE_TEST_SUITE_P(Replies, LateFrameEcho, ::testing::ValuesIn(kLateEchoes),
                         [](const ::testing::TestParamInfo<LateEcho>& param) {
                             return std::string(param.param.name);
                         });
