// Compares a TCP port of Brevlin.dll with a raw Winsock loop over loopback,
// in one run: writes of 4 KB, 64 KB and 1 MB to a peer that takes everything
// (a sink), and a request/reply exchange with a peer that answers each
// request (an echo). The raw side uses the socket settings of the port's
// driver (overlapped-capable stream socket, TCP_NODELAY, 8 KB socket
// buffers, 2000 ms send and receive time-outs) so that the ratio shows what
// the driver's own work costs. Raw and port take turns in short rounds and
// each side's best round counts, which keeps a busy machine's noise out of
// the ratios.
//
// Prints one line per case: the raw and port times, throughput and the ratio
// port/raw (1.0 = as fast as raw). Exit code 0 unless something failed.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "zelt_io.h"

namespace {

constexpr int kChunk = 8192;  // the TCP driver's socket buffer size
constexpr int kTimeoutMs = 2000;
constexpr int kRequestSize = 16;
constexpr int kReplySize = 64;
constexpr int kRounds = 12;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s failed: %d\n", what, WSAGetLastError());
    std::exit(2);
}

// A peer on 127.0.0.1 that accepts connections one after another. A sink
// counts what it takes; an echo answers each request of kRequestSize bytes
// with kReplySize bytes.
class Peer {
public:
    enum Kind { kSink, kEcho };

    explicit Peer(Kind kind) : kind_(kind) {
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) fail("bind");
        int size = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        if (listen(listener_, SOMAXCONN) != 0) fail("listen");
        thread_ = std::thread([this] { serve(); });
    }
    ~Peer() {
        closesocket(listener_);
        thread_.join();
    }

    unsigned short port() const { return port_; }
    long long received() const { return received_.load(); }
    // Waits until the sink has taken total bytes since the start.
    void wait_for(long long total) const {
        while (received_.load() < total) std::this_thread::yield();
    }

private:
    // Each connection gets its own thread: the raw socket and the port are
    // connected at the same time.
    void serve() {
        std::vector<std::thread> connections;
        for (;;) {
            SOCKET s = accept(listener_, nullptr, nullptr);
            if (s == INVALID_SOCKET) break;
            connections.emplace_back([this, s] { serve_connection(s); });
        }
        for (std::thread& t : connections) t.join();
    }

    void serve_connection(SOCKET s) {
        std::vector<char> buffer(1 << 16);
        const std::string reply(kReplySize, 'R');
        const int on = 1;
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
        int pending = 0;
        for (;;) {
            const int n = recv(s, buffer.data(), static_cast<int>(buffer.size()), 0);
            if (n <= 0) break;
            received_ += n;
            if (kind_ != kEcho) continue;
            pending += n;
            for (; pending >= kRequestSize; pending -= kRequestSize)
                send(s, reply.data(), kReplySize, 0);
        }
        closesocket(s);
    }

    Kind kind_;
    SOCKET listener_;
    unsigned short port_ = 0;
    std::atomic<long long> received_{0};
    std::thread thread_;
};

// A raw socket with the TCP driver's settings, connected to the peer.
SOCKET raw_connect(unsigned short port) {
    SOCKET s = WSASocketA(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED);
    if (s == INVALID_SOCKET) fail("WSASocketA");
    const int on = 1, size = kChunk, timeout = kTimeoutMs;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&size), sizeof size);
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) fail("connect");
    return s;
}

// At most one socket buffer per send, as the driver sends: a blocking send
// of far more than SO_SNDBUF is many times slower under Wine.
void raw_send_all(SOCKET s, const char* data, int length) {
    for (int sent = 0; sent < length;) {
        const int n = send(s, data + sent, std::min(kChunk, length - sent), 0);
        if (n <= 0) fail("send");
        sent += n;
    }
}

void raw_receive_all(SOCKET s, char* data, int length) {
    for (int got = 0; got < length;) {
        const int n = recv(s, data + got, length - got, 0);
        if (n <= 0) fail("recv");
        got += n;
    }
}

