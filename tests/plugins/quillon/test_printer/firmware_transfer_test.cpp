// The printer's side of the firmware transfers over loopback TCP: YMODEM
// after 1D 75 55 AA on a new connection, and DFU image files after do "dfu".
#include <gtest/gtest.h>

#include "TestPrinter.h"
#include "printer_client.h"
#include "transfer_units.h"

namespace tp = quillon::testprinter;
using namespace units;

namespace {

// receiveSome(kSilenceMs) returning an empty string is how these tests show that the printer sent
// nothing back.
constexpr int kWaitMs = 5000;
constexpr int kSilenceMs = 300;
const std::string kAck(1, '\x06');

// Switches to YMODEM; the printer ends that connection when told to.
void enterYmodem(tp::TestPrinter& printer) {
    TcpClient client(printer.tcpPort());
    client.send("\x1D\x75\x55\xAA");
    // Once the connection is closed, the YMODEM mode carries over: the caller's next connection is
    // answered C for a 1 at once.
    EXPECT_TRUE(client.closedByPeer(kWaitMs));
}

class YmodemTest : public ::testing::TestWithParam<size_t> {};

TEST_P(YmodemTest, WholeExchangeGivesTheFileBack) {
    tp::Config config;
    config.behaviour.transfer.dropOnFirmwareMode = true;
    tp::TestPrinter printer(config);
    ASSERT_TRUE(printer.start());
    enterYmodem(printer);
    const std::string data = pattern(GetParam(), 11);
    TcpClient client(printer.tcpPort());
    client.send("1");
    EXPECT_EQ(client.receive(1, kWaitMs), "C");
    client.send(ymodemHeader("C:/fw/a.bin", data.size()));
    EXPECT_EQ(client.receive(2, kWaitMs), "\x06" "C");
    // One block more when the size is a multiple of 1024: all FF.
    const size_t blocks = data.size() / 1024 + 1;
    for (size_t j = 0; j < blocks; ++j) {
        // The slice is empty only for that extra block after a file of whole blocks.
        const std::string slice = j * 1024 < data.size() ? data.substr(j * 1024, 1024) : std::string();
        // The block number wraps through unsigned char: with 300000 bytes, block 256 goes out as
        // 0, and the printer still has to acknowledge it.
        client.send(ymodemData(static_cast<unsigned char>(j + 1), slice));
        ASSERT_EQ(client.receive(1, kWaitMs), kAck) << "block " << j + 1;
    }
    client.send("\x04");
    EXPECT_EQ(client.receive(1, kWaitMs), kAck);
    client.send(ymodemEnd());
    EXPECT_EQ(client.receive(1, kWaitMs), kAck);
    client.send("3");
    EXPECT_EQ(client.receiveSome(kSilenceMs), "");
    // The file comes back at the size named in the header, without the padding of the last block.
    EXPECT_EQ(printer.firmware(), data);
    EXPECT_EQ(printer.firmwareName(), "C:/fw/a.bin");
    EXPECT_EQ(printer.transferCounts().badChecks, 0);
    // After 33 the printer is out of YMODEM: a 1 is print data again.
    client.send("1");
    EXPECT_TRUE(printer.waitForPrintData(1, kWaitMs));
}

// 1500 ends in a part block, 2048 in whole blocks, and 300000 wraps the block number.
INSTANTIATE_TEST_SUITE_P(Sizes, YmodemTest, ::testing::Values(1500, 2048, 300000));

TEST(YmodemBlockTest, BadCrcAndWrongNumberAreAnsweredNak) {
    tp::TestPrinter printer;
    ASSERT_TRUE(printer.start());
    TcpClient client(printer.tcpPort());
    client.send("\x1D\x75\x55\xAA" "1");  // the connection stays when not told to drop
    ASSERT_EQ(client.receive(1, kWaitMs), "C");
    client.send(ymodemHeader("a.bin", 2000));
    ASSERT_EQ(client.receive(2, kWaitMs), "\x06" "C");
    std::string block = ymodemData(1, pattern(1024, 1));
    // Flips one bit in the data part of the block, so only the CRC is wrong.
    block[500] ^= 0x10;
    client.send(block);
    EXPECT_EQ(client.receive(1, kWaitMs), "\x15");
    client.send(ymodemData(2, "x"));  // block 1 is still due
    EXPECT_EQ(client.receive(1, kWaitMs), "\x15");
    client.send(ymodemData(1, pattern(1024, 1)));
    EXPECT_EQ(client.receive(1, kWaitMs), kAck);
    client.send(ymodemData(1, pattern(1024, 1)));  // a resend: acknowledged, kept once
    EXPECT_EQ(client.receive(1, kWaitMs), kAck);
    EXPECT_EQ(printer.firmware(), pattern(1024, 1));
    // Both refusals count as bad checks, the broken CRC and the out-of-turn block 2; the
    // acknowledged resend does not.
    EXPECT_EQ(printer.transferCounts().badChecks, 2);
}

// Each broken step is answered NAK and kept as a violation.
TEST(YmodemBlockTest, BrokenLayoutsAreAnsweredNak) {
    tp::TestPrinter printer;
    ASSERT_TRUE(printer.start());
    TcpClient client(printer.tcpPort());
    client.send("\x1D\x75\x55\xAA" "1");
    ASSERT_EQ(client.receive(1, kWaitMs), "C");
    // The length 13 keeps the embedded NULs and the literal's own terminator; the x after the
    // size's NUL is the byte that breaks the 00 fill.
    std::string data = std::string("a.bin\0" "2048\0" "x", 13);
    data.resize(128, '\0');
    // 01, block 00 and its complement FF start a 128-byte block, and the CRC is right, so only the
    // layout is refused.
    client.send(std::string("\x01\x00\xFF", 3) + data + le16(crc16(data)));  // no 00 fill after the size
    EXPECT_EQ(client.receive(1, kWaitMs), "\x15");
    client.send(ymodemHeader("a.bin", 2048));
    ASSERT_EQ(client.receive(2, kWaitMs), "\x06" "C");
    const std::string file = pattern(2048, 5);
    client.send(ymodemData(1, file.substr(0, 1024)));
    ASSERT_EQ(client.receive(1, kWaitMs), kAck);
    client.send(ymodemData(2, file.substr(1024)));
    ASSERT_EQ(client.receive(1, kWaitMs), kAck);
    client.send("\x04");  // a file of whole blocks ends with a block of FF first
    EXPECT_EQ(client.receive(1, kWaitMs), "\x15");
    std::string zeros(1024, '\0');
    // 02, block 3 and its complement FC, then 1024 zeros with a right CRC.
    client.send(std::string{'\x02', '\x03', static_cast<char>(0xFC)} + zeros + le16(crc16(zeros)));
    EXPECT_EQ(client.receive(1, kWaitMs), "\x15");  // past the end: FF, not 00
    // The empty slice gives the FF block the printer wanted, so the final end byte is then
    // acknowledged.
    client.send(ymodemData(3, ""));
    EXPECT_EQ(client.receive(1, kWaitMs), kAck);
    client.send("\x04");
    EXPECT_EQ(client.receive(1, kWaitMs), kAck);
    // The three are the bad header fill, the early end byte and the zero block; none of them had a
    // wrong CRC.
    EXPECT_EQ(printer.violations().size(), 3u);
    EXPECT_EQ(printer.transferCounts().badChecks, 0);
}

TEST(YmodemBlockTest, HeaderAnswerOfTheOtherReading) {
    tp::Config config;
    // The header is then answered with ACK alone, and no C follows.
    config.behaviour.transfer.ymodemHeaderAnswer = kAck;
    tp::TestPrinter printer(config);
    ASSERT_TRUE(printer.start());
    TcpClient client(printer.tcpPort());
    client.send("\x1D\x75\x55\xAA" "1");
    ASSERT_EQ(client.receive(1, kWaitMs), "C");
    client.send(ymodemHeader("a.bin", 10));
    EXPECT_EQ(client.receive(1, kWaitMs), kAck);
    EXPECT_EQ(client.receiveSome(kSilenceMs), "");
}

TEST(DfuTest, TwoRecordsAnsweredPerHeaderAndPerImage) {
    tp::TestPrinter printer;
    ASSERT_TRUE(printer.start());
    TcpClient client(printer.tcpPort());
    // After this line a DFU header is due.
    client.send(doLine("\"dfu\""));
    const std::string image1 = pattern(2500, 21);
    const std::string image2 = pattern(1024, 22);
    std::string file;
    for (const std::string& image : {image1, image2}) {
        const std::string header = dfuHeader(static_cast<uint32_t>(image.size()), 'H');
        file += header + image;
        client.send(header);
        // Each header is answered with one zero byte.
        EXPECT_EQ(client.receive(1, kWaitMs), std::string(1, '\0'));
        // The chunks go out back to back; one answer comes after the last.
        for (size_t at = 0; at < image.size(); at += 1024) {
            client.send(image.substr(at, 1024));
            if (at + 1024 < image.size()) {
                EXPECT_EQ(client.receiveSome(100), "");
            }
        }
        EXPECT_EQ(client.receive(1, kWaitMs), std::string(1, '\0'));
    }
    EXPECT_EQ(printer.firmware(), file);
    const std::vector<tp::TransferRecord> records = printer.transfers();
    // There is a header record and an image record per image: records[1] is the first image of
    // 2500 bytes, and records[3] is the second image.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].step, "image");
    EXPECT_EQ(records[1].length, 2500u);
    EXPECT_EQ(records[3].position, 1u);
    // A command line where a header is due is one.
    client.send(getval("use_capacity"));
    EXPECT_EQ(client.receive(4, kWaitMs), "1024");
}

TEST(DfuTest, EachChunkAnsweredInTheOtherReading) {
    tp::Config config;
    config.behaviour.transfer.dfuAnswerEachChunk = true;
    tp::TestPrinter printer(config);
    ASSERT_TRUE(printer.start());
    TcpClient client(printer.tcpPort());
    const std::string image = pattern(2500, 23);
    const std::string header = dfuHeader(static_cast<uint32_t>(image.size()), 'H');
    client.send(doLine("\"dfu\"") + header);
    EXPECT_EQ(client.receive(1, kWaitMs), std::string(1, '\0'));
    for (size_t at = 0; at < image.size(); at += 1024) {
        client.send(image.substr(at, 1024));
        EXPECT_EQ(client.receive(1, kWaitMs), std::string(1, '\0')) << "chunk at " << at;
    }
    EXPECT_EQ(printer.firmware(), header + image);
    const std::vector<tp::TransferRecord> records = printer.transfers();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[3].step, "image");
    // The last chunk holds 2500 - 2048 = 452 bytes; with the header record that makes 4 records.
    EXPECT_EQ(records[3].length, 452u);
}

TEST(DfuTest, EmptyImageIsAnsweredWithItsHeader) {
    tp::TestPrinter printer;
    ASSERT_TRUE(printer.start());
    TcpClient client(printer.tcpPort());
    client.send(doLine("\"dfu\"") + dfuHeader(0, 'Z'));
    // The header and the empty image are each answered, so two zero bytes arrive.
    EXPECT_EQ(client.receive(2, kWaitMs), std::string(2, '\0'));
}

TEST(DfuTest, RefusedUnitGetsTheErrorByte) {
    tp::TestPrinter printer;
    ASSERT_TRUE(printer.start());
    tp::TransferFaults faults;
    faults.refuseDfu = 1;  // the first image
    faults.dfuResult = 3;
    printer.setTransferFaults(faults);
    TcpClient client(printer.tcpPort());
    client.send(doLine("\"dfu\"") + dfuHeader(10, 'H'));
    // The header is still answered 0; the refusal comes after the image, as the configured
    // dfuResult byte.
    EXPECT_EQ(client.receive(1, kWaitMs), std::string(1, '\0'));
    client.send("0123456789");
    EXPECT_EQ(client.receive(1, kWaitMs), "\x03");
}

}  // namespace
