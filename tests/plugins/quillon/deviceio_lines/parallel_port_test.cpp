// Parallel ports that the line_ports fixture maps to files: what is written
// lands in the file, and reading the port reads the file back.
#include "plugins/quillon/deviceio/parallel_driver.h"

#include <gtest/gtest.h>

#include <string>

#include "line_port.h"
#include "port_lease.h"

namespace {

// Unsigned subtraction gives the right elapsed time even when GetTickCount wraps around in
// between.
DWORD ms_since(DWORD start) {
    return GetTickCount() - start;
}

TEST(ParallelPortSettings, DeviceNameIsOpenedUnchanged) {
    LinePort uri_port, legacy_port;
    ASSERT_EQ(0, uri_port.create("zelt:/dev/bus/LPT/LPT1"));
    ASSERT_EQ(0, legacy_port.create("LPT1"));
    // The URI form and the bare name LPT1 both end up as the same URI.
    EXPECT_EQ("zelt:/dev/bus/LPT/LPT1", uri_port.uri());
    EXPECT_EQ("zelt:/dev/bus/LPT/LPT1", legacy_port.uri());
    // The driver opens the bare device name taken from the URI's last piece.
    EXPECT_STREQ("LPT1", uri_port.stream()->path);
    EXPECT_EQ(ZELT_IO_PORT_PARALLEL, uri_port.get()->type);
    EXPECT_EQ(0, uri_port.stream()->overlapped);
    EXPECT_EQ(DEV_STREAM_PARALLEL, uri_port.stream()->kind);
}

TEST(ParallelPortSettings, ControlBuffersAreChecked) {
    LinePort port;
    ASSERT_EQ(0, port.create("zelt:/dev/bus/LPT/LPT1"));
    unsigned char byte = 0;
    int returned = -1;
    // Setting read enable needs one input byte; a null buffer or a zero length is a parameter
    // error.
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_control(port.get(), PARALLEL_CONTROL_SET_READ_ENABLE, 0, nullptr, 1, nullptr, 0, nullptr));
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_control(port.get(), PARALLEL_CONTROL_SET_READ_ENABLE, 0, &byte, 0, nullptr, 0, nullptr));
    // Getting it needs an output buffer with room for one byte; without that the call is a buffer
    // error and reports 0 bytes returned.
    EXPECT_EQ(ZELT_IO_ERR_BUFFER, zelt_io_control(port.get(), PARALLEL_CONTROL_GET_READ_ENABLE, 0, nullptr, 0, nullptr, 1, &returned));
    EXPECT_EQ(ZELT_IO_ERR_BUFFER, zelt_io_control(port.get(), PARALLEL_CONTROL_GET_READ_ENABLE, 0, nullptr, 0, &byte, 0, &returned));
    EXPECT_EQ(0, returned);
    // Control codes outside the get and set pair answer not implemented, even with valid buffers.
    for (int code : {0, 3, 5, 6, 7}) {
        EXPECT_EQ(ZELT_IO_ERR_NOT_IMPLEMENTED, zelt_io_control(port.get(), code, 0, &byte, 1, &byte, 1, &returned)) << code;
    }
    // Still enabled: none of the refused calls changed it.
    EXPECT_EQ(1, port.context<parallel_context>()->read_enable);
}

class ParallelLine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lease_.ok()) << "no free LPT port: is the line_ports fixture running?";
        // The file behind the port may hold an earlier case's bytes.
        const HANDLE h = CreateFileA(lease_.first().c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h) << GetLastError();
        CloseHandle(h);
        ASSERT_EQ(0, port_.create("zelt:/dev/bus/LPT/" + lease_.first()));
    }

    int read_enable() {
        // The 0xEE starting value shows whether the call actually wrote the byte.
        unsigned char out = 0xEE;
        int returned = -1;
        EXPECT_EQ(0, zelt_io_control(port_.get(), PARALLEL_CONTROL_GET_READ_ENABLE, 0, nullptr, 0, &out, 1, &returned));
        EXPECT_EQ(1, returned);
        return out;
    }
    void set_read_enable(unsigned char value) {
        EXPECT_EQ(0, zelt_io_control(port_.get(), PARALLEL_CONTROL_SET_READ_ENABLE, 0, &value, 1, nullptr, 0, nullptr));
    }

    // Members are destroyed in reverse order, so port_ is destroyed before the lease that reserved
    // its port.
    PortLease lease_ = PortLease::parallel_port();
    LinePort port_;
    char buffer_[64] = {};
    int done_ = -1;
};

