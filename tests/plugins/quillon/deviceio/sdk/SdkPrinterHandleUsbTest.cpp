// Printer handles over a USB port whose printer is a named pipe presented
// to the library's USB search.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../stream/pipe_peer.h"
#include "../usb/usb_test_support.h"
#include "SdkTestSupport.h"
#include "plugins/quillon/deviceio/sdk/SdkPrinterHandle.h"

namespace {

class SdkPrinterHandleUsbTest : public ::testing::Test {
protected:
    SdkPrinterHandleUsbTest() : present_({printerOnPipe()}) {}

    UsbPrinterIdentity printerOnPipe() const {
        UsbPrinterIdentity p = usb_test::printer("USB\\VID_3E91&PID_9007&REV_0100",
                                                 "Port_#0001.Hub_#0003", "SN123", "Model", "USB001");
        p.device_path = peer_.path();
        return p;
    }

    void SetUp() override {
        ASSERT_TRUE(peer_.ok());
        ASSERT_EQ(0, SdkCreatePrinter(&handle_, "ANY"));
        ASSERT_EQ(0, SdkOpenPort(handle_, "USB,SN123"));
    }
    void TearDown() override {
        EXPECT_EQ(0, SdkDestroyPrinter(handle_));
    }

    sdktest::ScratchDirectory dir_;
    PipePeer peer_;
    usb_test::PresentPrinters present_;
    SdkPrinterHandle* handle_ = nullptr;
};

TEST_F(SdkPrinterHandleUsbTest, SerialAndDeviceIdAreReadBackAfterOpen) {
    char sn[64] = {};
    ASSERT_EQ(0, SdkGetPortOption(handle_, "sn", sn, sizeof sn));
    EXPECT_STREQ("SN123", sn);

    const std::string path = peer_.path();
    char deviceId[256] = {};
    ASSERT_EQ(0, SdkGetPortOption(handle_, "deviceid", deviceId, sizeof deviceId));
    EXPECT_EQ(path, deviceId);

    // No room for the terminator: nothing is copied.
    std::string tight(path.size(), '#');
    EXPECT_EQ(-2, SdkGetPortOption(handle_, "deviceid", &tight[0],
                                   static_cast<unsigned>(path.size())));
    EXPECT_EQ(std::string(path.size(), '#'), tight);
}

TEST_F(SdkPrinterHandleUsbTest, FramedReplyOfThePrinter) {
    peer_.send_later(200, std::string("\x41\x02\x31\x32\x03\x44", 6));
    const char start = 0x02;
    const char end = 0x03;
    char buffer[32] = {};
    int done = 0;
    EXPECT_EQ(0, SdkReadMarkedEx(handle_, buffer, 0, sizeof buffer, &start, &end, &done, 200, 20));
    EXPECT_EQ(std::string("\x31\x32\x03", 3), std::string(buffer, static_cast<std::size_t>(done)));
}

// A reply that outgrows the room while it is still arriving: the first read
// stops with -2, the next one goes on with the very next byte. The pieces
// are sized so that the room's rest (6 bytes) is below a USB packet.
TEST_F(SdkPrinterHandleUsbTest, FramedReplyLongerThanTheRoomLosesNoByte) {
    std::string reply(4190, '\0');
    for (std::size_t i = 0; i + 1 < reply.size(); ++i) {
        reply[i] = static_cast<char>('a' + i % 23);
    }
    peer_.send(reply.substr(0, 4090));
    peer_.send_later(400, reply.substr(4090));
    const char end = '\0';
    std::vector<char> buffer(4096, '#');
    int done = -1;
    EXPECT_EQ(-2, SdkReadMarkedEx(handle_, buffer.data(), 0, 4096, nullptr, &end, &done, 40, 50));
    ASSERT_GT(done, 0);
    std::string kept(buffer.data(), static_cast<std::size_t>(done));
    EXPECT_EQ(0, SdkReadMarkedEx(handle_, buffer.data(), 0, 4096, nullptr, &end, &done, 40, 50));
    kept.append(buffer.data(), static_cast<std::size_t>(done));
    ASSERT_EQ(reply.size(), kept.size());
    EXPECT_TRUE(reply == kept) << "first wrong byte at "
                               << std::mismatch(reply.begin(), reply.end(), kept.begin()).first -
                                      reply.begin();
}

TEST_F(SdkPrinterHandleUsbTest, WrittenBytesReachThePrinter) {
    peer_.start_reading();
    EXPECT_EQ(0, SdkWriteData(handle_, "job", 3));
    EXPECT_EQ(0, SdkClosePort(handle_));
    std::string received;
    for (const std::string& r : peer_.wait_reads()) {
        received += r;
    }
    EXPECT_EQ("job", received);
}

// A port that was made but could not be opened stays with the handle,
// closed, and the open's own error is what the handle reports.
TEST(SdkPrinterHandleUsbOpenTest, FailedOpenKeepsTheMadePortClosed) {
    sdktest::ScratchDirectory dir;
    usb_test::PresentPrinters none({});
    zelt_io_port* plain = nullptr;
    ASSERT_EQ(0, zelt_io_port_creator(&plain, "USB,SN123"));
    const int expected = zelt_io_open(plain);
    zelt_io_port_destroy(plain);
    ASSERT_NE(0, expected);

    SdkPrinterHandle* handle = nullptr;
    ASSERT_EQ(0, SdkCreatePrinter(&handle, "ANY"));
    EXPECT_EQ(expected, SdkOpenPort(handle, "USB,SN123"));
    EXPECT_NE(nullptr, handle->port);
    EXPECT_EQ(0, handle->portOpen);
    EXPECT_EQ(-309, SdkClosePort(handle));
    char sn[16] = "untouched";
    EXPECT_EQ(-309, SdkGetPortOption(handle, "sn", sn, sizeof sn));
    EXPECT_STREQ("untouched", sn);
    EXPECT_EQ(0, SdkDestroyPrinter(handle));
}

}  // namespace
