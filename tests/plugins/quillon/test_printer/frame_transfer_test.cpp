// The printer's side of the frame transfer over loopback TCP: the handshakes
// that name the frame size, the 12-byte echo, the byte-sum check, and the
// file put together from its frames.
#include <gtest/gtest.h>

#include "TestPrinter.h"
#include "printer_client.h"
#include "transfer_units.h"

namespace tp = quillon::testprinter;
using namespace units;

namespace {

constexpr int kWaitMs = 5000;

// Sends data as frames of `area` bytes with `fill`; each must be accepted.
void sendFrames(TcpClient& client, const std::string& data, size_t area, char fill) {
    // Worked: 2500 bytes in 1024-byte areas go as frames 0, 1 and 2, the last holding 452 bytes
    // plus fill; empty data sends no frame.
    for (size_t i = 0; i * area < data.size(); ++i) {
        const std::string f = frame(static_cast<uint32_t>(i), data.substr(i * area, area), area, fill);
        client.send(f);
        // Each frame is answered with 12 bytes; the first refusal ends the helper with a fatal
        // failure.
        ASSERT_EQ(client.receive(12, kWaitMs), frameAnswer(f, true)) << "frame " << i;
    }
}

// Starts the download of the stored label file "E_Box.prn"; the printer
// must accept it.
void startBoxDownload(TcpClient& client) {
    // The line names the category labels and the file E_Box.prn; the printer accepts it with OK.
    client.send(doLine("\"download\" \"labels\" \"E_Box.prn\""));
    ASSERT_EQ(client.receive(2, kWaitMs), "OK");
}

struct FrameCase {
    std::string name;
    std::string handshake;  // bytes sent first, answered "OK"
    // The frame size and padding byte that the handshake calls for.
    size_t area;
    char fill;
    size_t fileSize;
    std::string category;  // empty: a font
    // The name the file is kept under, which can differ from the one sent: app.bin is kept as
    // E_app.bin.
    std::string storedName;
    uint32_t fontFrame = 1024;  // the model's frame size after 12 46
};

// Lets gtest print a case by its name.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class FrameSizeTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameSizeTest, HandshakeThenFramesGiveTheFileBack) {
    const FrameCase& c = GetParam();
    tp::Config config;
    // Only the 12 46 handshake follows fontFrameSize; font_download_quick uses 4096 while the
    // default stays.
    config.behaviour.transfer.fontFrameSize = c.fontFrame;
    tp::TestPrinter printer(config);
    ASSERT_TRUE(printer.start());
    TcpClient client(printer.tcpPort());
    client.send(c.handshake);
    ASSERT_EQ(client.receive(2, kWaitMs), "OK");
    const std::string data = pattern(c.fileSize, 7);
    sendFrames(client, data, c.area, c.fill);
    if (c.category.empty()) {
        // Fonts are kept apart from stored files, so the two kinds are read back differently.
        EXPECT_EQ(printer.font(), data);
    } else {
        EXPECT_EQ(printer.storedFile(c.category, c.storedName), data);
    }
    // Frames are counted with ceiling division: 2500/1024 gives 3, 70000/64512 gives 2, and
    // 100/2048 gives 1.
    EXPECT_EQ(printer.transferCounts().frames, static_cast<long long>((c.fileSize + c.area - 1) / c.area));
    EXPECT_EQ(printer.transferCounts().badChecks, 0);
    EXPECT_TRUE(printer.violations().empty());
}

