// Writes and reads of a TCP port against a printer stand-in on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "loopback_peer.h"
#include "test_port.h"

namespace {

class NetPortTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, port.create(peer.uri()));
        ASSERT_EQ(0, zelt_io_open(port.get()));
        printer = peer.accept();
        ASSERT_TRUE(printer.valid());
    }

    LoopbackPeer peer;
    TestPort port;
    PeerConnection printer;
};

std::string pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Far more than one chunk and more than the socket buffers hold: the peer
// must see every byte, in order, from buffer + offset on.
TEST_F(NetPortTransfer, WriteDeliversEveryByteInOrder) {
    const std::string data = pattern(300000);
    const int offset = 5;
    std::string received;
    std::thread reader([&] { received = printer.receive(data.size() - offset, 5000); });
    int done = -1;
    const int result = zelt_io_write(port.get(), data.data(), offset,
                                     static_cast<int>(data.size()) - offset, &done);
    reader.join();
    EXPECT_EQ(0, result);
    EXPECT_EQ(static_cast<int>(data.size()) - offset, done);
    ASSERT_EQ(data.size() - offset, received.size());
    EXPECT_TRUE(received == data.substr(offset));
}

TEST_F(NetPortTransfer, ReadWaitsForALateReply) {
    std::thread replier([&] {
        Sleep(300);
        printer.send_all("REPLY-08");
    });
    char buffer[16] = {};
    int done = -1;
    const unsigned long start = now_ms();
    const int result = zelt_io_read(port.get(), buffer, 3, 8, &done);
    const unsigned long elapsed = now_ms() - start;
    replier.join();
    EXPECT_EQ(0, result);
    EXPECT_EQ(8, done);
    EXPECT_EQ("REPLY-08", std::string(buffer + 3, 8));
    EXPECT_GE(elapsed, 250u);
}

struct SilenceCase {
    int read_multiplier;
    int read_constant;
    int length;
    unsigned long at_least_ms;  // 50 ms below the configured time-out
};

void PrintTo(const SilenceCase& c, std::ostream* os) {
    *os << c.length << " bytes x " << c.read_multiplier << " + " << c.read_constant << " ms";
}

class NetPortSilentPeer : public NetPortTransfer,
                          public ::testing::WithParamInterface<SilenceCase> {};

// A printer that never answers: the read gives up after length x multiplier
// + constant milliseconds.
TEST_P(NetPortSilentPeer, ReadTimesOut) {
    const SilenceCase& c = GetParam();
    ASSERT_EQ(0, zelt_io_set_timeout(port.get(), 10, c.read_multiplier, c.read_constant, 0,
                                     2000, 2000));
    std::vector<char> buffer(static_cast<size_t>(c.length));
    int done = -1;
    const unsigned long start = now_ms();
    EXPECT_EQ(ZELT_IO_ERR_READ_TIMEOUT,
              zelt_io_read(port.get(), buffer.data(), 0, c.length, &done));
    const unsigned long elapsed = now_ms() - start;
    EXPECT_EQ(0, done);
    EXPECT_GE(elapsed, c.at_least_ms);
    EXPECT_LT(elapsed, 5000u);
}

INSTANTIATE_TEST_SUITE_P(Timeouts, NetPortSilentPeer,
                         ::testing::Values(SilenceCase{0, 2000, 8, 1950},  // the defaults
                                           SilenceCase{0, 300, 8, 250},
                                           SilenceCase{100, 0, 4, 350},
                                           SilenceCase{50, 200, 4, 350}));

struct PauseCase {
    int read_interval;
    int read_constant;
    int result;
    int done;
};

void PrintTo(const PauseCase& c, std::ostream* os) {
    *os << "interval " << c.read_interval << ", constant " << c.read_constant;
}

class NetPortPausingPeer : public NetPortTransfer,
                           public ::testing::WithParamInterface<PauseCase> {};

