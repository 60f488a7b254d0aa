// The stream core against a real peer: a named pipe whose server end the test
// plays as the device.
#include "plugins/quillon/deviceio/dev_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "pipe_peer.h"

namespace {

DWORD ms_since(DWORD start) {
    return GetTickCount() - start;
}

std::string pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>('A' + (i * 7 + i / 251) % 26);
    return s;
}

void configure(dev_stream* s, dev_stream_kind kind, const std::string& path, bool overlapped) {
    dev_stream_init(s, kind);
    s->overlapped = overlapped ? 1 : 0;
    std::snprintf(s->path, sizeof s->path, "%s", path.c_str());
    std::snprintf(s->uri, sizeof s->uri, "zelt:/dev/bus/COM/PIPE");
    s->configured = 1;
}

class StreamOnPipe : public ::testing::Test {
protected:
    // A library reference makes the kill flag's lock real.
    void SetUp() override { ASSERT_EQ(1, zelt_init()); }
    void TearDown() override {
        dev_stream_close(&stream_);
        zelt_deinit();
    }

    // Opens the client end of peer as an overlapped stream of that kind.
    void open_on(PipePeer& peer, dev_stream_kind kind = DEV_STREAM_SERIAL) {
        ASSERT_TRUE(peer.ok());
        configure(&stream_, kind, peer.path(), true);
        ASSERT_EQ(0, dev_stream_open(&stream_));
    }

    void set_timeouts(int interval, int read_multiplier, int read_constant, int write_multiplier = 10,
                      int write_constant = 2000) {
        dev_stream_set_timeout(&stream_, interval, read_multiplier, read_constant, write_multiplier,
                               write_constant, 2000);
    }

    dev_stream stream_{};
    char buffer_[1024] = {};
    int done_ = -1;
};

TEST(StreamCore, InitGivesTheDefaultTimeoutsAndChunkSize) {
    dev_stream s;
    std::memset(&s, 0x5A, sizeof s);
    dev_stream_init(&s, DEV_STREAM_USB);
    zelt_io_timeouts t{};
    EXPECT_EQ(0, dev_stream_get_timeout(&s, &t));
    EXPECT_EQ(10, t.read_interval);
    EXPECT_EQ(5, t.read_multiplier);
    EXPECT_EQ(2000, t.read_constant);
    EXPECT_EQ(10, t.write_multiplier);
    EXPECT_EQ(2000, t.write_constant);
    EXPECT_EQ(2000, t.connect);
    EXPECT_EQ(4096, s.chunk_size);
    EXPECT_EQ(nullptr, s.handle);
    EXPECT_EQ(DEV_STREAM_USB, s.kind);
    EXPECT_EQ(0, s.overlapped);
    EXPECT_EQ(0, s.configured);
    EXPECT_EQ(0, s.open);
    EXPECT_EQ(0, s.kill);
    EXPECT_STREQ("", s.uri);
    EXPECT_STREQ("", s.path);

    EXPECT_EQ(0, dev_stream_set_timeout(&s, 1, 2, 3, 4, 5, 6));
    EXPECT_EQ(0, dev_stream_get_timeout(&s, &t));
    EXPECT_EQ(1, t.read_interval);
    EXPECT_EQ(3, t.read_constant);
    EXPECT_EQ(6, t.connect);
}

// Every operation on the device checks the stream before touching it.
TEST(StreamCore, OperationsCheckTheStreamFirst) {
    struct Case {
        const char* name;
        int (*call)(dev_stream*);
    };
    static char data[16];
    static int done;
    const Case ops[] = {
        {"read", [](dev_stream* s) { return dev_stream_read(s, data, 0, 4, &done); }},
        {"readexist", [](dev_stream* s) { return dev_stream_readexist(s, data, 0, 4, &done); }},
        {"write", [](dev_stream* s) { return dev_stream_write(s, data, 0, 4, &done); }},
        {"flush", [](dev_stream* s) { return dev_stream_flush(s); }},
        {"kill", [](dev_stream* s) { return dev_stream_kill(s); }},
    };
    for (const Case& op : ops) {
        SCOPED_TRACE(op.name);
        EXPECT_EQ(ZELT_IO_ERR_INVALID_HANDLE, op.call(nullptr));

        dev_stream s;
        dev_stream_init(&s, DEV_STREAM_SERIAL);
        EXPECT_EQ(ZELT_IO_ERR_INVALID_SETTING, op.call(&s));
        s.configured = 1;
        EXPECT_EQ(ZELT_IO_ERR_NOT_OPEN, op.call(&s));
        EXPECT_EQ(0, s.kill);
    }
}

