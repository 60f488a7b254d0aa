// Answers network discovery over UDP. Receipt printers hear the text
// getval "printer_message" on port 3289, label printers the getval command
// line of "printer_message" (followed by the asker's address) on port 6000;
// each answers one datagram of eight CR LF ended lines to the sender's
// address and port, sent from the printer's own address.
//
// Sharing a port: on a fixed port the responder binds every local address
// with SO_REUSEADDR, which Wine passes on to Linux, so several instances in
// one network namespace all receive each broadcast. Linux lets a socket bind
// a port that others hold only when every one of them asked for reuse: the
// library's label scan, which binds port 6000 without it, then fails to
// bind (it logs that and goes on), sends from a port the system picks, and
// the answers reach it there. Started after such a socket, a responder
// cannot bind port 6000 at all (open() fails). Broadcasts reach only
// sockets bound to the wildcard (or the broadcast) address, so a responder
// cannot hold the port on its own 127.0.0.x address instead.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <string>
#include <thread>

namespace quillon::testprinter {

class PrinterState;

class DiscoveryResponder {
public:
    enum Kind { kPos, kLabel };

    DiscoveryResponder(Kind kind, PrinterState& state, const std::atomic<bool>& stopping)
        : kind_(kind), state_(state), stopping_(stopping) {}
    ~DiscoveryResponder() { stop(); }

    // port 0: bind the printer's address on a free port (unicast only).
    bool open(const std::string& address, int port, std::string* error);
    int port() const { return port_; }
    void start();
    // The caller has set the stopping flag.
    void stop();

    // Whether a datagram is the query this kind of printer answers.
    static bool isQuery(Kind kind, const std::string& datagram);
    // The eight lines of the answer.
    static std::string answerText(const PrinterState& state);

private:
    void serve();

    const Kind kind_;
    PrinterState& state_;
    const std::atomic<bool>& stopping_;
    SOCKET listener_ = INVALID_SOCKET;
    // Sends the answers: bound to the printer's own address.
    SOCKET sender_ = INVALID_SOCKET;
    int port_ = 0;
    std::thread server_;
};

}  // namespace quillon::testprinter
