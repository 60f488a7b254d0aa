// Every kind of port refuses missing output pointers and impossible
// arguments with -1 instead of writing through them or acting on them.
#include <gtest/gtest.h>

#include <string>

#include "zelt_io.h"

namespace {

class PortNullArguments : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_EQ(0, zelt_io_port_creator(&port_, GetParam())); }
    void TearDown() override {
        if (port_) zelt_io_port_destroy(port_);
    }
    zelt_io_port* port_ = nullptr;
};

TEST_P(PortNullArguments, GetUriWithoutBufferOrLengthIsRefused) {
    char buffer[256];
    int length = 0;
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_get_uri(port_, nullptr, sizeof buffer, &length));
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_get_uri(port_, buffer, sizeof buffer, nullptr));
    // The port still answers a proper call.
    EXPECT_EQ(0, zelt_io_get_uri(port_, buffer, sizeof buffer, &length));
    EXPECT_EQ(0, std::string(buffer).rfind("zelt:/dev/bus/", 0));
}

TEST_P(PortNullArguments, GetTimeoutWithoutOutputIsRefused) {
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_get_timeout(port_, nullptr));
    zelt_io_timeouts t{};
    EXPECT_EQ(0, zelt_io_get_timeout(port_, &t));
    EXPECT_GT(t.read_constant, 0);
}

// Each of the six time-outs in turn negative: refused, nothing changed. 0
// stays a valid value (no limit or no wait, as each driver defines it).
TEST_P(PortNullArguments, SetTimeoutRefusesNegativeValues) {
    ASSERT_EQ(0, zelt_io_set_timeout(port_, 11, 12, 13, 14, 15, 16));
    for (int which = 0; which < 6; ++which) {
        int v[6] = {1, 2, 3, 4, 5, 6};
        v[which] = -1;
        EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_set_timeout(port_, v[0], v[1], v[2], v[3], v[4], v[5]))
            << "value " << which;
    }
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_set_timeout(port_, 10, 0, -2000, 0, 2000, 2000));
    zelt_io_timeouts t{};
    ASSERT_EQ(0, zelt_io_get_timeout(port_, &t));
    EXPECT_EQ(11, t.read_interval);
    EXPECT_EQ(13, t.read_constant);
    EXPECT_EQ(16, t.connect);
    EXPECT_EQ(0, zelt_io_set_timeout(port_, 0, 0, 0, 0, 0, 0));
    ASSERT_EQ(0, zelt_io_get_timeout(port_, &t));
    EXPECT_EQ(0, t.read_constant);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PortNullArguments,
                         ::testing::Values("COM3,9600", "LPT1", "USB,A1B2C3", "NET,127.0.0.1,9100"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param).substr(0, 3);
                         });

}  // namespace
