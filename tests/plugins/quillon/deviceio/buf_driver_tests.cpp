// The memory port: writes collect in a growing buffer, reads return all of
// it without consuming it.
#include "plugins/quillon/deviceio/buf_driver.h"
#include "zelt_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits.h>
#include <string.h>
#include <vector>

namespace {

// Fixture that creates a port on the BUF bus before each test and destroys it afterwards. TearDown
// destroys the port only if one exists.
class MemoryPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ZELT_IO_OK, zelt_io_port_creator(&port_, "zelt:/dev/bus/BUF/DEVICE"));
    }
    void TearDown() override
    {
        if (port_ != nullptr) {
            EXPECT_EQ(ZELT_IO_OK, zelt_io_port_destroy(port_));
        }
    }
    // Reads the driver's own state through port_->driver->context, so tests can check data,
    // capacity and length directly. This relies on the port having been made by the buf driver.
    const buf_context& context() const
    {
        return *static_cast<const buf_context*>(port_->driver->context);
    }
    // Writes every byte from offset 0 and checks the reported count: the full size on success, 0
    // on any failure.
    int write(const std::vector<unsigned char>& bytes)
    {
        int done = -1;
        const int result = zelt_io_write(port_, bytes.data(), 0, static_cast<int>(bytes.size()), &done);
        EXPECT_EQ(result == ZELT_IO_OK ? static_cast<int>(bytes.size()) : 0, done);
        return result;
    }

    zelt_io_port* port_ = nullptr;
};

// Fills the bytes with seed + 7*i, wrapping modulo 256, so each pattern differs from the next and
// a misplaced byte shows.
std::vector<unsigned char> pattern(size_t size, unsigned seed)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 7);
    return bytes;
}

// Before open the context has no buffer. Open allocates 2048 bytes with a length of zero.
TEST_F(MemoryPort, OpenAllocates2048Bytes)
{
    EXPECT_EQ(nullptr, context().data);
    ASSERT_EQ(ZELT_IO_OK, zelt_io_open(port_));
    EXPECT_NE(nullptr, context().data);
    EXPECT_EQ(2048, context().capacity);
    EXPECT_EQ(0, context().length);
}

// Capacity grows only when a write would overflow it. It grows to the larger of one and a half
// times the old capacity and the new length.
TEST_F(MemoryPort, GrowsByHalfOrToWhatIsNeeded)
{
    ASSERT_EQ(ZELT_IO_OK, zelt_io_open(port_));
    ASSERT_EQ(ZELT_IO_OK, write(pattern(3000, 1)));
    EXPECT_EQ(3072, context().capacity);  // max(2048 + 1024, 3000)
    ASSERT_EQ(ZELT_IO_OK, write(pattern(2000, 2)));
    EXPECT_EQ(5000, context().capacity);  // max(3072 + 1536, 5000)
    ASSERT_EQ(ZELT_IO_OK, write(pattern(10, 3)));
    EXPECT_EQ(7500, context().capacity);  // max(5000 + 2500, 5010)
    EXPECT_EQ(5010, context().length);
    ASSERT_EQ(ZELT_IO_OK, write(pattern(2490, 4)));
    EXPECT_EQ(7500, context().capacity);  // exactly full: no growth
}

TEST_F(MemoryPort, ReadsReturnEverythingWithoutConsuming)
{
    ASSERT_EQ(ZELT_IO_OK, zelt_io_open(port_));
    const std::vector<unsigned char> first = pattern(3000, 5);
    const std::vector<unsigned char> second = pattern(100, 9);
    ASSERT_EQ(ZELT_IO_OK, write(first));
    ASSERT_EQ(ZELT_IO_OK, write(second));
    std::vector<unsigned char> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());

    for (int round = 0; round < 2; ++round) {
        // The 0xEE filler shows that nothing past the 3100 collected bytes is touched. The second
        // round shows that the first read consumed nothing.
        std::vector<unsigned char> back(4000, 0xEE);
        int done = -1;
        ASSERT_EQ(ZELT_IO_OK, zelt_io_read(port_, back.data(), 0, 4000, &done));
        ASSERT_EQ(3100, done);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), back.begin())) << "round " << round;
        EXPECT_EQ(0xEE, back[3100]);
    }
    std::vector<unsigned char> back(3100);
    int done = -1;
    // zelt_io_readexist hands back the same collected bytes as zelt_io_read.
    ASSERT_EQ(ZELT_IO_OK, zelt_io_readexist(port_, back.data(), 0, 3100, &done));
    EXPECT_EQ(3100, done);
    EXPECT_EQ(expected, back);
}

