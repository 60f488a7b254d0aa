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

TEST_F(PacketTransferTest, NamedPacketLengthIsTheSizeOfEveryPacketButTheLast) {
    printer.setPacketLength(512);
    TcpClient client(printer.tcpPort());
    client.send(getval("pack_length"));
    EXPECT_EQ(client.receive(4, kWaitMs), std::string("\x00\x02\x00\x00", 4));
    const std::string data = pattern(1300, 6);
    struct Step {
        uint32_t offset;
        size_t size;
        char result;
    } steps[] = {
        {0, 513, 1},     // longer than named
        {0, 256, 0},     // shorter is taken: it could be the last ...
        {256, 256, 1},   // ... but nothing may follow it at an offset off the 512 grid
        {0, 512, 0},     // the file again, in named slices
        {512, 512, 0},
        {1024, 276, 0},  // the rest
    };
    for (const Step& step : steps) {
        client.send(packet("font_download", step.offset, data.substr(step.offset, step.size)));
        EXPECT_EQ(client.receive(8, kWaitMs), packetAnswer(step.offset, step.result))
            << "offset " << step.offset << " size " << step.size;
    }
    EXPECT_EQ(printer.font(), data);
    EXPECT_EQ(printer.violations().size(), 2u);
}

TEST_F(PacketTransferTest, SlicesMustFollowEachOtherAndCarryBytes) {
    TcpClient client(printer.tcpPort());
    const std::string first = pattern(2048, 2);
    sendAll(client, "font_download", first, 1024);
    // A gap, a slice again over what is there, and a packet of no bytes
    // (where the next slice would follow, or where a new file would start)
    // are refused.
    const struct {
        uint32_t offset;
        std::string slice;
    } refused[] = {{4096, "x"}, {1024, "x"}, {2048, ""}, {0, ""}};
    for (const auto& r : refused) {
        client.send(packet("font_download", r.offset, r.slice));
        EXPECT_EQ(client.receive(8, kWaitMs), packetAnswer(r.offset, 1))
            << "offset " << r.offset << ", " << r.slice.size() << " bytes";
    }
    EXPECT_EQ(printer.violations().size(), 4u);
    EXPECT_EQ(printer.font(), first);
    // Offset 0 starts the file again.
    const std::string second = pattern(1500, 3);
    sendAll(client, "font_download", second, 1024);
    EXPECT_EQ(printer.font(), second);
}

struct AnnouncedCase {
    const char* name;
    long long announced;
    bool stored;
    char lastResult;
};

void PrintTo(const AnnouncedCase& c, std::ostream* os) { *os << c.name; }

class AnnouncedLengthTest : public ::testing::TestWithParam<AnnouncedCase> {};

TEST_P(AnnouncedLengthTest, FileIsStoredOnceItsAnnouncedLengthHasArrived) {
    const AnnouncedCase& c = GetParam();
    tp::TestPrinter printer;
    ASSERT_TRUE(printer.start());
    TcpClient client(printer.tcpPort());
    const std::string data = pattern(1500, 8);
    client.send(setval("file_info", "len: " + std::to_string(c.announced) + ";type:autoform;name:A.prn"));
    ASSERT_EQ(client.receive(3, kWaitMs), std::string("OK\0", 3));
    client.send(packet("file", 0, data.substr(0, 1024)));
    ASSERT_EQ(client.receive(8, kWaitMs), packetAnswer(0, 0));
    client.send(packet("file", 1024, data.substr(1024)));
    EXPECT_EQ(client.receive(8, kWaitMs), packetAnswer(1024, c.lastResult));
    EXPECT_EQ(printer.hasStoredFile("autoform", "E_A.prn"), c.stored);
    if (c.stored) {
        EXPECT_EQ(printer.storedFile("autoform", "E_A.prn"), data);
    }
    EXPECT_EQ(printer.violations().size(), c.lastResult == 0 ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Lengths, AnnouncedLengthTest,
                         ::testing::Values(AnnouncedCase{"exact", 1500, true, 0},
                                           AnnouncedCase{"seven_more", 1507, false, 0},
                                           AnnouncedCase{"seven_fewer", 1493, false, 1}),
                         [](const ::testing::TestParamInfo<AnnouncedCase>& param) { return param.param.name; });

TEST_F(PacketTransferTest, FilePacketsNeedAnAnnouncedFile) {
    TcpClient client(printer.tcpPort());
    client.send(packet("file", 0, "abc"));
    EXPECT_EQ(client.receive(8, kWaitMs), packetAnswer(0, 5));
    EXPECT_TRUE(printer.storedFiles().empty());
    EXPECT_EQ(printer.violations().size(), 1u);
}

TEST_F(PacketTransferTest, OtaPacketsOnlyInTheOtaModes) {
    TcpClient client(printer.tcpPort());
    client.send(packet("ota", 0, "abc"));
    EXPECT_EQ(client.receive(8, kWaitMs), packetAnswer(0, 5));
    EXPECT_EQ(printer.violations().size(), 1u);
    EXPECT_EQ(printer.firmware(), "");
}

TEST_F(PacketTransferTest, OtaFirmwareIsTakenAtEndAndWifiFirmwareAsItComes) {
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
    EXPECT_EQ(printer.firmware(), "") << "taken before ^END";
    client.send("^END");
    ASSERT_TRUE(printer.waitForCommands(2, kWaitMs));
    EXPECT_EQ(printer.commands()[1].verb, "end");
    EXPECT_EQ(printer.firmware(), firmware);
    // ^END also ends the OTA mode.
    client.send(packet("ota", 0, "x"));
    EXPECT_EQ(client.receive(8, kWaitMs), packetAnswer(0, 5));
    client.send(doLine("\"wifi_enter_ota\""));
    sendAll(client, "ota", wifi, 1024);
    EXPECT_EQ(printer.wifiFirmware(), wifi);
    EXPECT_EQ(printer.firmware(), firmware);
    // Outside the OTA mode ^END is print data.
    client.send("^END");
    EXPECT_TRUE(printer.waitForPrintData(4, kWaitMs));
}

}  // namespace
