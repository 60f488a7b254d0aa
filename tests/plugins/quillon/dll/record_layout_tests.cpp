// The records of the port header as a caller compiled against it lays them
// out: the field order and offsets on 32-bit Windows that the library and
// callers built with other compilers share.
#include "zelt_io.h"

#include <gtest/gtest.h>

#include <stddef.h>

namespace {

TEST(DllRecords, PortHandleLayout)
{
    EXPECT_EQ(0u, offsetof(zelt_io_port, magic));
    EXPECT_EQ(4u, offsetof(zelt_io_port, driver));
    EXPECT_EQ(8u, offsetof(zelt_io_port, set_uri));
    EXPECT_EQ(12u, offsetof(zelt_io_port, get_uri));
    EXPECT_EQ(16u, offsetof(zelt_io_port, open));
    EXPECT_EQ(20u, offsetof(zelt_io_port, close));
    EXPECT_EQ(24u, offsetof(zelt_io_port, kill));
    EXPECT_EQ(28u, offsetof(zelt_io_port, flush));
    EXPECT_EQ(32u, offsetof(zelt_io_port, set_timeout));
    EXPECT_EQ(36u, offsetof(zelt_io_port, get_timeout));
    EXPECT_EQ(40u, offsetof(zelt_io_port, write));
    EXPECT_EQ(44u, offsetof(zelt_io_port, read));
    EXPECT_EQ(48u, offsetof(zelt_io_port, readexist));
    EXPECT_EQ(52u, offsetof(zelt_io_port, control));
    EXPECT_EQ(56u, offsetof(zelt_io_port, type));
    EXPECT_EQ(60u, sizeof(zelt_io_port));
}

TEST(DllRecords, UriLayout)
{
    EXPECT_EQ(0u, offsetof(zelt_io_uri, text));
    EXPECT_EQ(256u, offsetof(zelt_io_uri, device));
    EXPECT_EQ(260u, offsetof(zelt_io_uri, bus));
    EXPECT_EQ(264u, offsetof(zelt_io_uri, options));
    EXPECT_EQ(8u, sizeof(zelt_io_uri_option));
    EXPECT_EQ(0u, offsetof(zelt_io_uri_option, name));
    EXPECT_EQ(4u, offsetof(zelt_io_uri_option, value));
    EXPECT_EQ(328u, offsetof(zelt_io_uri, count));
    EXPECT_EQ(332u, sizeof(zelt_io_uri));
}

TEST(DllRecords, TimeoutsLayout)
{
    EXPECT_EQ(0u, offsetof(zelt_io_timeouts, read_interval));
    EXPECT_EQ(4u, offsetof(zelt_io_timeouts, read_multiplier));
    EXPECT_EQ(8u, offsetof(zelt_io_timeouts, read_constant));
    EXPECT_EQ(12u, offsetof(zelt_io_timeouts, write_multiplier));
    EXPECT_EQ(16u, offsetof(zelt_io_timeouts, write_constant));
    EXPECT_EQ(20u, offsetof(zelt_io_timeouts, connect));
    EXPECT_EQ(24u, sizeof(zelt_io_timeouts));
}

}  // namespace
