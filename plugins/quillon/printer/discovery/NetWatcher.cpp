/*
 * Finds printers on the local network by UDP broadcast over Windows Sockets. A scan opens a
 * broadcast socket, sends one query, gathers datagrams until its time limit, turns each into a
 * NetPrinterInfo, asks for the settings of idle printers that this library is not working with,
 * and replaces the stored list under lock_. getPrinterList hands out a copy of that list. The
 * constructor starts Windows Sockets and the destructor ends them only when the start succeeded;
 * Start and Stop only set stopped_ and log.
 */
#include "plugins/quillon/printer/discovery/NetWatcher.h"

#include <ws2tcpip.h>

#include "libmvk/error/MyLambdaGuard.h"
#include "libmvk/error/ScopedLock.h"
#include "libmvk/log/LogTemplates.h"
#include "libmvk/text/HexText.h"
#include "libmvk/text/StringOperations.h"
#include "libmvk/util/ErrorText.h"
#include "plugins/quillon/printer/PrinterCommand.h"
#include "plugins/quillon/printer/PrinterRegistry.h"
#include "plugins/quillon/printer/PrinterState.h"
#include "plugins/quillon/printer/discovery/ElapsedTimer.h"
#include "plugins/quillon/printer/discovery/PrinterAddress.h"
#include "plugins/quillon/printer/discovery/PrinterSettingsQuery.h"
#include "plugins/quillon/printer/discovery/ReplyParsing.h"

namespace {

const int kPosPort = 3289;
const int kLabelPort = 6000;
// Sent verbatim by the POS scan, without a line end.
const char kPosQuery[] = "getval \"printer_message\"";
// Builds the label query and also picks out the scan's own broadcast among the replies.
const char kQueryKey[] = "printer_message";
const int kSocketBufferBytes = 8192;
// A datagram longer than this is reported as WSAEMSGSIZE and dropped by recvUDP.
const int kDatagramBytes = 2048;

// The scans close their socket on every way out, exceptions included.
class MVK_MyLambda_0closeUDP : public mylib::MVK_MyLambdaBase<void> {
public:
    // Holds the watcher by reference; each guard lives inside a scan method, so the watcher
    // outlives it.
    MVK_MyLambda_0closeUDP(NetWatcher& watcher, SOCKET socket) : watcher_(watcher), socket_(socket) {}
    void run() override { watcher_.closeUDP(socket_); }

private:
    NetWatcher& watcher_;
    SOCKET socket_;
};

bool setSocketOption(SOCKET socket, int option, const void* value, int size)
{
    // Returns true only when the option was set at socket level.
    return setsockopt(socket, SOL_SOCKET, option, static_cast<const char*>(value), size) == 0;
}

}  // namespace

NetWatcher::NetWatcher()
{
    WSADATA data{};
    // Asks for Windows Sockets version 2.2.
    const int result = WSAStartup(MAKEWORD(2, 2), &data);
    if (result != 0) {
        LogError("WSAStartup failed with error : %d", result);
        // Returns before socketsStarted_ is set, so the destructor does not call WSACleanup.
        return;
    }
    socketsStarted_ = true;
    // A started but mismatched version is only logged; socketsStarted_ stays true so the
    // successful start is still balanced by WSACleanup.
    if (LOBYTE(data.wVersion) != 2 || HIBYTE(data.wVersion) != 2) {
        LogError("could not find a usable version of winsock.dll\n");
    }
}

NetWatcher::~NetWatcher()
{
    Stop();
    if (socketsStarted_) {
        WSACleanup();
    }
}

void NetWatcher::Start()
{
    stopped_ = false;
    LogInfo("NetWatcher Start Success.");
}

void NetWatcher::Stop()
{
    // A second Stop, as from the destructor after an explicit Stop, neither changes anything nor
    // logs again.
    if (stopped_) {
        return;
    }
    stopped_ = true;
    LogInfo("NetWatcher Stop Success.");
}