TEST(StreamCore, GetUriGivesTheCanonicalTextOnlyWhenConfigured) {
    dev_stream s;
    dev_stream_init(&s, DEV_STREAM_SERIAL);
    std::snprintf(s.uri, sizeof s.uri, "zelt:/dev/bus/COM/COM3?baudrate=9600");
    char out[300];
    int length = -1;

    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(0, dev_stream_get_uri(&s, out, sizeof out, &length));
    EXPECT_EQ(0, length);
    EXPECT_EQ(std::string(sizeof out, '\0'), std::string(out, sizeof out));

    s.configured = 1;
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(0, dev_stream_get_uri(&s, out, sizeof out, &length));
    EXPECT_STREQ("zelt:/dev/bus/COM/COM3?baudrate=9600", out);
    EXPECT_EQ(36, length);
    EXPECT_EQ('\0', out[sizeof out - 1]);

    // A buffer one byte short of the terminator is left zeroed, not overrun.
    char small[40];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(ZELT_IO_ERR_BUFFER, dev_stream_get_uri(&s, small, 36, &length));
    EXPECT_EQ(0, length);
    EXPECT_EQ(std::string(36, '\0') + "xxxx", std::string(small, sizeof small));
    EXPECT_EQ(0, dev_stream_get_uri(&s, small, 37, &length));
    EXPECT_STREQ("zelt:/dev/bus/COM/COM3?baudrate=9600", small);
}

TEST_F(StreamOnPipe, OpenNeedsAConfiguredStreamAndPassesSystemErrorsThrough) {
    dev_stream_init(&stream_, DEV_STREAM_SERIAL);
    EXPECT_EQ(ZELT_IO_ERR_INVALID_SETTING, dev_stream_open(&stream_));

    configure(&stream_, DEV_STREAM_SERIAL, "\\\\.\\pipe\\quillon-stream-nobody-" + std::to_string(GetCurrentProcessId()), true);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, dev_stream_open(&stream_));
    EXPECT_EQ(0, stream_.open);
    EXPECT_EQ(nullptr, stream_.handle);
}

// The device takes one client: a second open fails and the first stays usable.
TEST_F(StreamOnPipe, SecondOpenOfAnExclusiveDeviceKeepsTheFirstHandle) {
    PipePeer peer;
    open_on(peer);
    const HANDLE first = stream_.handle;
    EXPECT_EQ(ERROR_PIPE_BUSY, dev_stream_open(&stream_));
    EXPECT_EQ(first, stream_.handle);

    peer.start_reading();
    EXPECT_EQ(0, dev_stream_write(&stream_, "still here", 0, 10, &done_));
    EXPECT_EQ(10, done_);
    dev_stream_close(&stream_);
    EXPECT_EQ(nullptr, stream_.handle);
    EXPECT_EQ(0, stream_.open);
    std::string all;
    for (const std::string& piece : peer.wait_reads()) all += piece;
    EXPECT_EQ("still here", all);
}

TEST_F(StreamOnPipe, ReadDeliversTheWholeLengthAtTheOffset) {
    PipePeer peer;
    open_on(peer);
    std::memset(buffer_, '.', 20);
    peer.send("0123456789");
    EXPECT_EQ(0, dev_stream_read(&stream_, buffer_, 4, 10, &done_));
    EXPECT_EQ(10, done_);
    EXPECT_EQ("....0123456789......", std::string(buffer_, 20));
}

TEST_F(StreamOnPipe, ReadCollectsPiecesThatFollowWithinTheInterval) {
    PipePeer peer;
    open_on(peer);
    set_timeouts(4000, 0, 10000);
    peer.send("abc");
    peer.send_later(100, "defghij");
    EXPECT_EQ(0, dev_stream_read(&stream_, buffer_, 0, 10, &done_));
    EXPECT_EQ(10, done_);
    EXPECT_EQ("abcdefghij", std::string(buffer_, 10));
}

