// A network printer stand-in for the DLL's TCP port: a Winsock listener on
// 127.0.0.1 with an ephemeral port and a thread of its own that accepts the
// port's connections and plays one scripted session on each. It shares
// nothing with the library but the wire. Nothing here leaves loopback.
#pragma once

#include <winsock2.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A one-shot flag one thread raises and another waits for, with a limit.
class Signal {
public:
    void raise();
    // True when raised within wait_ms.
    bool wait(int wait_ms);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

// The printer's end of one accepted connection.
class PrinterLink {
public:
    explicit PrinterLink(SOCKET s) : socket_(s) {}
    ~PrinterLink() { close(); }
    PrinterLink(const PrinterLink&) = delete;
    PrinterLink& operator=(const PrinterLink&) = delete;

    // False when the connection broke.
    bool send(const std::string& bytes) const;
    // Bytes until count arrived, the port closed, or wait_ms passed with
    // nothing new.
    std::string receive(size_t count, int wait_ms) const;
    // Waits up to wait_ms for the port to close its end, discarding any
    // data; true when it did.
    bool wait_for_close(int wait_ms) const;
    // An orderly close, as a printer ending a job.
    void close();

private:
    SOCKET socket_;
};

class LoopbackPrinter {
public:
    using Session = std::function<void(PrinterLink&)>;

    // receive_buffer: SO_RCVBUF of accepted connections when above 0, so
    // that a printer that stops reading soon holds the port's writes up.
    explicit LoopbackPrinter(int receive_buffer = 0);
    // Waits for the sessions to end.
    ~LoopbackPrinter();
    LoopbackPrinter(const LoopbackPrinter&) = delete;
    LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

    unsigned short port() const { return port_; }

    // Starts the printer's thread: the n-th connection that arrives is
    // served by sessions[n]. The thread ends after the last session, or
    // when a connection does not come within 5 s.
    void serve(std::vector<Session> sessions);
    // Waits until the printer's thread has ended; returns the number of
    // connections it accepted.
    int join();

private:
    SOCKET listener_;
    unsigned short port_ = 0;
    std::thread thread_;
    int accepted_ = 0;
};

// Bound to an ephemeral loopback port without listening: a TCP port number
// that nobody answers on and nobody else can take meanwhile.
class DeafPort {
public:
    DeafPort();
    ~DeafPort();
    DeafPort(const DeafPort&) = delete;
    DeafPort& operator=(const DeafPort&) = delete;

    unsigned short port() const { return port_; }

private:
    SOCKET socket_;
    unsigned short port_ = 0;
};