SOCKET NetWatcher::createUDP(int port)
{
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) {
        LogError("createUDP Failed(%s)", mylib::GetLastErrorText());
        return INVALID_SOCKET;
    }
    // A negative port means no bind; the system then picks a local port at the first send. A
    // failed bind is only logged and the socket is still used.
    if (port >= 0) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = htons(static_cast<u_short>(port));
        if (bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            LogError("createUDP bind failed(%s)", mylib::GetLastErrorText());
        }
    }
    const BOOL broadcast = TRUE;
    // Needed before sendto may reach the broadcast address; this and each option below is only
    // logged on failure.
    if (!setSocketOption(s, SO_BROADCAST, &broadcast, sizeof broadcast)) {
        LogError("setsockopt SO_BROADCAST failed(%s)", mylib::GetLastErrorText());
    }
    if (!setSocketOption(s, SO_SNDBUF, &kSocketBufferBytes, sizeof kSocketBufferBytes)) {
        LogError("setsockopt SO_SNDBUF failed(%s)", mylib::GetLastErrorText());
    }
    if (!setSocketOption(s, SO_RCVBUF, &kSocketBufferBytes, sizeof kSocketBufferBytes)) {
        LogError("setsockopt SO_RCVBUF failed(%s)", mylib::GetLastErrorText());
    }
    // Windows Sockets reads the first 32-bit word as milliseconds: 10 ms.
    const timeval tenMs{10, 0};
    // Bounds each blocking receive and send call; recvUDP itself waits with select.
    if (!setSocketOption(s, SO_RCVTIMEO, &tenMs, sizeof tenMs)) {
        LogError("setsockopt SO_RCVTIMEO failed(%s)", mylib::GetLastErrorText());
    }
    if (!setSocketOption(s, SO_SNDTIMEO, &tenMs, sizeof tenMs)) {
        LogError("setsockopt SO_SNDTIMEO failed(%s)", mylib::GetLastErrorText());
    }
    return s;
}

void NetWatcher::closeUDP(SOCKET socket)
{
    if (socket == INVALID_SOCKET) {
        return;
    }
    // Shut down in both directions before the handle is released.
    shutdown(socket, SD_BOTH);
    closesocket(socket);
}

