// Port handles through the exports: handle checks and the memory port.
#include "brevlin_dll.h"

#include <string.h>
#include <vector>

namespace {

// Every port operation on one handle; returns their results.
std::vector<int> call_every_operation(zelt_io_port* port)
{
    // Scratch outputs shared by all thirteen calls; every argument except the handle is
    // well-formed, so a rejection here points at the handle check.
    char buffer[16] = {};
    int number = 0;
    zelt_io_timeouts timeouts = {};
    // The results come back in call order, and destroy is called last so no later call in the list
    // uses a handle it may have freed.
    return {
        ZELT(zelt_io_set_uri)(port, "zelt:/dev/bus/BUF/DEVICE"),
        ZELT(zelt_io_get_uri)(port, buffer, sizeof buffer, &number),
        ZELT(zelt_io_open)(port),
        ZELT(zelt_io_close)(port),
        ZELT(zelt_io_kill)(port),
        ZELT(zelt_io_flush)(port),
        ZELT(zelt_io_set_timeout)(port, 1, 2, 3, 4, 5, 6),
        ZELT(zelt_io_get_timeout)(port, &timeouts),
        ZELT(zelt_io_write)(port, buffer, 0, 1, &number),
        ZELT(zelt_io_read)(port, buffer, 0, 1, &number),
        ZELT(zelt_io_readexist)(port, buffer, 0, 1, &number),
        ZELT(zelt_io_control)(port, 1, 0, buffer, 1, buffer, 1, &number),
        ZELT(zelt_io_port_destroy)(port),
    };
}

TEST(DllPort, NullAndUnfinishedHandlesAreRejected)
{
    // A null handle must fail every operation, destroy included, with the handle error.
    for (int result : call_every_operation(nullptr))
        EXPECT_EQ(ZELT_IO_ERR_HANDLE, result);

    zelt_io_port* raw = nullptr;
    // creator2 with the buffer kind yields a record that has been through neither zelt_io_set_uri
    // nor zelt_io_open; the loop below expects all thirteen calls to refuse it, destroy included.
    ASSERT_EQ(0, ZELT(zelt_io_port_creator2)(&raw, ZELT_IO_PORT_BUFFER));
    ASSERT_NE(nullptr, raw);
    for (int result : call_every_operation(raw))
        EXPECT_EQ(ZELT_IO_ERR_HANDLE, result);
    // The record cannot be freed through the exports; it is left to the
    // end of the process.

    zelt_io_port* none = nullptr;
    // The file kind is refused as not supported, and the out pointer must stay null rather than
    // receive a partial record.
    EXPECT_EQ(ZELT_IO_ERR_NOT_SUPPORTED, ZELT(zelt_io_port_creator2)(&none, ZELT_IO_PORT_FILE));
    EXPECT_EQ(nullptr, none);
}

class DllMemoryPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts with a port made from the name "BUF" and already opened; an ASSERT
        // failure here skips the test body.
        ASSERT_EQ(0, ZELT(zelt_io_port_creator)(&port_, "BUF"));
        ASSERT_EQ(0, ZELT(zelt_io_open)(port_));
    }
    void TearDown() override
    {
        // The guard covers a SetUp that failed before creating the port, so destroy is never
        // handed null.
        if (port_ != nullptr) {
            EXPECT_EQ(0, ZELT(zelt_io_port_destroy)(port_));
        }
    }
    zelt_io_port* port_ = nullptr;
};

TEST_F(DllMemoryPort, CollectsWritesAndReadsWithoutConsuming)
{
    // Byte i is i*13 kept to eight bits: for example, i = 20 gives 260, stored as 4. Because 13
    // and 256 share no factor, each run of 256 bytes differs.
    std::vector<unsigned char> data(5000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 13);
    int done = -1;
    // Two writes, the second past the first growth step.
    ASSERT_EQ(0, ZELT(zelt_io_write)(port_, data.data(), 0, 3000, &done));
    EXPECT_EQ(3000, done);
    ASSERT_EQ(0, ZELT(zelt_io_write)(port_, data.data(), 3000, 2000, &done));
    EXPECT_EQ(2000, done);

    // The second round reads the same 5000 bytes again, so a read leaves the stored data in place.
    for (int round = 0; round < 2; ++round) {
        std::vector<unsigned char> back(5010, 0xEE);
        done = -1;
        // For reads the fourth argument is the whole buffer size, and the room is that size minus
        // the offset: 5010 - 10 = 5000 fits exactly, and back[0..9] stay 0xEE.
        ASSERT_EQ(0, ZELT(zelt_io_read)(port_, back.data(), 10, 5010, &done));
        EXPECT_EQ(5000, done);
        EXPECT_EQ(0, memcmp(data.data(), back.data() + 10, 5000));
        EXPECT_EQ(0xEE, back[9]);
    }
}

TEST_F(DllMemoryPort, TooSmallRoomCopiesNothing)
{
    const char text[] = "0123456789";
    int done = -1;
    ASSERT_EQ(0, ZELT(zelt_io_write)(port_, text, 0, 10, &done));
    char back[20];
    memset(back, '#', sizeof back);
    // Room 10 - 1 = 9 is less than the 10 stored bytes, so the read fails with the buffer error
    // and reports 0 bytes instead of copying a partial result.
    EXPECT_EQ(ZELT_IO_ERR_BUFFER, ZELT(zelt_io_read)(port_, back, 1, 10, &done));
    EXPECT_EQ(0, done);
    EXPECT_EQ(ZELT_IO_ERR_BUFFER, ZELT(zelt_io_readexist)(port_, back, 0, 9, &done));
    for (char c : back)
        ASSERT_EQ('#', c);
    // A room of 10 equals the stored length, so the copy succeeds and adds no terminator; back[10]
    // keeps its '#'.
    EXPECT_EQ(0, ZELT(zelt_io_readexist)(port_, back, 0, 10, &done));
    EXPECT_EQ(10, done);
    EXPECT_EQ(0, memcmp(text, back, 10));
    EXPECT_EQ('#', back[10]);
}

TEST_F(DllMemoryPort, FlushEmptiesAndCloseReleases)
{
    int done = -1;
    ASSERT_EQ(0, ZELT(zelt_io_write)(port_, "abc", 0, 3, &done));
    // Flush drops what is stored, and a read on the empty port then succeeds with 0 bytes.
    ASSERT_EQ(0, ZELT(zelt_io_flush)(port_));
    char back[8] = {};
    done = -1;
    EXPECT_EQ(0, ZELT(zelt_io_read)(port_, back, 0, sizeof back, &done));
    EXPECT_EQ(0, done);
    ASSERT_EQ(0, ZELT(zelt_io_write)(port_, "xyz", 0, 3, &done));
    // Close discards the "xyz" written after the flush; readexist on the closed port still returns
    // 0 and copies nothing.
    ASSERT_EQ(0, ZELT(zelt_io_close)(port_));
    done = -1;
    EXPECT_EQ(0, ZELT(zelt_io_readexist)(port_, back, 0, sizeof back, &done));
    EXPECT_EQ(0, done);
}

}  // namespace
