// A printer stand-in for the socket driver tests: a Winsock listener on
// 127.0.0.1 with an ephemeral port, and helpers for the accepted side.
// Nothing here ever leaves the loopback interface.
#pragma once

#include <winsock2.h>

#include <string>
#include <vector>

// Starts and stops Windows Sockets around a test's own socket calls.
class WinsockSession {
public:
    WinsockSession();
    ~WinsockSession();
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;
};

// A connected socket of the peer side, closed on destruction.
class PeerConnection {
public:
    explicit PeerConnection(SOCKET s = INVALID_SOCKET) : socket_(s) {}
    ~PeerConnection();
    PeerConnection(PeerConnection&& other) noexcept;
    PeerConnection& operator=(PeerConnection&& other) noexcept;

    bool valid() const { return socket_ != INVALID_SOCKET; }
    SOCKET get() const { return socket_; }
    void send_all(const std::string& bytes) const;
    // Reads until count bytes arrived, the connection closed or wait_ms
    // passed without any data.
    std::string receive(size_t count, int wait_ms) const;
    // True when the port's side ends the connection within wait_ms, with no
    // data before the end; false when it stays open or sends something.
    bool sees_end(int wait_ms) const;
    // Closes the connection (the driver sees an orderly close).
    void close();

private:
    SOCKET socket_;
};

class LoopbackPeer {
public:
    // backlog: the listen queue length; receive_buffer: SO_RCVBUF for the
    // accepted connections when above 0 (set before listening, so that
    // accepted sockets inherit it).
    explicit LoopbackPeer(int backlog = SOMAXCONN, int receive_buffer = 0);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    unsigned short port() const { return port_; }
    // "zelt:/dev/bus/NET/DEVICE?ip=127.0.0.1+port=<port>"
    std::string uri() const;
    // Waits up to wait_ms for the next connection; invalid when none came.
    PeerConnection accept(int wait_ms = 5000) const;

private:
    WinsockSession winsock_;
    SOCKET listener_;
    unsigned short port_;
};

// Milliseconds since an arbitrary start, for measuring time-outs.
unsigned long now_ms();
