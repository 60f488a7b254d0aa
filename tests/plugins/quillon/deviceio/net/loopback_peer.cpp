#include "loopback_peer.h"

#include <ws2tcpip.h>

#include <stdexcept>

namespace {

// Produces messages such as "bind failed: <code>", with the code from WSAGetLastError.
[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string(what) + " failed: " + std::to_string(WSAGetLastError()));
}

bool readable(SOCKET s, int wait_ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    // Splits milliseconds into seconds and microseconds: 2500 ms becomes {2, 500000}. Winsock
    // ignores select's first argument. A closed or reset connection also counts as readable, which
    // sees_end relies on.
    timeval tv{wait_ms / 1000, (wait_ms % 1000) * 1000};
    return select(0, &set, nullptr, nullptr, &tv) > 0;
}

}  // namespace

WinsockSession::WinsockSession() {
    WSADATA data;
    // Asks for Winsock 2.2. Startup and cleanup are counted per call, so a test's own session and
    // each peer's session can overlap.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) fail("WSAStartup");
}

WinsockSession::~WinsockSession() { WSACleanup(); }

PeerConnection::~PeerConnection() { close(); }

// The moved-from object is left holding INVALID_SOCKET, so only one of the two ever closes the
// socket.
PeerConnection::PeerConnection(PeerConnection&& other) noexcept : socket_(other.socket_) {
    other.socket_ = INVALID_SOCKET;
}

PeerConnection& PeerConnection::operator=(PeerConnection&& other) noexcept {
    if (this != &other) {
        close();
        socket_ = other.socket_;
        other.socket_ = INVALID_SOCKET;
    }
    return *this;
}

// send may take fewer bytes than offered, so the loop resumes at the offset reached. A result of
// zero or less throws instead of looping forever.
void PeerConnection::send_all(const std::string& bytes) const {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const int n = ::send(socket_, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (n <= 0) fail("send");
        sent += static_cast<size_t>(n);
    }
}

// Each round waits up to wait_ms again, so a steady trickle of data can run longer than wait_ms in
// total. One recv may return up to 65536 bytes, so the result can hold more than count.
std::string PeerConnection::receive(size_t count, int wait_ms) const {
    std::string got;
    std::vector<char> buffer(65536);
    while (got.size() < count && readable(socket_, wait_ms)) {
        const int n = recv(socket_, buffer.data(), static_cast<int>(buffer.size()), 0);
        if (n <= 0) break;
        got.append(buffer.data(), static_cast<size_t>(n));
    }
    return got;
}

bool PeerConnection::sees_end(int wait_ms) const {
    if (!readable(socket_, wait_ms)) return false;
    char byte;
    // recv gives 0 on an orderly close and a negative value on a reset; both count as the end. A
    // byte that did arrive is consumed and false is returned.
    return recv(socket_, &byte, 1, 0) <= 0;
}

void PeerConnection::close() {
    if (socket_ == INVALID_SOCKET) return;
    closesocket(socket_);
    socket_ = INVALID_SOCKET;
}

LoopbackPeer::LoopbackPeer(int backlog, int receive_buffer) {
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener_ == INVALID_SOCKET) fail("socket");
    if (receive_buffer > 0 &&
        setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receive_buffer),
                   sizeof receive_buffer) != 0)
        fail("SO_RCVBUF");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname reads the chosen one back.
    address.sin_port = 0;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) fail("bind");
    int size = sizeof address;
    if (getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        fail("getsockname");
    port_ = ntohs(address.sin_port);
    if (listen(listener_, backlog) != 0) fail("listen");
}

LoopbackPeer::~LoopbackPeer() { closesocket(listener_); }

std::string LoopbackPeer::uri() const {
    return "zelt:/dev/bus/NET/DEVICE?ip=127.0.0.1+port=" + std::to_string(port_);
}

PeerConnection LoopbackPeer::accept(int wait_ms) const {
    // The connection is invalid on a time-out, and also when ::accept itself fails.
    if (!readable(listener_, wait_ms)) return PeerConnection();
    return PeerConnection(::accept(listener_, nullptr, nullptr));
}

// GetTickCount wraps around, but the unsigned difference of two readings is still the elapsed
// time.
unsigned long now_ms() { return GetTickCount(); }