// Label and autoform files use 1024-byte frames filled with 00, applications 64512 with FF, the 12
// 46 handshake the model's font frame size with FF, and the quick font 4096 with FF.
INSTANTIATE_TEST_SUITE_P(
    Handshakes, FrameSizeTest,
    ::testing::Values(
        FrameCase{"template", doLine("\"download\" \"labels\" \"E_Box.prn\""), 1024, '\0', 2500, "labels", "E_Box.prn"},
        FrameCase{"auto_template", doLine("\"download\" \"autoform\" \"E_A.prn\""), 1024, '\0', 1024, "autoform",
                  "E_A.prn"},
        FrameCase{"application", doLine("\"download\" \"application\" \"app.bin\""), 64512, '\xFF', 70000,
                  "application", "E_app.bin"},
        FrameCase{"font_1k", "\x12\x46", 1024, '\xFF', 3000, "", ""},
        FrameCase{"font_2k", "\x12\x46", 2048, '\xFF', 5000, "", "", 2048},
        FrameCase{"font_2k_single_short", "\x12\x46", 2048, '\xFF', 100, "", "", 2048},
        FrameCase{"font_4k", doLine("\"font_download_quick\""), 4096, '\xFF', 9000, "", ""}),
    [](const ::testing::TestParamInfo<FrameCase>& param) { return param.param.name; });

struct WrongFrame {
    std::string name;
    std::string handshake;
    uint32_t fontFrame;
    size_t area;
    char fill;
};

void PrintTo(const WrongFrame& c, std::ostream* os) { *os << c.name; }

class WrongFrameTest : public ::testing::TestWithParam<WrongFrame> {};

// A frame whose sum holds but whose size or fill is not what the handshake
// asked for is refused (and kept as a violation); the right one is then taken.
TEST_P(WrongFrameTest, IsRefusedThenTheRightOneTaken) {
    const WrongFrame& c = GetParam();
    tp::Config config;
    config.behaviour.transfer.fontFrameSize = c.fontFrame;
    tp::TestPrinter printer(config);
    ASSERT_TRUE(printer.start());
    TcpClient client(printer.tcpPort());
    client.send(c.handshake);
    ASSERT_EQ(client.receive(2, kWaitMs), "OK");
    const std::string slice = pattern(700, 3);
    // Its sum holds, so the refusal can only come from the size or the fill, and badChecks stays
    // 0.
    const std::string wrong = frame(0, slice, c.area, c.fill);
    client.send(wrong);
    EXPECT_EQ(client.receive(12, kWaitMs), frameAnswer(wrong, false));
    ASSERT_EQ(printer.violations().size(), 1u);
    EXPECT_EQ(printer.transferCounts().badChecks, 0);

    const bool application = c.handshake.find("application") != std::string::npos;
    // Every case has a non-empty handshake, so index 0 is always there.
    const bool font = c.handshake[0] == '\x12' || c.handshake.find("font_download_quick") != std::string::npos;
    // Chooses the right area from the handshake by the same table as the cases above: for
    // font_2k_model_sent_1k, 12 46 with fontFrame 2048 gives 2048 bytes filled with FF.
    const size_t area = application ? 64512 : c.handshake[0] == '\x12' ? c.fontFrame : font ? 4096 : 1024;
    const std::string right = frame(0, slice, area, application || font ? '\xFF' : '\0');
    client.send(right);
    EXPECT_EQ(client.receive(12, kWaitMs), frameAnswer(right, true));
    // Taking the right frame adds no violation.
    EXPECT_EQ(printer.violations().size(), 1u);
}

// Each case breaks one thing, the fill or the frame size, against what the handshake and fontFrame
// call for.
INSTANTIATE_TEST_SUITE_P(
    Handshakes, WrongFrameTest,
    ::testing::Values(
        WrongFrame{"stored_file_filled_ff", doLine("\"download\" \"labels\" \"E_Box.prn\""), 1024, 1024, '\xFF'},
        WrongFrame{"application_filled_00", doLine("\"download\" \"application\" \"app.bin\""), 1024, 64512, '\0'},
        WrongFrame{"application_in_1k_frames", doLine("\"download\" \"application\" \"app.bin\""), 1024, 1024,
                   '\xFF'},
        WrongFrame{"font_filled_00", "\x12\x46", 1024, 1024, '\0'},
        WrongFrame{"font_2k_model_sent_1k", "\x12\x46", 2048, 1024, '\xFF'},
        WrongFrame{"font_1k_model_sent_2k", "\x12\x46", 1024, 2048, '\xFF'},
        WrongFrame{"quick_font_filled_00", doLine("\"font_download_quick\""), 1024, 4096, '\0'},
        WrongFrame{"quick_font_in_1k_frames", doLine("\"font_download_quick\""), 1024, 1024, '\xFF'}),
    [](const ::testing::TestParamInfo<WrongFrame>& param) { return param.param.name; });