TEST_F(StreamOnPipe, ReadTimesOutWhenNothingComes) {
    PipePeer peer;
    open_on(peer);
    set_timeouts(10, 0, 200);
    const DWORD start = GetTickCount();
    EXPECT_EQ(ZELT_IO_ERR_READ_TIMEOUT, dev_stream_read(&stream_, buffer_, 0, 10, &done_));
    const DWORD took = ms_since(start);
    EXPECT_EQ(0, done_);
    EXPECT_GE(took, 150u);
    EXPECT_LT(took, 5000u);
}

// The time-out grows with the length: 100 bytes at 5 ms each plus 100 ms.
TEST_F(StreamOnPipe, ReadTimeoutCountsThePerByteMultiplier) {
    PipePeer peer;
    open_on(peer);
    set_timeouts(10, 5, 100);
    const DWORD start = GetTickCount();
    EXPECT_EQ(ZELT_IO_ERR_READ_TIMEOUT, dev_stream_read(&stream_, buffer_, 0, 100, &done_));
    const DWORD took = ms_since(start);
    EXPECT_GE(took, 450u);
    EXPECT_LT(took, 5000u);
}

TEST_F(StreamOnPipe, ReadWithZeroTimeoutsFailsAtOnce) {
    PipePeer peer;
    open_on(peer);
    set_timeouts(0, 0, 0);
    const DWORD start = GetTickCount();
    EXPECT_EQ(ZELT_IO_ERR_READ_TIMEOUT, dev_stream_read(&stream_, buffer_, 0, 10, &done_));
    EXPECT_LT(ms_since(start), 1500u);
    EXPECT_EQ(0, done_);
}

// Once data flows a pause longer than the interval ends the read, long
// before the total time-out.
TEST_F(StreamOnPipe, PauseLongerThanTheIntervalEndsTheReadWithThePartialCount) {
    PipePeer peer;
    open_on(peer);
    set_timeouts(10, 0, 30000);
    peer.send("abc");
    const DWORD start = GetTickCount();
    EXPECT_EQ(ZELT_IO_ERR_READ_TIMEOUT, dev_stream_read(&stream_, buffer_, 0, 10, &done_));
    EXPECT_LT(ms_since(start), 15000u);
    EXPECT_EQ(3, done_);
    EXPECT_EQ("abc", std::string(buffer_, 3));
}

// A device that went away is reported with the system's error, not a time-out.
TEST_F(StreamOnPipe, ReadPassesTheSystemErrorThrough) {
    PipePeer peer;
    open_on(peer);
    set_timeouts(10, 0, 20000);
    peer.close();
    const DWORD start = GetTickCount();
    const int rc = dev_stream_read(&stream_, buffer_, 0, 10, &done_);
    EXPECT_GT(rc, 0);
    EXPECT_LT(ms_since(start), 10000u);
    EXPECT_EQ(0, done_);
}

// Each attempt that brings a piece counts: a read that has made five
// attempts gives up with what it has, however long its time-outs are.
TEST_F(StreamOnPipe, ReadGivesUpAfterFiveAttempts) {
    PipePeer peer;
    open_on(peer);
    set_timeouts(10000, 0, 30000);
    // One byte now and one every 600 ms: each attempt takes a single byte.
    peer.send("a");
    const char* later[] = {"b", "c", "d", "e", "f"};
    for (DWORD i = 0; i < 5; ++i) peer.send_later(600 * (i + 1), later[i]);
    const DWORD start = GetTickCount();
    EXPECT_EQ(ZELT_IO_ERR_READ_TIMEOUT, dev_stream_read(&stream_, buffer_, 0, 10, &done_));
    const DWORD took = ms_since(start);
    EXPECT_EQ(5, done_);
    EXPECT_EQ("abcde", std::string(buffer_, 5));
    EXPECT_LT(took, 10000u);
}

// A read or readexist of nothing leaves what the device sent for the next
// one, also on USB, where small reads go through a larger request.
TEST_F(StreamOnPipe, EmptyRequestsTakeNothingFromTheDevice) {
    PipePeer peer;
    open_on(peer, DEV_STREAM_USB);
    peer.send("ABC");
    Sleep(100);
    EXPECT_EQ(0, dev_stream_read(&stream_, buffer_, 0, 0, &done_));
    EXPECT_EQ(0, done_);
    EXPECT_EQ(0, dev_stream_readexist(&stream_, buffer_, 5, 5, &done_));
    EXPECT_EQ(0, done_);
    EXPECT_EQ(0, dev_stream_read(&stream_, buffer_, 0, 3, &done_));
    EXPECT_EQ(3, done_);
    EXPECT_EQ("ABC", std::string(buffer_, 3));
}

