// Answers network discovery over UDP. Receipt printers hear the text
// getval "printer_message" on port 3289, label printers the getval command
// line of "printer_message" (followed by the asker's address) on port 6000;
// each answers one datagram of eight CR LF ended lines to the sender's
// address and port.
//
// Sharing a port (measured under Wine 8 on Linux, in a private network
// namespace with broadcasts routed over lo):
// - On a fixed port the responder binds the wildcard address with
//   SO_REUSEADDR, which Wine passes on to Linux; every instance then
//   receives each broadcast and answers it. A socket bound to one 127.0.0.x
//   address would not hear a broadcast.
// - Linux lets sockets share a port only when every one of them asked for
//   reuse. The library's label scan binds 6000 without it: when responders
//   already hold the port, that bind fails with WSAEADDRINUSE (the scan logs
//   it and goes on), its socket sends from a port the system picks, and the
//   answers reach it there. When the scan's socket holds 6000 first, a
//   responder cannot bind it at all and open() fails (Wine reports
//   WSAEACCES, as Windows does against an exclusive holder). So start the printers
//   before the scan; the scan's socket lives only while it scans.
// - Answers go out through a socket bound to the printer's own address, as
//   a printer would send them; under Wine such a socket is bound to the
//   interface, so on lo the source reads 127.0.0.1 whatever the instance.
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