void NetWatcher::sendUDP(SOCKET socket, int port, const std::string& bytes)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // The limited broadcast address, so the query reaches every host on the local segment.
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    to.sin_port = htons(static_cast<u_short>(port));
    std::size_t sent = 0;
    // A send of fewer than one byte stops the loop without a log line.
    while (sent < bytes.size()) {
        const int n = sendto(socket, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0,
                             reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (n < 1) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

std::vector<std::string> NetWatcher::recvUDP(SOCKET socket, std::int16_t port, std::int64_t timeoutMs)
{
    std::vector<std::string> datagrams;
    char buffer[kDatagramBytes];
    // Auto-restart makes each elapsed() the time since the previous reading. With a 500 ms limit
    // and a datagram after 120 ms, the next pass subtracts 120 and waits at most 380.
    ElapsedTimer timer(true);
    std::int64_t remaining = timeoutMs;
    for (;;) {
        remaining -= timer.elapsed();
        if (remaining <= 0) {
            break;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socket, &readable);
        // Milliseconds split into seconds and microseconds: 1250 becomes 1 s and 250000 µs.
        timeval limit{static_cast<long>(remaining / 1000), static_cast<long>((remaining % 1000) * 1000)};
        // Windows ignores the first argument of select, so 0 is enough.
        const int ready = select(0, &readable, nullptr, nullptr, &limit);
        if (ready == SOCKET_ERROR) {
            LogError("recvUDP failed(%s)", mylib::GetLastErrorText());
            break;
        }
        if (ready == 0) {
            // A wait that ends with no datagram ends the scan early.
            break;
        }
        sockaddr_in from{};
        int fromLength = sizeof from;
        // A negative port skips the sender address; otherwise from is filled but not read.
        const int n = port < 0 ? recvfrom(socket, buffer, sizeof buffer, 0, nullptr, nullptr)
                               : recvfrom(socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from),
                                          &fromLength);
        if (n == SOCKET_ERROR && WSAGetLastError() == WSAEMSGSIZE) {
            // Longer than any answer: one such datagram must not end the
            // scan for the printers that answer after it.
            LogError("recvUDP dropped a datagram longer than %d bytes", kDatagramBytes);
            continue;
        }
        if (n == 0) {
            continue;  // an empty datagram says nothing and ends nothing
        }
        // Any other receive error ends the scan, keeping the datagrams already gathered.
        if (n < 1) {
            break;
        }
        const std::string datagram(buffer, static_cast<std::size_t>(n));
        // Each datagram goes to the log as hex, at error level.
        LogError("recvUDP data(%s)", mylib::BytesToHex(datagram, true));
        datagrams.push_back(datagram);
    }
    return datagrams;
}

std::vector<NetPrinterInfo> NetWatcher::parseReplies(const std::vector<std::string>& replies)
{
    std::vector<NetPrinterInfo> found;
    for (const std::string& reply : replies) {
        // Every reply yields one entry, whatever it holds; parseDiscoveryReply decides the fields.
        found.push_back(parseDiscoveryReply(reply));
    }
    return found;
}

void NetWatcher::readSettings(std::vector<NetPrinterInfo>& found)
{
    // One snapshot of the open printers serves the whole loop.
    const std::vector<PrinterInfo> open = printerRegistry().list();
    for (NetPrinterInfo& entry : found) {
        // A printer that does not report "ready", or that this library is working with, gets no
        // settings query.
        if (entry.status != "ready" || isPrinterInUse(entry, open)) {
            continue;
        }
        if (!isProbeableAddress(entry.ip)) {
            LogError("no settings query for the address (%s): not a unicast IPv4 address", entry.ip);
            continue;
        }
        // Fills the remaining fields of entry in place.
        getPrinterExtendInfo(entry);
    }
}

void NetWatcher::store(const std::vector<NetPrinterInfo>& found)
{
    mylib::ScopedLock hold(lock_);
    // The whole list is replaced, so a printer that did not answer this scan drops out and an
    // empty scan empties the list.
    printers_.assign(found.begin(), found.end());
}

void NetWatcher::scanPos(std::int64_t timeoutMs)
{
    // Unbound, so replies arrive at the port the system chose for the send.
    const SOCKET s = createUDP(-1);
    MVK_MyLambda_0closeUDP closeSocket(*this, s);
    mylib::MyLambdaGuard guard(&closeSocket);

    sendUDP(s, kPosPort, std::string(kPosQuery));
    std::vector<NetPrinterInfo> found = parseReplies(recvUDP(s, -1, timeoutMs));
    readSettings(found);
    store(found);
}

void NetWatcher::scanLabel(std::int64_t timeoutMs)
{
    // Bound to the label port itself, since replies are received on that port.
    const SOCKET s = createUDP(kLabelPort);
    MVK_MyLambda_0closeUDP closeSocket(*this, s);
    mylib::MyLambdaGuard guard(&closeSocket);

    // An empty result still sends a query, with an empty quoted address.
    const std::string ip = getHostIP();
    // The query is the get-value command for the key, then the host address in quotes and a CR LF.
    sendUDP(s, kLabelPort, FormatString("%s\"%s\"\r\n", buildGetValCommand(kQueryKey), ip));
    std::vector<std::string> replies;
    // Each reply is moved out of the temporary vector rather than copied.
    for (std::string& reply : recvUDP(s, kLabelPort, timeoutMs)) {
        // The socket hears the scan's own broadcast too.
        if (reply.find(kQueryKey) == std::string::npos) {
            replies.push_back(std::move(reply));
        }
    }
    std::vector<NetPrinterInfo> found = parseReplies(replies);
    readSettings(found);
    store(found);
}

void NetWatcher::scanSnmp(std::int64_t) {}

std::deque<NetPrinterInfo> NetWatcher::getPrinterList()
{
    mylib::ScopedLock hold(lock_);
    return printers_;
}

std::string NetWatcher::getHostIP()
{
    // One byte fewer than the buffer is passed, so the zeroed buffer always keeps a terminating
    // zero.
    char name[1025] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        LogError("getHoatIP failed(%s)", mylib::GetLastErrorText());
        return "";
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    // Only IPv4 addresses are requested; a failed lookup yields "".
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) {
        return "";
    }
    std::string ip;
    // The first address that converts to text wins and ends the loop.
    for (const addrinfo* a = found; a != nullptr && ip.empty(); a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addr != nullptr) {
            const auto* address = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            char text[INET_ADDRSTRLEN] = {};
            if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr) {
                ip = text;
            }
        }
    }
    // Freed once the walk ends, whether or not an address was found.
    freeaddrinfo(found);
    return ip;
}

bool NetWatcher::isPrinterInUse(const NetPrinterInfo& entry, const std::vector<PrinterInfo>& open)
{
    for (const PrinterInfo& printer : open) {
        // The open printer's desc is searched for the substrings "NET" and "USB"; one holding both
        // must pass both tests below.
        const bool net = printer.desc.find("NET") != std::string::npos;
        const bool usb = printer.desc.find("USB") != std::string::npos;
        if (!net && !usb) {
            continue;  // serial or parallel: not a printer that discovery finds
        }
        if (net) {
            const std::vector<std::string> pieces = mylib::SplitString(printer.desc, ",", true);
            // The second comma-separated piece is the address, but only when there are at least
            // three pieces: "NET,A,B" gives "A", while "NET,A" gives "" and so never matches.
            const std::string address = pieces.size() > 2 ? pieces[1] : std::string();
            if (address != entry.ip) {
                continue;
            }
        }
        if (usb && printer.sn != entry.sn) {
            continue;
        }
        // The first matching open printer decides: only PrinterWorking counts as in use, and a
        // Ready match returns false without looking further.
        return printer.state == PrinterWorking;
    }
    return false;
}
