// The printer's side of the packet transfer over loopback TCP: the 8-byte
// answers, the CRC-32 check, the announced packet length, and the file put
// together from its slices.
#include <gtest/gtest.h>

#include "TestPrinter.h"
#include "printer_client.h"
#include "transfer_units.h"

namespace tp = quillon::testprinter;
using namespace units;

namespace {

constexpr int kWaitMs = 5000;

class PacketTransferTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(printer.start()) << printer.lastError(); }

    // Sends the packets of data in slices of `size` behind word; each must be accepted.
    void sendAll(TcpClient& client, const std::string& word, const std::string& data, size_t size) {
        for (size_t offset = 0; offset < data.size(); offset += size) {
            const uint32_t at = static_cast<uint32_t>(offset);
            client.send(packet(word, at, data.substr(offset, size)));
            ASSERT_EQ(client.receive(8, kWaitMs), packetAnswer(at, 0)) << "offset " << offset;
        }
    }

    tp::TestPrinter printer;
};

TEST_F(PacketTransferTest, StoredFileAnnouncedByFileInfoIsReassembled) {
    TcpClient client(printer.tcpPort());
    const std::string data = pattern(5000, 1);  // 4 full slices and one of 904
    client.send(setval("file_info", "len: 5000;type:labels;name:Box.prn"));
    EXPECT_EQ(client.receive(3, kWaitMs), std::string("OK\0", 3));
    sendAll(client, "file", data, 1024);
    EXPECT_EQ(printer.storedFile("labels", "E_Box.prn"), data);
    // The listing names it with its prefix, ended by a zero byte.
    client.send(getval("labels"));
    EXPECT_EQ(client.receive(10, kWaitMs), std::string("E_Box.prn\0", 10));

    const std::vector<tp::TransferRecord> records = printer.transfers();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[4].kind, "packet");
    EXPECT_EQ(records[4].step, "file");
    EXPECT_EQ(records[4].position, 4096u);
    EXPECT_EQ(records[4].length, 904u);
    EXPECT_TRUE(records[4].checkOk);
    EXPECT_EQ(printer.transferCounts().packets, 5);
}

TEST_F(PacketTransferTest, BadCrcIsRefusedAndNotStored) {
    TcpClient client(printer.tcpPort());
    client.send(packet("font_download", 0, "good"));
    ASSERT_EQ(client.receive(8, kWaitMs), packetAnswer(0, 0));
    client.send(packet("font_download", 4, "bad!", 1));
    EXPECT_EQ(client.receive(8, kWaitMs), packetAnswer(4, 2));
    EXPECT_EQ(printer.font(), "good");
    // The resend with the right CRC is taken.
    client.send(packet("font_download", 4, "more"));
    EXPECT_EQ(client.receive(8, kWaitMs), packetAnswer(4, 0));
    EXPECT_EQ(printer.font(), "goodmore");
    const tp::TransferCounts counts = printer.transferCounts();
    EXPECT_EQ(counts.packets, 3);
    EXPECT_EQ(counts.packetsRefused, 1);
    EXPECT_EQ(counts.badChecks, 1);
}

TEST_F(PacketTransferTest, AnnouncedPacketLengthIsAnsweredAndEnforced) {
    printer.setPacketLength(512);
    TcpClient client(printer.tcpPort());
    client.send(getval("pack_length"));
    EXPECT_EQ(client.receive(4, kWaitMs), std::string("\x00\x02\x00\x00", 4));
    client.send(packet("ota", 0, std::string(513, 'x')));
    EXPECT_EQ(client.receive(8, kWaitMs), packetAnswer(0, 1));  // length error
    client.send(packet("ota", 0, std::string(512, 'x')));
    EXPECT_EQ(client.receive(8, kWaitMs), packetAnswer(0, 0));
}

TEST_F(PacketTransferTest, OffsetZeroStartsTheFileAgain) {
    TcpClient client(printer.tcpPort());
    sendAll(client, "ota", pattern(3000, 2), 1024);
    const std::string second = pattern(1500, 3);
    sendAll(client, "ota", second, 1024);
    EXPECT_EQ(printer.firmware(), second);
}

TEST_F(PacketTransferTest, OtaPacketsGoToFirmwareOrWifiFirmwareByTheModeSwitch) {
    const std::string firmware = pattern(2100, 4);
    const std::string wifi = pattern(1100, 5);
    {
        TcpClient client(printer.tcpPort());
        client.send(doLine("\"enter_ota\""));
        ASSERT_TRUE(printer.waitForCommands(1, kWaitMs));
    }
    // The library reopens the port after the switch.
    TcpClient client(printer.tcpPort());
    sendAll(client, "ota", firmware, 1024);
    client.send("^END");
    ASSERT_TRUE(printer.waitForCommands(2, kWaitMs));
    EXPECT_EQ(printer.commands()[1].verb, "end");
    client.send(doLine("\"wifi_enter_ota\""));
    sendAll(client, "ota", wifi, 1024);
    EXPECT_EQ(printer.firmware(), firmware);
    EXPECT_EQ(printer.wifiFirmware(), wifi);
    // Outside the OTA mode ^END is print data.
    client.send("^END");
    EXPECT_TRUE(printer.waitForPrintData(4, kWaitMs));
}

}  // namespace
