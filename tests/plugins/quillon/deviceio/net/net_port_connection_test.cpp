// Connecting a TCP port: open and close, the connect time-out, a refused
// connect, reconnects after the printer dropped the connection, and a write
// the printer never takes.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "loopback_peer.h"
#include "../library_lock_probe.h"
#include "test_port.h"

namespace {

TEST(NetPortConnection, OpensOnceClosesAndOpensAgain) {
    LoopbackPeer peer;
    TestPort port;
    ASSERT_EQ(0, port.create(peer.uri()));
    ASSERT_EQ(0, zelt_io_open(port.get()));
    PeerConnection first = peer.accept();
    ASSERT_TRUE(first.valid());
    EXPECT_EQ(ZELT_IO_ERR_ALREADY_OPEN, zelt_io_open(port.get()));
    EXPECT_EQ(0, zelt_io_close(port.get()));
    EXPECT_TRUE(first.sees_end(2000));

    ASSERT_EQ(0, zelt_io_open(port.get()));
    PeerConnection second = peer.accept();
    ASSERT_TRUE(second.valid());
    int done = 0;
    EXPECT_EQ(0, zelt_io_write(port.get(), "again", 0, 5, &done));
    EXPECT_EQ("again", second.receive(5, 2000));
}

// Destroying an open port closes its connection and gives back its library
// reference.
TEST(NetPortConnection, DestroyClosesAnOpenPort) {
    LoopbackPeer peer;
    zelt_io_port* port = nullptr;
    ASSERT_EQ(0, zelt_io_port_creator(&port, peer.uri().c_str()));
    ASSERT_EQ(0, zelt_io_open(port));
    PeerConnection printer = peer.accept();
    ASSERT_TRUE(printer.valid());
    EXPECT_FALSE(printer.sees_end(200));  // connected, and it stays so

    EXPECT_EQ(0, zelt_io_port_destroy(port));
    EXPECT_TRUE(printer.sees_end(2000));
    EXPECT_FALSE(library_lock_is_live());
}

// A bound socket that does not listen keeps the port number taken, so the
// connect is answered with a reset: that is a refusal with its own error,
// not a time-out, and it is reported at once.
TEST(NetPortConnection, RefusedConnectReportsTheRefusal) {
    WinsockSession winsock;
    SOCKET holder = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address));
    int size = sizeof address;
    ASSERT_EQ(0, getsockname(holder, reinterpret_cast<sockaddr*>(&address), &size));

    TestPort port;
    ASSERT_EQ(0, port.create("zelt:/dev/bus/NET/DEVICE?ip=127.0.0.1+port=" +
                             std::to_string(ntohs(address.sin_port))));
    ASSERT_EQ(0, zelt_io_set_timeout(port.get(), 10, 0, 2000, 0, 2000, 3000));
    const unsigned long start = now_ms();
    EXPECT_EQ(WSAECONNREFUSED, zelt_io_open(port.get()));
    EXPECT_LT(now_ms() - start, 3000u);  // not the connect time-out
    // The port stayed closed: it may be opened again, and refuses transfers.
    EXPECT_EQ(WSAECONNREFUSED, zelt_io_open(port.get()));
    int done = -1;
    EXPECT_EQ(ZELT_IO_ERR_NOT_OPEN, zelt_io_write(port.get(), "x", 0, 1, &done));
    closesocket(holder);
}

