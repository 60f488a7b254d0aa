/*
 * Listens for TCP connections, accepts them on one thread, and serves each on its own session
 * thread through a channel that reads with a timeout and writes until every byte is sent. stop
 * joins the accept thread first so that no new sessions start, then joins the session threads, and
 * closes the listener last.
 */
#include "TcpServer.h"

#include <ws2tcpip.h>

#include "ByteChannel.h"
#include "PrinterState.h"
#include "Session.h"
#include "Sockets.h"

namespace quillon::testprinter {

namespace {

class TcpChannel : public ByteChannel {
public:
    explicit TcpChannel(SOCKET socket) : socket_(socket) {}

    int read(char* buffer, int size, int timeoutMs) override {
        if (!waitReadable(socket_, timeoutMs)) return 0;
        const int n = recv(socket_, buffer, size, 0);
        // recv returns 0 when the peer closes and SOCKET_ERROR on failure; both become -1 and end
        // the session, while a 0 from this read means only a timeout.
        return n > 0 ? n : -1;
    }

    bool write(const std::string& bytes) override {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // send may take only part of the buffer, so the loop sends the rest.
            const int n = send(socket_, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

private:
    SOCKET socket_;
};

}  // namespace

bool TcpServer::open(const std::string& address, int port, int receiveBuffer, std::string* error) {
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener_ == INVALID_SOCKET) {
        *error = "tcp: socket failed: " + std::to_string(WSAGetLastError());
        return false;
    }
    // Accepted connections inherit the receive buffer.
    if (receiveBuffer > 0) {
        setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer),
                   sizeof receiveBuffer);
    }
    sockaddr_in local = socketAddress(address, port);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || listen(listener_, 16) != 0) {
        *error = "tcp: cannot listen on " + address + ":" + std::to_string(port) + ": " +
                 std::to_string(WSAGetLastError());
        closesocket(listener_);
        listener_ = INVALID_SOCKET;
        return false;
    }
    int length = sizeof local;
    // With port 0 the system picks the port; it is read back here so that port() reports it.
    getsockname(listener_, reinterpret_cast<sockaddr*>(&local), &length);
    port_ = ntohs(local.sin_port);
    return true;
}

void TcpServer::start() {
    acceptor_ = std::thread([this] { acceptLoop(); });
}

void TcpServer::acceptLoop() {
    while (!stopping_.load()) {
        // Polling in 100 ms steps lets the loop see the stopping flag.
        if (!waitReadable(listener_, 100)) continue;
        sockaddr_in peer{};
        int length = sizeof peer;
        const SOCKET connection = accept(listener_, reinterpret_cast<sockaddr*>(&peer), &length);
        if (connection == INVALID_SOCKET) continue;
        const std::string peerText = addressText(peer);
        sessions_.launch([this, connection, peerText] {
            TcpChannel channel(connection);
            Session(state_, channel, "tcp", peerText, stopping_).run();
            // The session does not close its channel, so the socket is closed here after run
            // returns.
            closesocket(connection);
        });
    }
}

void TcpServer::stop() {
    if (acceptor_.joinable()) acceptor_.join();
    sessions_.joinAll();
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    listener_ = INVALID_SOCKET;
}

}  // namespace quillon::testprinter