zelt_io_port* port_connect(unsigned short port) {
    zelt_io_port* p = nullptr;
    const std::string uri = "zelt:/dev/bus/NET/DEVICE?ip=127.0.0.1+port=" + std::to_string(port);
    if (zelt_io_port_creator(&p, uri.c_str()) != 0 || zelt_io_open(p) != 0) {
        std::fprintf(stderr, "port open failed\n");
        std::exit(2);
    }
    return p;
}

void port_write_all(zelt_io_port* p, const char* data, int length) {
    int done = 0;
    const int rc = zelt_io_write(p, data, 0, length, &done);
    if (rc != 0 || done != length) {
        std::fprintf(stderr, "zelt_io_write: %d, done %d of %d\n", rc, done, length);
        std::exit(2);
    }
}

void port_read_all(zelt_io_port* p, char* data, int length) {
    int done = 0;
    const int rc = zelt_io_read(p, data, 0, length, &done);
    if (rc != 0 || done != length) {
        std::fprintf(stderr, "zelt_io_read: %d, done %d of %d\n", rc, done, length);
        std::exit(2);
    }
}

struct Result {
    double raw = 1e30;
    double port = 1e30;
};

// count writes of size bytes to a sink, until the sink has them all.
Result measure_writes(Peer& sink, int size, int count) {
    const std::vector<char> data(static_cast<size_t>(size), 'W');
    Result r;
    SOCKET raw = raw_connect(sink.port());
    zelt_io_port* port = port_connect(sink.port());
    for (int round = 0; round < kRounds; ++round) {
        long long target = sink.received() + static_cast<long long>(size) * count;
        Clock::time_point start = Clock::now();
        for (int i = 0; i < count; ++i) raw_send_all(raw, data.data(), size);
        sink.wait_for(target);
        r.raw = std::min(r.raw, seconds_since(start));

        target = sink.received() + static_cast<long long>(size) * count;
        start = Clock::now();
        for (int i = 0; i < count; ++i) port_write_all(port, data.data(), size);
        sink.wait_for(target);
        r.port = std::min(r.port, seconds_since(start));
    }
    closesocket(raw);
    zelt_io_port_destroy(port);
    return r;
}

// count exchanges of a request and its reply with an echo.
Result measure_exchanges(Peer& echo, int count) {
    const std::string request(kRequestSize, 'Q');
    char reply[kReplySize];
    Result r;
    SOCKET raw = raw_connect(echo.port());
    zelt_io_port* port = port_connect(echo.port());
    for (int round = 0; round < kRounds; ++round) {
        Clock::time_point start = Clock::now();
        for (int i = 0; i < count; ++i) {
            raw_send_all(raw, request.data(), kRequestSize);
            raw_receive_all(raw, reply, kReplySize);
        }
        r.raw = std::min(r.raw, seconds_since(start));

        start = Clock::now();
        for (int i = 0; i < count; ++i) {
            port_write_all(port, request.data(), kRequestSize);
            port_read_all(port, reply, kReplySize);
        }
        r.port = std::min(r.port, seconds_since(start));
    }
    closesocket(raw);
    zelt_io_port_destroy(port);
    return r;
}

void report(const char* name, const Result& r, int count, long long bytes_each) {
    const double per_raw = r.raw / count * 1e6;
    const double per_port = r.port / count * 1e6;
    std::printf("%-14s %6d x  raw %8.1f us  port %8.1f us", name, count, per_raw, per_port);
    if (bytes_each > 0) {
        const double mb = static_cast<double>(bytes_each) * count / (1 << 20);
        std::printf("  (raw %7.1f MB/s, port %7.1f MB/s)", mb / r.raw, mb / r.port);
    }
    std::printf("  ratio %.2f\n", r.raw / r.port);
}

}  // namespace

int main() {
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return 2;
    {
        Peer sink(Peer::kSink);
        Peer echo(Peer::kEcho);
        std::printf("best of %d rounds; ratio = raw time / port time\n", kRounds);
        report("write 4 KB", measure_writes(sink, 4 << 10, 600), 600, 4 << 10);
        report("write 64 KB", measure_writes(sink, 64 << 10, 100), 100, 64 << 10);
        report("write 1 MB", measure_writes(sink, 1 << 20, 8), 8, 1 << 20);
        report("request/reply", measure_exchanges(echo, 300), 300, 0);
    }
    WSACleanup();
    return 0;
}