// A listener whose accept queue is full and who never accepts: the system
// drops further connection requests without an answer, as a printer that is
// switched off or unreachable would. Fills the queue and returns the
// connections made, the last of them left unanswered; empty when the queue
// never filled.
std::vector<std::unique_ptr<PeerConnection>> fill_accept_queue(const LoopbackPeer& peer) {
    std::vector<std::unique_ptr<PeerConnection>> fillers;
    for (int i = 0; i < 64; ++i) {
        auto filler = std::make_unique<PeerConnection>(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        u_long non_blocking = 1;
        ioctlsocket(filler->get(), FIONBIO, &non_blocking);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(peer.port());
        connect(filler->get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(filler->get(), &writable);
        FD_SET(filler->get(), &failed);
        timeval wait{1, 0};
        const int ready = select(0, nullptr, &writable, &failed, &wait);
        fillers.push_back(std::move(filler));
        if (ready == 0) return fillers;  // unanswered: the queue is full
        if (!FD_ISSET(fillers.back()->get(), &writable)) break;
    }
    return {};
}

TEST(NetPortConnection, UnansweredConnectTimesOutAfterTwoAttempts) {
    LoopbackPeer peer(/*backlog=*/0);
    const auto fillers = fill_accept_queue(peer);
    ASSERT_FALSE(fillers.empty()) << "the listener's queue never filled";

    TestPort port;
    ASSERT_EQ(0, port.create(peer.uri()));
    ASSERT_EQ(0, zelt_io_set_timeout(port.get(), 10, 0, 2000, 0, 2000, 300));
    const unsigned long start = now_ms();
    EXPECT_EQ(ZELT_IO_ERR_OPEN, zelt_io_open(port.get()));
    const unsigned long elapsed = now_ms() - start;
    EXPECT_GE(elapsed, 500u);  // two attempts of 300 ms
    EXPECT_LT(elapsed, 5000u);
    int done = -1;
    EXPECT_EQ(ZELT_IO_ERR_NOT_OPEN, zelt_io_write(port.get(), "x", 0, 1, &done));
}

// The first attempt meets a full accept queue and times out; the queue is
// emptied meanwhile, so the retry with a fresh socket connects and the open
// succeeds after about one connect time-out.
TEST(NetPortConnection, ConnectSucceedsOnItsRetry) {
    LoopbackPeer peer(/*backlog=*/0);
    const auto fillers = fill_accept_queue(peer);
    ASSERT_FALSE(fillers.empty()) << "the listener's queue never filled";

    TestPort port;
    ASSERT_EQ(0, port.create(peer.uri()));
    ASSERT_EQ(0, zelt_io_set_timeout(port.get(), 10, 0, 2000, 0, 2000, 700));
    std::vector<PeerConnection> accepted;
    std::atomic<bool> opening{true};
    std::thread drain([&] {
        Sleep(250);  // well into the first attempt
        while (opening) {
            PeerConnection c = peer.accept(20);
            if (c.valid()) accepted.push_back(std::move(c));
        }
    });
    const unsigned long start = now_ms();
    const int result = zelt_io_open(port.get());
    const unsigned long elapsed = now_ms() - start;
    Sleep(200);  // the port's connection reaches the drain as well
    opening = false;
    drain.join();
    ASSERT_EQ(0, result);
    EXPECT_GE(elapsed, 650u);  // the first attempt ran out
    EXPECT_LT(elapsed, 5000u);

    int done = -1;
    ASSERT_EQ(0, zelt_io_write(port.get(), "retry", 0, 5, &done));
    bool delivered = false;
    for (const PeerConnection& c : accepted) delivered = delivered || c.receive(5, 300) == "retry";
    EXPECT_TRUE(delivered);
}

class NetPortReconnect : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, port.create(peer->uri()));
        ASSERT_EQ(0, zelt_io_open(port.get()));
        printer = peer->accept();
        ASSERT_TRUE(printer.valid());
    }

    std::unique_ptr<LoopbackPeer> peer = std::make_unique<LoopbackPeer>();
    TestPort port;
    PeerConnection printer;
};

// The printer closes the connection after a job; the next write notices,
// connects again and sends its data over the new connection.
TEST_F(NetPortReconnect, WriteReconnectsAfterThePrinterClosed) {
    int done = 0;
    ASSERT_EQ(0, zelt_io_write(port.get(), "job1", 0, 4, &done));
    EXPECT_EQ("job1", printer.receive(4, 2000));
    printer.close();
    Sleep(200);  // let the close reach the port's socket

    done = -1;
    EXPECT_EQ(0, zelt_io_write(port.get(), "job2", 0, 4, &done));
    EXPECT_EQ(4, done);
    PeerConnection again = peer->accept();
    ASSERT_TRUE(again.valid());
    EXPECT_EQ("job2", again.receive(4, 2000));
}