TEST(FrameTransferTest, BadSumIsRefusedAndTheResendTaken) {
    tp::TestPrinter printer;
    ASSERT_TRUE(printer.start());
    TcpClient client(printer.tcpPort());
    ASSERT_NO_FATAL_FAILURE(startBoxDownload(client));
    // With the extra argument the frame's sum does not hold; the refused frame leaves no file
    // behind.
    const std::string bad = frame(0, "abc", 1024, '\0', 1);
    client.send(bad);
    EXPECT_EQ(client.receive(12, kWaitMs), frameAnswer(bad, false));
    EXPECT_FALSE(printer.hasStoredFile("labels", "E_Box.prn"));
    const std::string good = frame(0, "abc", 1024, '\0');
    client.send(good);
    EXPECT_EQ(client.receive(12, kWaitMs), frameAnswer(good, true));
    EXPECT_EQ(printer.storedFile("labels", "E_Box.prn"), "abc");
    const std::vector<tp::TransferRecord> records = printer.transfers();
    // Refused frames are recorded too, with checkOk false.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[0].checkOk);
    EXPECT_TRUE(records[1].checkOk);
    EXPECT_EQ(printer.transferCounts().framesRefused, 1);
}

// Each frame carries a slice of the file: one of no bytes (after the last
// full frame of a file of whole frames, say) is refused.
TEST(FrameTransferTest, FrameOfNoFileBytesIsRefused) {
    tp::TestPrinter printer;
    ASSERT_TRUE(printer.start());
    TcpClient client(printer.tcpPort());
    ASSERT_NO_FATAL_FAILURE(startBoxDownload(client));
    const std::string data = pattern(1024, 4);
    sendFrames(client, data, 1024, '\0');
    // Frame 1 follows the one full frame of a 1024-byte file and carries nothing; the stored file
    // is left as it was.
    const std::string empty = frame(1, "", 1024, '\0');
    client.send(empty);
    EXPECT_EQ(client.receive(12, kWaitMs), frameAnswer(empty, false));
    ASSERT_EQ(printer.violations().size(), 1u);
    EXPECT_EQ(printer.storedFile("labels", "E_Box.prn"), data);
    EXPECT_EQ(printer.transferCounts().badChecks, 0);
}

TEST(FrameTransferTest, FrameAnswerLayout) {
    tp::TestPrinter printer;
    ASSERT_TRUE(printer.start());
    TcpClient client(printer.tcpPort());
    // No handshake is sent; the distinct bytes of 0x01020304 show the index coming back low byte
    // first.
    const std::string f = frame(0x01020304, "x", 1024, '\0');
    client.send(f);
    const std::string answer = client.receive(12, kWaitMs);
    // DD CC BB AA, the index, 00 00, the sum of those ten bytes.
    const std::string head("\xDD\xCC\xBB\xAA\x04\x03\x02\x01\x00\x00", 10);
    // 0xDD+0xCC+0xBB+0xAA is 782 and the index bytes add 10, so the sum is 792, 0x318, sent low
    // byte first as 18 03.
    const unsigned sum = 0xDD + 0xCC + 0xBB + 0xAA + 4 + 3 + 2 + 1;
    const std::string sumBytes{static_cast<char>(sum & 0xFF), static_cast<char>(sum >> 8)};
    EXPECT_EQ(answer, head + sumBytes);
}

}  // namespace
