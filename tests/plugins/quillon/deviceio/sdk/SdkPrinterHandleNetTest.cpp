// Printer handles over a TCP port to a loopback peer: port options from the
// port's URI and framed reads of bytes that arrive in pieces.
#include <gtest/gtest.h>

#include <winsock2.h>

#include <string>
#include <thread>

#include "../net/loopback_peer.h"
#include "SdkTestSupport.h"
#include "plugins/quillon/deviceio/sdk/SdkPrinterHandle.h"

namespace {

class SdkPrinterHandleNetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, SdkCreatePrinter(&handle_, "ANY"));
        ASSERT_EQ(0, SdkOpenPort(handle_, ("NET,127.0.0.1," + std::to_string(peer_.port())).c_str()));
        connection_ = peer_.accept();
        ASSERT_TRUE(connection_.valid());
    }
    void TearDown() override {
        EXPECT_EQ(0, SdkDestroyPrinter(handle_));
    }

    sdktest::ScratchDirectory dir_;
    LoopbackPeer peer_;
    PeerConnection connection_;
    SdkPrinterHandle* handle_ = nullptr;
};

TEST_F(SdkPrinterHandleNetTest, PortOptionsComeFromThePortsUri) {
    const std::string port = std::to_string(peer_.port());
    char out[32] = {};
    ASSERT_EQ(0, SdkGetPortOption(handle_, "port", out, sizeof out));
    EXPECT_EQ(port, out);

    // The value and its terminator must fit: exactly is enough.
    char exact[10] = {};
    ASSERT_EQ(0, SdkGetPortOption(handle_, "ip", exact, sizeof exact));
    EXPECT_STREQ("127.0.0.1", exact);
    char tight[10] = "untouched";
    EXPECT_EQ(-2, SdkGetPortOption(handle_, "ip", tight, 9));
    EXPECT_STREQ("untouched", tight);

    // A TCP port has no serial number: absent options leave out alone.
    for (const char* name : {"sn", "deviceid", "IP", "i"}) {
        char kept[16] = "untouched";
        EXPECT_EQ(0, SdkGetPortOption(handle_, name, kept, sizeof kept)) << name;
        EXPECT_STREQ("untouched", kept) << name;
    }
}

TEST_F(SdkPrinterHandleNetTest, FramedReplyArrivingInPiecesIsCollected) {
    connection_.send_all(std::string("noise\x02" "ab", 8));
    const char start = 0x02;
    const char end = 0x03;
    char buffer[64] = {};
    int done = 0;
    // The first polls see the first piece only; the rest follows later.
    std::thread later([this] {
        ::Sleep(300);
        connection_.send_all(std::string("cd\x03" "tail", 7));
    });
    const int result =
        SdkReadMarkedEx(handle_, buffer, 0, sizeof buffer, &start, &end, &done, 200, 20);
    later.join();
    EXPECT_EQ(0, result);
    EXPECT_EQ("abcd\x03", std::string(buffer, static_cast<std::size_t>(done)));
}

TEST_F(SdkPrinterHandleNetTest, SilentPeerGivesTimeoutAfterEveryPoll) {
    const char end = '\n';
    char buffer[16] = {};
    int done = -1;
    const unsigned long before = now_ms();
    EXPECT_EQ(-332, SdkReadMarkedEx(handle_, buffer, 0, sizeof buffer, nullptr, &end, &done, 4, 50));
    const unsigned long elapsed = now_ms() - before;
    EXPECT_EQ(0, done);
    EXPECT_GE(elapsed, 150u);
    EXPECT_LT(elapsed, 5000u);
}

// The earlier port is destroyed before the new one is made: its connection
// ends, and the bytes go through the new one.
TEST_F(SdkPrinterHandleNetTest, OpeningAgainEndsTheEarlierConnection) {
    ASSERT_EQ(0, SdkOpenPort(handle_, ("NET,127.0.0.1," + std::to_string(peer_.port())).c_str()));
    EXPECT_EQ(1, handle_->portOpen);
    EXPECT_TRUE(connection_.sees_end(5000));
    PeerConnection second = peer_.accept();
    ASSERT_TRUE(second.valid());
    ASSERT_EQ(0, SdkWriteData(handle_, "new", 3));
    EXPECT_EQ("new", second.receive(3, 5000));
}

// A port error ends the polls and is reported, also by a read without end
// marker (which would otherwise report 0 as if nothing had come). A closed
// TCP port refuses reads with -309.
TEST_F(SdkPrinterHandleNetTest, PortErrorsEndMarkedReadsAndAreReported) {
    connection_.send_all("waiting");
    ASSERT_EQ(0, SdkClosePort(handle_));
    const char end = '\n';
    for (const char* endMarker : {&end, static_cast<const char*>(nullptr)}) {
        char buffer[16] = {};
        int done = -1;
        const unsigned long before = now_ms();
        EXPECT_EQ(-309, SdkReadMarkedEx(handle_, buffer, 0, sizeof buffer, nullptr, endMarker,
                                        &done, 3, 3000));
        EXPECT_LT(now_ms() - before, 2500u) << "the polls went on after the error";
        EXPECT_EQ(0, done);
    }
    int done = -1;
    char buffer[16] = {};
    EXPECT_EQ(-309, SdkReadData(handle_, buffer, 4, &done));
    EXPECT_EQ(0, done);
}

}  // namespace
