// The library's side of a connection, as plainly as the tests need it: a
// TCP client on loopback, a client end of a named pipe, and a UDP asker.
#pragma once

#include <winsock2.h>

#include <string>
#include <vector>

class WinsockUser {
public:
    WinsockUser() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockUser() { WSACleanup(); }
};

class TcpClient : WinsockUser {
public:
    explicit TcpClient(int port, const char* address = "127.0.0.1");
    ~TcpClient();
    bool connected() const { return connected_; }
    void send(const std::string& bytes);
    // What arrives within timeoutMs of the call (at most one recv).
    std::string receiveSome(int timeoutMs);
    // Gathers until `count` bytes came or the time ran out.
    std::string receive(size_t count, int timeoutMs);
    // True when the printer closed the connection within timeoutMs.
    bool closedByPeer(int timeoutMs);

private:
    SOCKET socket_ = INVALID_SOCKET;
    bool connected_ = false;
};

// Sends one datagram to 127.0.0.1:port and gathers the datagrams that come
// back within timeoutMs.
std::vector<std::string> askOverUdp(int port, const std::string& datagram, int timeoutMs);