TEST_F(ParallelLine, WrittenBytesReachTheDevice) {
    ASSERT_EQ(0, zelt_io_open(port_.get()));
    // Offset 2 skips the two x's, so the 17 bytes written are the label text alone.
    EXPECT_EQ(0, zelt_io_write(port_.get(), "xx^XA^FDlabel^FS^XZ", 2, 17, &done_));
    EXPECT_EQ(17, done_);
    ASSERT_EQ(0, zelt_io_close(port_.get()));

    // The mapped file holds them: a fresh open reads them back.
    ASSERT_EQ(0, zelt_io_open(port_.get()));
    // The read lands at offset 1 of the buffer and brings back all 17 bytes.
    EXPECT_EQ(0, zelt_io_read(port_.get(), buffer_, 1, 17, &done_));
    EXPECT_EQ(17, done_);
    EXPECT_EQ("^XA^FDlabel^FS^XZ", std::string(buffer_ + 1, 17));
}

TEST_F(ParallelLine, ReadPastWhatTheDeviceHasTimesOut) {
    ASSERT_EQ(0, zelt_io_open(port_.get()));
    ASSERT_EQ(0, zelt_io_write(port_.get(), "abc", 0, 3, &done_));
    ASSERT_EQ(0, zelt_io_close(port_.get()));
    ASSERT_EQ(0, zelt_io_open(port_.get()));
    ASSERT_EQ(0, zelt_io_set_timeout(port_.get(), 10, 0, 300, 10, 2000, 0));

    const DWORD start = GetTickCount();
    // Only three bytes exist, so a request for ten cannot be filled and the read ends in a
    // timeout.
    EXPECT_EQ(ZELT_IO_ERR_READ_TIMEOUT, zelt_io_read(port_.get(), buffer_, 0, 10, &done_));
    const DWORD took = ms_since(start);
    // The bytes read before the timeout are still counted and kept in the buffer.
    EXPECT_EQ(3, done_);
    EXPECT_EQ("abc", std::string(buffer_, 3));
    // The lower bound shows the read waited before giving up; the upper bound catches a read that
    // hangs.
    EXPECT_GE(took, 250u);
    EXPECT_LT(took, 5000u);
}

TEST_F(ParallelLine, DisabledReadsAreRefusedWhileWritesGoOn) {
    ASSERT_EQ(0, zelt_io_open(port_.get()));
    EXPECT_EQ(1, read_enable());

    set_read_enable(0);
    EXPECT_EQ(0, read_enable());
    // A refused read reports no bytes done.
    EXPECT_EQ(ZELT_IO_ERR_NOT_IMPLEMENTED, zelt_io_read(port_.get(), buffer_, 0, 4, &done_));
    EXPECT_EQ(0, done_);
    EXPECT_EQ(ZELT_IO_ERR_NOT_IMPLEMENTED, zelt_io_readexist(port_.get(), buffer_, 0, 4, &done_));
    // Read enable has no effect on writes.
    EXPECT_EQ(0, zelt_io_write(port_.get(), "data", 0, 4, &done_));
    EXPECT_EQ(4, done_);

    // The setting outlasts a close and open.
    ASSERT_EQ(0, zelt_io_close(port_.get()));
    ASSERT_EQ(0, zelt_io_open(port_.get()));
    EXPECT_EQ(ZELT_IO_ERR_NOT_IMPLEMENTED, zelt_io_read(port_.get(), buffer_, 0, 4, &done_));

    // Any non-zero byte enables reads again.
    set_read_enable(7);
    EXPECT_EQ(7, read_enable());
    // The read returns the bytes written while reads were disabled.
    EXPECT_EQ(0, zelt_io_read(port_.get(), buffer_, 0, 4, &done_));
    EXPECT_EQ("data", std::string(buffer_, 4));
}

TEST_F(ParallelLine, ReadexistTakesWhatTheDeviceHas) {
    ASSERT_EQ(0, zelt_io_open(port_.get()));
    ASSERT_EQ(0, zelt_io_write(port_.get(), "status", 0, 6, &done_));
    ASSERT_EQ(0, zelt_io_close(port_.get()));
    ASSERT_EQ(0, zelt_io_open(port_.get()));
    // With offset 2 and count 6, four bytes are expected here, placed at buffer_+2.
    EXPECT_EQ(0, zelt_io_readexist(port_.get(), buffer_, 2, 6, &done_));
    EXPECT_EQ(4, done_);
    EXPECT_EQ("stat", std::string(buffer_ + 2, 4));
    // This call asks for up to 64 bytes but gets only the two that remain.
    EXPECT_EQ(0, zelt_io_readexist(port_.get(), buffer_, 0, 64, &done_));
    EXPECT_EQ(2, done_);
    EXPECT_EQ("us", std::string(buffer_, 2));
}

}  // namespace