TEST_F(StreamOnPipe, UsbReadOfFewBytesKeepsTheEndOfALongerReply) {
    PipePeer peer;
    open_on(peer, DEV_STREAM_USB);
    peer.send("ABCDEFGHIJKL");
    EXPECT_EQ(0, dev_stream_read(&stream_, buffer_, 2, 8, &done_));
    EXPECT_EQ(8, done_);
    EXPECT_EQ("EFGHIJKL", std::string(buffer_ + 2, 8));
}

// Other streams ask for the length only: the rest stays for the next read.
TEST_F(StreamOnPipe, SerialReadLeavesTheRestOfALongerReply) {
    PipePeer peer;
    open_on(peer, DEV_STREAM_SERIAL);
    peer.send("ABCDEFGHIJKL");
    EXPECT_EQ(0, dev_stream_read(&stream_, buffer_, 0, 8, &done_));
    EXPECT_EQ("ABCDEFGH", std::string(buffer_, 8));
    EXPECT_EQ(0, dev_stream_readexist(&stream_, buffer_, 0, 64, &done_));
    EXPECT_EQ(4, done_);
    EXPECT_EQ("IJKL", std::string(buffer_, 4));
}

TEST_F(StreamOnPipe, ReadexistFillsLengthMinusOffsetAtTheOffset) {
    PipePeer peer;
    open_on(peer);
    peer.send("ABCDEFGHIJKLMNOPQRST");
    std::memset(buffer_, '.', 16);
    EXPECT_EQ(0, dev_stream_readexist(&stream_, buffer_, 5, 12, &done_));
    EXPECT_EQ(7, done_);
    EXPECT_EQ(".....ABCDEFG....", std::string(buffer_, 16));
}

TEST_F(StreamOnPipe, UsbReadexistIntoASmallRoomKeepsTheEnd) {
    PipePeer peer;
    open_on(peer, DEV_STREAM_USB);
    peer.send("ABCDEFGHIJKLMNOPQRST");
    std::memset(buffer_, '.', 14);
    EXPECT_EQ(0, dev_stream_readexist(&stream_, buffer_, 2, 12, &done_));
    EXPECT_EQ(10, done_);
    EXPECT_EQ("..KLMNOPQRST..", std::string(buffer_, 14));
}

TEST_F(StreamOnPipe, ReadexistWithNothingPendingReturnsNothingAfterAShortWait) {
    PipePeer peer;
    open_on(peer);
    const DWORD start = GetTickCount();
    EXPECT_EQ(0, dev_stream_readexist(&stream_, buffer_, 0, 64, &done_));
    const DWORD took = ms_since(start);
    EXPECT_EQ(0, done_);
    EXPECT_GE(took, 70u);
    EXPECT_LT(took, 5000u);
}

TEST_F(StreamOnPipe, NegativeSizesAreRefused) {
    PipePeer peer;
    open_on(peer);
    EXPECT_EQ(ZELT_IO_ERR_PARAM, dev_stream_read(&stream_, buffer_, 0, -1, &done_));
    EXPECT_EQ(ZELT_IO_ERR_PARAM, dev_stream_read(&stream_, buffer_, -4, 4, &done_));
    EXPECT_EQ(ZELT_IO_ERR_PARAM, dev_stream_readexist(&stream_, buffer_, 8, 4, &done_));
    EXPECT_EQ(ZELT_IO_ERR_PARAM, dev_stream_write(&stream_, buffer_, 0, -1, &done_));
    EXPECT_EQ(0, done_);
}

TEST_F(StreamOnPipe, WriteGoesOutInChunksOf4096Bytes) {
    PipePeer peer(PipePeer::kMessages);
    open_on(peer);
    peer.start_reading();
    const std::string data = pattern(20000);
    EXPECT_EQ(0, dev_stream_write(&stream_, ("xyz" + data).data(), 3, 20000, &done_));
    EXPECT_EQ(20000, done_);
    dev_stream_close(&stream_);

    const std::vector<std::string> reads = peer.wait_reads();
    std::vector<size_t> sizes;
    std::string all;
    for (const std::string& r : reads) {
        sizes.push_back(r.size());
        all += r;
    }
    EXPECT_EQ((std::vector<size_t>{4096, 4096, 4096, 4096, 3616}), sizes);
    EXPECT_TRUE(all == data);
}