TEST_F(MemoryPort, ReadIntoTooSmallRoomCopiesNothing)
{
    ASSERT_EQ(ZELT_IO_OK, zelt_io_open(port_));
    ASSERT_EQ(ZELT_IO_OK, write(pattern(10, 1)));
    std::vector<unsigned char> back(32, 0xEE);
    int done = -1;
    // Room is length - offset: 14 - 5 = 9 bytes for 10 collected.
    EXPECT_EQ(ZELT_IO_ERR_BUFFER, zelt_io_read(port_, back.data(), 5, 14, &done));
    // A refused read reports zero bytes. Neither read form writes into the destination.
    EXPECT_EQ(0, done);
    EXPECT_EQ(ZELT_IO_ERR_BUFFER, zelt_io_readexist(port_, back.data(), 5, 14, &done));
    EXPECT_EQ(std::vector<unsigned char>(32, 0xEE), back);
}

TEST_F(MemoryPort, OffsetsApplyOnBothSides)
{
    ASSERT_EQ(ZELT_IO_OK, zelt_io_open(port_));
    const unsigned char source[] = {0xAA, 0xBB, 1, 2, 3, 4};
    int done = -1;
    // Source offset 2 skips 0xAA and 0xBB, so only 1, 2, 3 and 4 are collected.
    ASSERT_EQ(ZELT_IO_OK, zelt_io_write(port_, source, 2, 4, &done));
    EXPECT_EQ(4, done);
    unsigned char back[12];
    memset(back, 0xEE, sizeof back);
    // Room exactly fits: length 7 - offset 3 = 4.
    ASSERT_EQ(ZELT_IO_OK, zelt_io_read(port_, back, 3, 7, &done));
    EXPECT_EQ(4, done);
    // Only positions 3 to 6 change, because the read offset places the data inside the
    // destination.
    const unsigned char expected[12] = {0xEE, 0xEE, 0xEE, 1, 2, 3, 4, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(0, memcmp(expected, back, sizeof back));
}

TEST_F(MemoryPort, FlushAndCloseDropTheContent)
{
    ASSERT_EQ(ZELT_IO_OK, zelt_io_open(port_));
    ASSERT_EQ(ZELT_IO_OK, write(pattern(100, 1)));
    // Flush empties the content but keeps the allocation, so a read afterwards succeeds with zero
    // bytes.
    ASSERT_EQ(ZELT_IO_OK, zelt_io_flush(port_));
    unsigned char back[200];
    int done = -1;
    EXPECT_EQ(ZELT_IO_OK, zelt_io_read(port_, back, 0, sizeof back, &done));
    EXPECT_EQ(0, done);
    EXPECT_EQ(2048, context().capacity);  // flush keeps the buffer

    ASSERT_EQ(ZELT_IO_OK, write(pattern(100, 2)));
    // Close frees the buffer and zeroes the capacity. Reading a closed port still succeeds and
    // returns nothing.
    ASSERT_EQ(ZELT_IO_OK, zelt_io_close(port_));
    EXPECT_EQ(nullptr, context().data);
    EXPECT_EQ(0, context().capacity);
    done = -1;
    EXPECT_EQ(ZELT_IO_OK, zelt_io_read(port_, back, 0, sizeof back, &done));
    EXPECT_EQ(0, done);
}

TEST_F(MemoryPort, OpenStartsAFreshBuffer)
{
    ASSERT_EQ(ZELT_IO_OK, zelt_io_open(port_));
    ASSERT_EQ(ZELT_IO_OK, write(pattern(3000, 1)));
    // Opening again discards the collected bytes and starts a fresh 2048-byte buffer, even though
    // the buffer had grown to 3072.
    ASSERT_EQ(ZELT_IO_OK, zelt_io_open(port_));
    EXPECT_EQ(2048, context().capacity);
    EXPECT_EQ(0, context().length);
}

TEST_F(MemoryPort, WriteBeforeOpenAllocatesItself)
{
    const std::vector<unsigned char> bytes = pattern(5, 3);
    // Without open, the first write allocates exactly what it needs: 5 bytes, not 2048.
    ASSERT_EQ(ZELT_IO_OK, write(bytes));
    EXPECT_EQ(5, context().capacity);
    std::vector<unsigned char> back(5);
    int done = -1;
    ASSERT_EQ(ZELT_IO_OK, zelt_io_read(port_, back.data(), 0, 5, &done));
    EXPECT_EQ(bytes, back);
}

TEST_F(MemoryPort, RefusesNegativeCountsAndMissingData)
{
    ASSERT_EQ(ZELT_IO_OK, zelt_io_open(port_));
    int done = -1;
    unsigned char byte = 1;
    // A negative count, a null source with a nonzero count and a negative offset are each
    // parameter errors, and none of them collects anything. A null source with a count of 0 is
    // accepted.
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_write(port_, &byte, 0, -1, &done));
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_write(port_, nullptr, 0, 4, &done));
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_write(port_, &byte, -1, 1, &done));
    EXPECT_EQ(0, context().length);
    EXPECT_EQ(ZELT_IO_OK, zelt_io_write(port_, nullptr, 0, 0, &done));
    EXPECT_EQ(0, done);
}

