// The rules in which the Bluetooth driver differs from the TCP driver, and
// the resets and retries of a connection. Wine offers no RFCOMM sockets, so
// the Bluetooth rules run over loopback TCP: a TCP port whose family takes
// the Bluetooth driver's rules (and chunk size) in place of its own.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "loopback_peer.h"
#include "plugins/quillon/deviceio/io_driver.h"
#include "plugins/quillon/deviceio/io_socket_port.h"
#include "test_port.h"

namespace {

io_socket_port& socket_port_of(const TestPort& port) {
    return *static_cast<io_socket_port*>(port.get()->driver->context);
}

enum class Rules { kTcp, kBluetooth };

void PrintTo(Rules rules, std::ostream* os) { *os << (rules == Rules::kTcp ? "TCP" : "Bluetooth"); }

// A TCP port to the peer, not yet open, following the rules of one driver.
class RulesPort {
public:
    RulesPort(const LoopbackPeer& peer, Rules rules) {
        EXPECT_EQ(0, port_.create(peer.uri()));
        family_ = *socket_port_of(port_).family;
        if (rules == Rules::kBluetooth) {
            TestPort bt;
            EXPECT_EQ(0, bt.create("zelt:/dev/bus/BT/DEVICE?address=1A2B3C4D5E6F"));
            const io_socket_family& bt_family = *socket_port_of(bt).family;
            family_.chunk_size = bt_family.chunk_size;
            family_.zero_error_is_broken = bt_family.zero_error_is_broken;
            family_.send_timeout_ends_write = bt_family.send_timeout_ends_write;
            family_.empty_send_is_reset = bt_family.empty_send_is_reset;
        }
        socket_port_of(port_).family = &family_;
    }
    zelt_io_port* get() const { return port_.get(); }
    io_socket_family& family() { return family_; }

private:
    TestPort port_;
    io_socket_family family_{};
};

int write(zelt_io_port* port, const std::string& data, int* done) {
    return zelt_io_write(port, data.data(), 0, static_cast<int>(data.size()), done);
}

struct PendingCase {
    Rules rules;
    bool reconnects;
};

void PrintTo(const PendingCase& c, std::ostream* os) { PrintTo(c.rules, os); }

class SocketPendingError : public ::testing::TestWithParam<PendingCase> {};

// Out-of-band data from the printer is what the peer check sees as a
// pending socket error whose SO_ERROR reads 0: the TCP rules count that as
// a broken connection and reconnect before writing, the Bluetooth rules do
// not and write on the same connection.
TEST_P(SocketPendingError, DecidesTheReconnectBeforeAWrite) {
    const PendingCase& c = GetParam();
    LoopbackPeer peer;
    RulesPort port(peer, c.rules);
    ASSERT_EQ(0, zelt_io_open(port.get()));
    PeerConnection first = peer.accept();
    ASSERT_TRUE(first.valid());
    ASSERT_EQ(1, send(first.get(), "!", 1, MSG_OOB));
    Sleep(200);  // let it reach the port's socket

    int done = -1;
    EXPECT_EQ(0, write(port.get(), "job", &done));
    EXPECT_EQ(3, done);
    if (c.reconnects) {
        PeerConnection second = peer.accept(2000);
        ASSERT_TRUE(second.valid());
        EXPECT_EQ("job", second.receive(3, 2000));
    } else {
        EXPECT_EQ("job", first.receive(3, 2000));
        EXPECT_FALSE(peer.accept(300).valid());
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, SocketPendingError,
                         ::testing::Values(PendingCase{Rules::kTcp, true},
                                           PendingCase{Rules::kBluetooth, false}),
                         [](const ::testing::TestParamInfo<PendingCase>& param) {
                             return param.param.rules == Rules::kTcp ? "Tcp" : "Bluetooth";
                         });

// Under the Bluetooth rules a send that finds no room for the whole write
// constant ends the write with WSAETIMEDOUT, long before the write's own
// deadline (length x 1 ms + 300 ms), with done telling the bytes sent.
TEST(SocketBluetoothRules, SendTimeoutEndsTheWrite) {
    LoopbackPeer peer(SOMAXCONN, /*receive_buffer=*/4096);
    RulesPort port(peer, Rules::kBluetooth);
    ASSERT_EQ(0, zelt_io_set_timeout(port.get(), 10, 0, 2000, 1, 300, 2000));
    ASSERT_EQ(0, zelt_io_open(port.get()));
    PeerConnection printer = peer.accept();
    ASSERT_TRUE(printer.valid());

    const std::string data(4 << 20, 'T');  // far beyond what the buffers hold
    int done = -1;
    const unsigned long start = now_ms();
    EXPECT_EQ(WSAETIMEDOUT, write(port.get(), data, &done));
    const unsigned long elapsed = now_ms() - start;
    EXPECT_GT(done, 0);
    EXPECT_LT(done, static_cast<int>(data.size()));
    EXPECT_GE(elapsed, 250u);
    EXPECT_LT(elapsed, 20000u);
    EXPECT_EQ(static_cast<size_t>(done), printer.receive(data.size(), 1000).size());
}

// A real socket sends nothing only when asked for nothing: a chunk size of 0
// makes every send empty. Under the Bluetooth rules the first empty send
// counts as a reset and connects again; the second, in the same write, ends
// it with WSAECONNRESET.
TEST(SocketBluetoothRules, EmptySendCountsAsAReset) {
    LoopbackPeer peer;
    RulesPort port(peer, Rules::kBluetooth);
    ASSERT_EQ(0, zelt_io_open(port.get()));
    PeerConnection first = peer.accept();
    ASSERT_TRUE(first.valid());
    port.family().chunk_size = 0;

    int done = -1;
    EXPECT_EQ(WSAECONNRESET, write(port.get(), "job", &done));
    EXPECT_EQ(0, done);
    EXPECT_TRUE(first.sees_end(2000));  // the reconnect dropped it
    EXPECT_TRUE(peer.accept(2000).valid());
}

// The printer resets the connection twice during one long write: the first
// reset connects again, the second ends the write with its error and the
// bytes sent so far.
TEST(SocketResets, SecondResetInOneWriteEndsIt) {
    LoopbackPeer peer;
    TestPort port;
    ASSERT_EQ(0, port.create(peer.uri()));
    ASSERT_EQ(0, zelt_io_open(port.get()));
    PeerConnection first = peer.accept();
    ASSERT_TRUE(first.valid());

    const std::string data(16 << 20, 'R');
    auto reset = [](PeerConnection& connection) {
        connection.receive(64 * 1024, 2000);
        const linger abort_on_close{1, 0};
        setsockopt(connection.get(), SOL_SOCKET, SO_LINGER,
                   reinterpret_cast<const char*>(&abort_on_close), sizeof abort_on_close);
        connection.close();  // sends a reset
    };
    bool second_came = false;
    std::thread printer([&] {
        reset(first);
        PeerConnection second = peer.accept();
        second_came = second.valid();
        if (second_came) reset(second);
    });
    int done = -1;
    const int result = write(port.get(), data, &done);
    printer.join();
    EXPECT_TRUE(second_came);
    EXPECT_EQ(WSAECONNRESET, result);
    EXPECT_GT(done, 0);
    EXPECT_LT(done, static_cast<int>(data.size()));
}

}  // namespace