TEST_F(StreamOnPipe, WriteTimesOutWhenThePeerDoesNotRead) {
    PipePeer peer(PipePeer::kBytes, 1024);
    open_on(peer);
    set_timeouts(10, 5, 2000, 0, 300);
    const std::string data = pattern(20000);
    const DWORD start = GetTickCount();
    EXPECT_EQ(ZELT_IO_ERR_WRITE_TIMEOUT, dev_stream_write(&stream_, data.data(), 0, 20000, &done_));
    const DWORD took = ms_since(start);
    EXPECT_LT(done_, 20000);
    EXPECT_GE(took, 250u);
    EXPECT_LT(took, 5000u);
}

// A chunk the device takes only part of before the deadline: the request
// is cancelled, and done counts exactly the bytes the device got, not the
// chunk and not nothing.
TEST_F(StreamOnPipe, WriteTimedOutPartWayCountsTheBytesTheDeviceGot) {
    PipePeer peer(PipePeer::kBytes, 1024);
    open_on(peer);
    set_timeouts(10, 5, 2000, 0, 300);
    const std::string data = pattern(3 * 4096);
    EXPECT_EQ(ZELT_IO_ERR_WRITE_TIMEOUT,
              dev_stream_write(&stream_, data.data(), 0, static_cast<int>(data.size()), &done_));
    EXPECT_LT(done_, 4096);  // the first chunk did not complete
    dev_stream_close(&stream_);
    peer.start_reading();
    std::string got;
    for (const std::string& piece : peer.wait_reads()) got += piece;
    EXPECT_EQ(static_cast<size_t>(done_), got.size());
    EXPECT_TRUE(got == data.substr(0, got.size()));
}

// A read cancelled at its time-out leaves the device's later bytes for the
// next read: the cancelled request does not swallow them, and what it had
// already taken is counted.
TEST_F(StreamOnPipe, CancelledReadKeepsTheBytesForTheNextRead) {
    PipePeer peer;
    open_on(peer);
    set_timeouts(10, 0, 200);
    EXPECT_EQ(ZELT_IO_ERR_READ_TIMEOUT, dev_stream_read(&stream_, buffer_, 0, 4, &done_));
    EXPECT_EQ(0, done_);
    EXPECT_EQ(0, dev_stream_readexist(&stream_, buffer_, 0, 4, &done_));  // cancelled after 100 ms
    EXPECT_EQ(0, done_);
    peer.send("late");
    set_timeouts(10, 0, 2000);
    EXPECT_EQ(0, dev_stream_read(&stream_, buffer_, 0, 4, &done_));
    EXPECT_EQ(4, done_);
    EXPECT_EQ("late", std::string(buffer_, 4));

    // Part of a reply, then silence: the cancelled attempt's bytes count.
    set_timeouts(10, 0, 300);
    peer.send("ab");
    EXPECT_EQ(ZELT_IO_ERR_READ_TIMEOUT, dev_stream_read(&stream_, buffer_, 0, 4, &done_));
    EXPECT_EQ(2, done_);
    EXPECT_EQ("ab", std::string(buffer_, 2));
}

// kill from another thread: the read gives up at its next attempt instead of
// waiting for the rest, and reports success with what it has.
TEST_F(StreamOnPipe, KillEndsARunningRead) {
    PipePeer peer;
    open_on(peer);
    set_timeouts(10000, 0, 30000);
    int rc = -1;
    DWORD took = 0;
    std::thread reader([&] {
        const DWORD start = GetTickCount();
        rc = dev_stream_read(&stream_, buffer_, 0, 10, &done_);
        took = ms_since(start);
    });
    Sleep(1500);  // the other thread is blocked by now
    EXPECT_EQ(0, dev_stream_kill(&stream_));
    peer.send("abcd");
    reader.join();
    EXPECT_EQ(0, rc);
    EXPECT_EQ(4, done_);
    // Without the kill the read would wait the interval for the rest.
    EXPECT_LT(took, 9000u);
    EXPECT_EQ("abcd", std::string(buffer_, 4));
}