// When the printer is gone for good the reconnect's own error is the
// write's result.
TEST_F(NetPortReconnect, WriteReportsAFailedReconnect) {
    printer.close();
    peer.reset();  // nobody listens any more: connects are refused
    Sleep(200);
    int done = -1;
    EXPECT_EQ(WSAECONNREFUSED, zelt_io_write(port.get(), "job", 0, 3, &done));
    EXPECT_EQ(0, done);
}

// A printer that closes while a reply is read: the read ends with the bytes
// that came, and the port is connected again for what follows.
TEST_F(NetPortReconnect, ReadReconnectsWhenThePrinterClosesMidReply) {
    printer.send_all("abc");
    printer.close();
    char buffer[8] = {};
    int done = -1;
    EXPECT_EQ(0, zelt_io_read(port.get(), buffer, 0, 8, &done));
    ASSERT_EQ(3, done);
    EXPECT_EQ("abc", std::string(buffer, 3));

    PeerConnection again = peer->accept();
    ASSERT_TRUE(again.valid());
    ASSERT_EQ(0, zelt_io_write(port.get(), "next", 0, 4, &done));
    EXPECT_EQ("next", again.receive(4, 2000));
}

// A printer that stops taking data: once the socket buffers on both sides
// are full the write ends at its deadline with the bytes sent so far.
TEST(NetPortConnection, WriteThePrinterNeverTakesTimesOut) {
    LoopbackPeer peer(SOMAXCONN, /*receive_buffer=*/4096);
    TestPort port;
    ASSERT_EQ(0, port.create(peer.uri()));
    ASSERT_EQ(0, zelt_io_set_timeout(port.get(), 10, 0, 2000, 0, 500, 2000));
    ASSERT_EQ(0, zelt_io_open(port.get()));
    PeerConnection printer = peer.accept();
    ASSERT_TRUE(printer.valid());

    const std::string data(4 << 20, 'D');  // far beyond what the buffers hold
    int done = -1;
    const unsigned long start = now_ms();
    EXPECT_EQ(ZELT_IO_ERR_WRITE_TIMEOUT,
              zelt_io_write(port.get(), data.data(), 0, static_cast<int>(data.size()), &done));
    const unsigned long elapsed = now_ms() - start;
    EXPECT_GT(done, 0);
    EXPECT_LT(done, static_cast<int>(data.size()));
    EXPECT_GE(elapsed, 400u);
    EXPECT_LT(elapsed, 10000u);
    // done is exact: once the printer reads again it gets those bytes and
    // no more.
    EXPECT_EQ(static_cast<size_t>(done), printer.receive(data.size(), 1000).size());
}

// The printer resets the connection in the middle of a long write: the
// write connects again once and sends the rest over the new connection.
TEST(NetPortConnection, WriteGoesOnOverANewConnectionAfterAReset) {
    LoopbackPeer peer;
    TestPort port;
    ASSERT_EQ(0, port.create(peer.uri()));
    ASSERT_EQ(0, zelt_io_open(port.get()));
    PeerConnection first = peer.accept();
    ASSERT_TRUE(first.valid());

    std::string data(2 << 20, '\0');
    // Each 4-byte group holds its own index: no stretch of the data equals
    // another one.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i / 4) >> (8 * (i % 4)));
    std::string tail;
    std::thread printer([&] {
        first.receive(64 * 1024, 2000);
        const linger abort_on_close{1, 0};
        setsockopt(first.get(), SOL_SOCKET, SO_LINGER,
                   reinterpret_cast<const char*>(&abort_on_close), sizeof abort_on_close);
        first.close();  // sends a reset
        PeerConnection second = peer.accept();
        tail = second.receive(data.size(), 3000);
    });
    int done = -1;
    const int result =
        zelt_io_write(port.get(), data.data(), 0, static_cast<int>(data.size()), &done);
    printer.join();
    EXPECT_EQ(0, result);
    EXPECT_EQ(static_cast<int>(data.size()), done);
    // Bytes still in the first connection's buffers are lost with it; the
    // new connection carries the rest, up to the last byte.
    ASSERT_FALSE(tail.empty());
    ASSERT_LT(tail.size(), data.size());
    EXPECT_TRUE(tail == data.substr(data.size() - tail.size()));
}

}  // namespace