// A reply in two pieces 800 ms apart. After the first bytes each further
// piece must follow within the read interval, so the default 10 ms ends the
// read with the first piece, and a 3000 ms interval waits the pause out.
// Yet a piece whose wait outlasted the read time-out ends the read with a
// time-out even though it came: with a constant of 200 ms all eight bytes
// are delivered and -332 is reported. A read time-out of 0 waits without
// any limit, also between pieces.
TEST_P(NetPortPausingPeer, ReadJoinsPiecesOnlyWithinTheInterval) {
    const PauseCase& c = GetParam();
    ASSERT_EQ(0, zelt_io_set_timeout(port.get(), c.read_interval, 0, c.read_constant, 0, 2000,
                                     2000));
    printer.send_all("abc");
    std::thread replier([&] {
        Sleep(800);
        printer.send_all("defgh");
    });
    char buffer[8] = {};
    int done = -1;
    const int result = zelt_io_read(port.get(), buffer, 0, 8, &done);
    replier.join();
    EXPECT_EQ(c.result, result);
    ASSERT_EQ(c.done, done);
    EXPECT_EQ(std::string("abcdefgh", static_cast<size_t>(c.done)),
              std::string(buffer, static_cast<size_t>(done)));
}

INSTANTIATE_TEST_SUITE_P(Intervals, NetPortPausingPeer,
                         ::testing::Values(PauseCase{10, 2000, ZELT_IO_ERR_READ_TIMEOUT, 3},
                                           PauseCase{3000, 2000, 0, 8},
                                           PauseCase{3000, 200, ZELT_IO_ERR_READ_TIMEOUT, 8},
                                           PauseCase{10, 0, 0, 8}));

TEST_F(NetPortTransfer, ReadexistTakesWhatHasArrivedWithinItsRoom) {
    char buffer[10] = {};
    int done = -1;
    const unsigned long start = now_ms();
    EXPECT_EQ(0, zelt_io_readexist(port.get(), buffer, 0, 10, &done));
    EXPECT_EQ(0, done);
    EXPECT_LT(now_ms() - start, 1000u);  // nothing pending: no waiting for it

    printer.send_all("123456789");
    Sleep(300);  // let all nine bytes reach the port's socket
    // The room is length - offset: 6 bytes at buffer + 4.
    EXPECT_EQ(0, zelt_io_readexist(port.get(), buffer, 4, 10, &done));
    ASSERT_EQ(6, done);
    EXPECT_EQ("123456", std::string(buffer + 4, 6));
    EXPECT_EQ(0, zelt_io_readexist(port.get(), buffer, 0, 10, &done));
    ASSERT_EQ(3, done);
    EXPECT_EQ("789", std::string(buffer, 3));
}

// A killed port stays killed: transfers end at once, moving nothing.
TEST_F(NetPortTransfer, KilledPortMovesNoMoreBytes) {
    ASSERT_EQ(0, zelt_io_kill(port.get()));
    int done = -1;
    EXPECT_EQ(0, zelt_io_write(port.get(), "data", 0, 4, &done));
    EXPECT_EQ(0, done);
    EXPECT_EQ("", printer.receive(4, 300));

    printer.send_all("late");
    char buffer[4];
    done = -1;
    const unsigned long start = now_ms();
    EXPECT_EQ(0, zelt_io_read(port.get(), buffer, 0, 4, &done));
    EXPECT_EQ(0, done);
    EXPECT_LT(now_ms() - start, 1000u);
}

// Another thread may kill a port while it writes: the write stops before
// its next piece and reports the bytes sent, with result 0. The printer
// reads slowly and the write has no deadline, so only the kill ends it.
TEST_F(NetPortTransfer, KillEndsAWriteRunningOnAnotherThread) {
    ASSERT_EQ(0, zelt_io_set_timeout(port.get(), 10, 0, 2000, 0, 0, 2000));
    const std::string data(16 << 20, 'K');
    int result = -1;
    int done = -1;
    std::thread writer([&] {
        result = zelt_io_write(port.get(), data.data(), 0, static_cast<int>(data.size()), &done);
    });
    std::atomic<bool> writing{true};
    std::thread killer([&] {
        Sleep(300);
        zelt_io_kill(port.get());
        writer.join();
        writing = false;
    });
    size_t received = 0;
    while (writing) {
        received += printer.receive(8192, 10).size();
        Sleep(10);
    }
    killer.join();
    received += printer.receive(data.size(), 1000).size();

    EXPECT_EQ(0, result);
    EXPECT_GT(done, 0);
    EXPECT_LT(done, static_cast<int>(data.size()));
    EXPECT_EQ(static_cast<size_t>(done), received);  // done is exact
}

}  // namespace
