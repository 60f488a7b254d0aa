/*
 * Answers UDP discovery scans of one kind, pos or label. open binds the sockets, start runs serve
 * on its own thread, and serve records every datagram in the printer state. Recognised queries get
 * the configured raw replies or else the eight-line answer, and behaviour is read again for each
 * datagram.
 */
#include "DiscoveryResponder.h"

#include <vector>

#include "PrinterState.h"
#include "Sockets.h"

namespace quillon::testprinter {

namespace {

constexpr char kPosQuery[] = "getval \"printer_message\"";
constexpr char kLabelQuery[] = "\x1B\x1C\x26\x20V1 getval \"printer_message\"\r\n";
constexpr int kLargestDatagram = 65536;

// Keeps the bind error for the caller's message.
SOCKET udpSocket(const sockaddr_in& local, bool reuse, int* error) {
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) {
        *error = WSAGetLastError();
        return s;
    }
    const BOOL on = TRUE;
    // Address reuse only takes effect when set before bind; only the listener on a fixed port asks
    // for it.
    if (reuse) setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
    if (bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        *error = WSAGetLastError();
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

}  // namespace

bool DiscoveryResponder::isQuery(Kind kind, const std::string& datagram) {
    if (kind == kPos) return datagram.find(kPosQuery) != std::string::npos;
    // A label query must start the datagram, with the terminating NUL left out of the length. A
    // pos query may appear anywhere in it.
    return datagram.compare(0, sizeof kLabelQuery - 1, kLabelQuery) == 0;
}

std::string DiscoveryResponder::answerText(const PrinterState& state) {
    const DiscoveryAnswer a = state.discoveryAnswer();
    std::string text;
    // Fields are sent in the fixed order ip, status, extra, sn, mac, name, fw, dpi, each ending in
    // CR LF; an empty field still gives an empty line.
    for (const std::string* line : {&a.ip, &a.status, &a.extra, &a.sn, &a.mac, &a.name, &a.fw, &a.dpi}) {
        text += *line + "\r\n";
    }
    return text;
}

bool DiscoveryResponder::open(const std::string& address, int port, std::string* error) {
    const char* name = kind_ == kPos ? "udp-pos" : "udp-label";
    int code = 0;
    // With a port, the listener takes that port without the given address, and answers leave from
    // a second socket bound to the address on a system-chosen port. Without a port, a single
    // socket on the address does both jobs.
    if (port > 0) {
        listener_ = udpSocket(socketAddress("", port), true, &code);
        if (listener_ != INVALID_SOCKET) sender_ = udpSocket(socketAddress(address, 0), false, &code);
    } else {
        listener_ = udpSocket(socketAddress(address, 0), false, &code);
    }
    if (listener_ == INVALID_SOCKET || (port > 0 && sender_ == INVALID_SOCKET)) {
        *error = std::string(name) + ": cannot bind port " + std::to_string(port) + ": " + std::to_string(code) +
                 ((code == WSAEADDRINUSE || code == WSAEACCES) && port > 0 ? " (held by a socket without address reuse)" : "");
        stop();
        return false;
    }
    sockaddr_in local{};
    int length = sizeof local;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&local), &length);
    // Stores the port actually bound, which for port 0 is the one the system picked.
    port_ = ntohs(local.sin_port);
    return true;
}

void DiscoveryResponder::start() {
    server_ = std::thread([this] { serve(); });
}

void DiscoveryResponder::serve() {
    std::vector<char> buffer(kLargestDatagram);
    const SOCKET answering = sender_ != INVALID_SOCKET ? sender_ : listener_;
    while (!stopping_.load()) {
        // The 100 ms waits keep the stop flag checked while no datagram arrives.
        if (!waitReadable(listener_, 100)) continue;
        sockaddr_in from{};
        int length = sizeof from;
        const int n = recvfrom(listener_, buffer.data(), kLargestDatagram, 0, reinterpret_cast<sockaddr*>(&from),
                               &length);
        if (n < 0) continue;
        DatagramRecord record;
        record.responder = kind_ == kPos ? "pos" : "label";
        record.from = addressText(from);
        record.bytes.assign(buffer.data(), static_cast<size_t>(n));
        const ReplyStyle style = state_.behaviour().reply;
        record.answered = isQuery(kind_, record.bytes) && !style.silent;
        if (record.answered) {
            // A late answer, for scans whose time-out must bound the wait.
            for (int waited = 0; waited < style.delayMs && !stopping_.load(); waited += 10) Sleep(10);
            std::vector<std::string> answers = state_.rawDiscoveryReplies();
            // Configured raw replies replace the built answer, and each one is sent as its own
            // datagram.
            if (answers.empty()) answers.push_back(answerText(state_));
            for (const std::string& answer : answers) {
                sendto(answering, answer.data(), static_cast<int>(answer.size()), 0,
                       reinterpret_cast<const sockaddr*>(&from), sizeof from);
            }
        }
        state_.addDatagram(record);
    }
}

void DiscoveryResponder::stop() {
    // serve only ends once stopping_ is true, so stopping_ must be set before this join can
    // return.
    if (server_.joinable()) server_.join();
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    if (sender_ != INVALID_SOCKET) closesocket(sender_);
    listener_ = sender_ = INVALID_SOCKET;
}

}  // namespace quillon::testprinter
