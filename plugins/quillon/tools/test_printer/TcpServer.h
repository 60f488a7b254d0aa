// The printer's TCP server on a loopback address: one session per accepted
// connection.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <string>
#include <thread>

#include "SessionThreads.h"

namespace quillon::testprinter {

class PrinterState;

class TcpServer {
public:
    TcpServer(PrinterState& state, const std::atomic<bool>& stopping) : state_(state), stopping_(stopping) {}
    ~TcpServer() { stop(); }

    // Binds and listens; port 0 picks a free one. False with a reason.
    bool open(const std::string& address, int port, int receiveBuffer, std::string* error);
    int port() const { return port_; }
    void start();
    // The caller has set the stopping flag.
    void stop();

private:
    void acceptLoop();

    PrinterState& state_;
    const std::atomic<bool>& stopping_;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::thread acceptor_;
    SessionThreads sessions_;
};

}  // namespace quillon::testprinter