TEST_F(MemoryPort, GrowthBeyondWhatAnIntCountsIsOutOfMemory)
{
    ASSERT_EQ(ZELT_IO_OK, zelt_io_open(port_));
    ASSERT_EQ(ZELT_IO_OK, write(pattern(4, 1)));
    // 4 + INT_MAX bytes cannot be counted: refused before anything is read
    // from the (far smaller) source.
    unsigned char source[8] = {};
    int done = -1;
    EXPECT_EQ(ZELT_IO_ERR_NO_MEMORY, zelt_io_write(port_, source, 0, INT_MAX, &done));
    EXPECT_EQ(0, done);
    // The refused write leaves the capacity at 2048 and the first four bytes intact.
    EXPECT_EQ(2048, context().capacity);
    std::vector<unsigned char> back(4);
    ASSERT_EQ(ZELT_IO_OK, zelt_io_read(port_, back.data(), 0, 4, &done));
    EXPECT_EQ(pattern(4, 1), back);
}

TEST_F(MemoryPort, SettingsAndControlAreAcceptedAndWriteNothing)
{
    EXPECT_EQ(ZELT_IO_OK, zelt_io_set_uri(port_, "anything"));
    char uri[16];
    memset(uri, 0x5A, sizeof uri);
    int length = -7;
    // get_uri succeeds without writing either the buffer or the length. get_timeout likewise
    // leaves the caller's struct as it was given.
    EXPECT_EQ(ZELT_IO_OK, zelt_io_get_uri(port_, uri, sizeof uri, &length));
    EXPECT_EQ(-7, length);
    for (char c : uri)
        EXPECT_EQ(0x5A, c);
    EXPECT_EQ(ZELT_IO_OK, zelt_io_set_timeout(port_, 1, 2, 3, 4, 5, 6));
    zelt_io_timeouts timeouts = {11, 12, 13, 14, 15, 16};
    EXPECT_EQ(ZELT_IO_OK, zelt_io_get_timeout(port_, &timeouts));
    EXPECT_EQ(11, timeouts.read_interval);
    EXPECT_EQ(16, timeouts.connect);
    unsigned char out[4] = {9, 9, 9, 9};
    // Control with code 12345 succeeds and leaves the output buffer as it was.
    EXPECT_EQ(ZELT_IO_OK, zelt_io_control(port_, 12345, 0, nullptr, 0, out, sizeof out, nullptr));
    EXPECT_EQ(9, out[0]);
    EXPECT_EQ(ZELT_IO_OK, zelt_io_kill(port_));
    // Kill is a no-op here: writes still collect.
    ASSERT_EQ(ZELT_IO_OK, write(pattern(3, 1)));
    EXPECT_EQ(3, context().length);
}

}  // namespace