// A write blocked on a peer that does not read ends after the chunk in
// flight once it is killed.
TEST_F(StreamOnPipe, KillEndsAWriteAfterTheChunkInFlight) {
    PipePeer peer(PipePeer::kMessages, 1024);
    open_on(peer);
    set_timeouts(10, 5, 2000, 0, 30000);
    const std::string data = pattern(3 * 4096);
    int rc = -1;
    DWORD took = 0;
    std::thread writer([&] {
        const DWORD start = GetTickCount();
        rc = dev_stream_write(&stream_, data.data(), 0, static_cast<int>(data.size()), &done_);
        took = ms_since(start);
    });
    Sleep(1500);  // the other thread is blocked by now
    EXPECT_EQ(0, dev_stream_kill(&stream_));
    peer.start_reading();
    writer.join();
    EXPECT_EQ(0, rc);
    EXPECT_EQ(4096, done_);
    EXPECT_LT(took, 20000u);
}

TEST_F(StreamOnPipe, KilledStreamMovesNothing) {
    PipePeer peer;
    open_on(peer);
    peer.send("waiting");
    EXPECT_EQ(0, dev_stream_kill(&stream_));
    EXPECT_EQ(1, stream_.kill);
    const DWORD start = GetTickCount();
    EXPECT_EQ(0, dev_stream_read(&stream_, buffer_, 0, 7, &done_));
    EXPECT_EQ(0, done_);
    EXPECT_EQ(0, dev_stream_write(&stream_, "data", 0, 4, &done_));
    EXPECT_EQ(0, done_);
    EXPECT_LT(ms_since(start), 5000u);

    // Close and open again: the kill stays.
    dev_stream_close(&stream_);
    EXPECT_EQ(1, stream_.kill);
}

// Parallel streams use plain blocking calls, one byte at a time for reads.
class PlainStream : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        path_ = std::string(dir) + "quillon-plain-" + std::to_string(GetCurrentProcessId()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    void TearDown() override {
        dev_stream_close(&stream_);
        DeleteFileA(path_.c_str());
    }
    void open_file(const std::string& content) {
        std::ofstream(path_, std::ios::binary) << content;
        configure(&stream_, DEV_STREAM_PARALLEL, path_, false);
        ASSERT_EQ(0, dev_stream_open(&stream_));
    }
    std::string file_content() {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string path_;
    dev_stream stream_{};
    char buffer_[64] = {};
    int done_ = -1;
};

TEST_F(PlainStream, ReadTakesWhatThereIsAndTimesOutOnTheRest) {
    open_file("0123456789");
    dev_stream_set_timeout(&stream_, 10, 5, 300, 10, 2000, 2000);
    EXPECT_EQ(0, dev_stream_read(&stream_, buffer_, 0, 6, &done_));
    EXPECT_EQ(6, done_);
    EXPECT_EQ("012345", std::string(buffer_, 6));

    const DWORD start = GetTickCount();
    EXPECT_EQ(ZELT_IO_ERR_READ_TIMEOUT, dev_stream_read(&stream_, buffer_, 10, 10, &done_));
    const DWORD took = ms_since(start);
    EXPECT_EQ(4, done_);
    EXPECT_EQ("6789", std::string(buffer_ + 10, 4));
    EXPECT_GE(took, 250u);
    EXPECT_LT(took, 5000u);
}

TEST_F(PlainStream, ReadexistStopsWhenTheFirstReadBringsNothing) {
    open_file("abcde");
    EXPECT_EQ(0, dev_stream_readexist(&stream_, buffer_, 0, 3, &done_));
    EXPECT_EQ(3, done_);
    EXPECT_EQ(0, dev_stream_readexist(&stream_, buffer_, 0, 10, &done_));
    EXPECT_EQ(2, done_);
    EXPECT_EQ("de", std::string(buffer_, 2));
    EXPECT_EQ(0, dev_stream_readexist(&stream_, buffer_, 0, 10, &done_));
    EXPECT_EQ(0, done_);
}

TEST_F(PlainStream, WriteGoesOutWhole) {
    open_file("");
    const std::string data = pattern(20000);
    EXPECT_EQ(0, dev_stream_write(&stream_, data.data(), 0, 20000, &done_));
    EXPECT_EQ(20000, done_);
    dev_stream_close(&stream_);
    EXPECT_TRUE(file_content() == data);
}

}  // namespace
