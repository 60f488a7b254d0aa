/*
 * Implements the loopback printer helpers on Winsock. LoopbackPrinter and DeafPort each call
 * WSAStartup when constructed and WSACleanup when destroyed, and they throw runtime_error with the
 * Winsock error code when setup fails. serve runs a thread that waits for one connection per
 * session, wraps it in a PrinterLink and runs the session on it. The link closes the socket when
 * the session returns. Every wait goes through select with a millisecond limit.
 */
#include "loopback_printer.h"

#include <chrono>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(std::string(what) + " failed: " + std::to_string(WSAGetLastError()));
}

void start_winsock()
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        fail("WSAStartup");
}

// select waits for data or a pending accept; 1500 ms becomes {1 s, 500000 us}. A time-out and an
// error both give false.
bool readable(SOCKET s, int wait_ms)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval tv{wait_ms / 1000, (wait_ms % 1000) * 1000};
    return select(0, &set, nullptr, nullptr, &tv) > 0;
}

// A loopback address with the given port (0: any free one).
sockaddr_in loopback(unsigned short port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Port 0 lets the system choose; getsockname reads the chosen port back, converted to host order.
unsigned short bind_to_loopback(SOCKET s)
{
    sockaddr_in address = loopback(0);
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        fail("bind");
    int size = sizeof address;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        fail("getsockname");
    return ntohs(address.sin_port);
}

constexpr int kAcceptWaitMs = 5000;

} // namespace

// Setting the flag under the lock before notifying means a waiter cannot miss it; the flag is
// never cleared, so later waits succeed at once.
void Signal::raise()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        raised_ = true;
    }
    changed_.notify_all();
}

bool Signal::wait(int wait_ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(wait_ms), [this] { return raised_; });
}

bool PrinterLink::send(const std::string& bytes) const
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const int n = ::send(socket_, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::string PrinterLink::receive(size_t count, int wait_ms) const
{
    std::string got;
    std::vector<char> buffer(65536);
    // wait_ms applies afresh to each wait, so a steady trickle can take longer than wait_ms in
    // all; a recv of 0 (peer closed) or an error stops early.
    while (got.size() < count && readable(socket_, wait_ms)) {
        const size_t want = std::min(buffer.size(), count - got.size());
        const int n = recv(socket_, buffer.data(), static_cast<int>(want), 0);
        if (n <= 0)
            break;
        got.append(buffer.data(), static_cast<size_t>(n));
    }
    return got;
}

bool PrinterLink::wait_for_close(int wait_ms) const
{
    const DWORD start = GetTickCount();
    char buffer[4096];
    for (;;) {
        // The remaining time is recomputed each round, and unsigned tick subtraction stays correct
        // when the counter wraps.
        const int left = wait_ms - static_cast<int>(GetTickCount() - start);
        if (left <= 0 || !readable(socket_, left))
            return false;
        if (recv(socket_, buffer, sizeof buffer, 0) <= 0)
            return true;
    }
}

// A second call does nothing, which the destructor relies on after an explicit close.
void PrinterLink::close()
{
    if (socket_ == INVALID_SOCKET)
        return;
    closesocket(socket_);
    socket_ = INVALID_SOCKET;
}

LoopbackPrinter::LoopbackPrinter(int receive_buffer)
{
    start_winsock();
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener_ == INVALID_SOCKET)
        fail("socket");
    // Accepted sockets inherit the listener's buffer size.
    if (receive_buffer > 0
        && setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receive_buffer),
                      sizeof receive_buffer)
            != 0)
        fail("SO_RCVBUF");
    port_ = bind_to_loopback(listener_);
    if (listen(listener_, SOMAXCONN) != 0)
        fail("listen");
}

LoopbackPrinter::~LoopbackPrinter()
{
    // Joining first keeps the thread from using the listener after it is closed.
    join();
    closesocket(listener_);
    WSACleanup();
}

void LoopbackPrinter::serve(std::vector<Session> sessions)
{
    thread_ = std::thread([this, sessions = std::move(sessions)] {
        for (const Session& session : sessions) {
            if (!readable(listener_, kAcceptWaitMs))
                return;
            SOCKET s = accept(listener_, nullptr, nullptr);
            if (s == INVALID_SOCKET)
                return;
            // Written only by the thread; join reads it after the thread has ended.
            ++accepted_;
            PrinterLink link(s);
            session(link);
        }
    });
}

int LoopbackPrinter::join()
{
    if (thread_.joinable())
        thread_.join();
    return accepted_;
}

DeafPort::DeafPort()
{
    start_winsock();
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket_ == INVALID_SOCKET)
        fail("socket");
    port_ = bind_to_loopback(socket_);
}

DeafPort::~DeafPort()
{
    closesocket(socket_);
    WSACleanup();
}
