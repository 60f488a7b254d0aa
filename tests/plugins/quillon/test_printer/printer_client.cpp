/*
 * Blocking Winsock helpers that the tests use to talk to the test printer over loopback. TcpClient
 * connects once in its constructor and closes in its destructor, and every read first waits in
 * readable, a select on the one socket. receive gathers an exact byte count or stops at the
 * deadline, receiveSome returns one read, and closedByPeer drains until the peer closes.
 * askOverUdp sends one datagram from a fresh socket and collects every reply until a full wait
 * passes with none.
 */
#include "printer_client.h"

#include <algorithm>

namespace {

bool readable(SOCKET s, int timeoutMs) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    // Winsock ignores select's first argument; a result of 1 means the one socket is readable,
    // which includes a closed connection, while a timeout or error gives false.
    return select(0, &set, nullptr, nullptr, &limit) == 1;
}

}  // namespace

TcpClient::TcpClient(int port, const char* address) {
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = inet_addr(address);
    to.sin_port = htons(static_cast<u_short>(port));
    connected_ = connect(socket_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
}

TcpClient::~TcpClient() { closesocket(socket_); }

void TcpClient::send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const int n = ::send(socket_, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        // An error or a closed socket ends the loop silently, leaving the rest unsent.
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

std::string TcpClient::receiveSome(int timeoutMs) {
    if (!readable(socket_, timeoutMs)) return {};
    char buffer[65536];
    const int n = recv(socket_, buffer, sizeof buffer, 0);
    // An empty string means nothing arrived in time, the peer closed, or recv failed.
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string TcpClient::receive(size_t count, int timeoutMs) {
    std::string all;
    const DWORD start = GetTickCount();
    while (all.size() < count) {
        const DWORD spent = GetTickCount() - start;
        // Unsigned DWORD subtraction keeps the elapsed time right across a GetTickCount wrap.
        if (spent >= static_cast<DWORD>(timeoutMs)) break;
        if (!readable(socket_, static_cast<int>(timeoutMs - spent))) break;
        char buffer[65536];
        // Reading at most the bytes still wanted leaves later bytes for the next call: asked for
        // 12, after 8 it reads at most 4.
        const int n = recv(socket_, buffer, static_cast<int>(std::min<size_t>(sizeof buffer, count - all.size())), 0);
        if (n <= 0) break;
        all.append(buffer, static_cast<size_t>(n));
    }
    return all;
}

bool TcpClient::closedByPeer(int timeoutMs) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < static_cast<DWORD>(timeoutMs)) {
        if (!readable(socket_, 50)) continue;
        char buffer[4096];
        // Data read here is discarded; a recv result of 0 or less counts as the close.
        if (recv(socket_, buffer, sizeof buffer, 0) <= 0) return true;
    }
    return false;
}

std::vector<std::string> askOverUdp(int port, const std::string& datagram, int timeoutMs) {
    WinsockUser winsock;
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = inet_addr("127.0.0.1");
    to.sin_port = htons(static_cast<u_short>(port));
    sendto(s, datagram.data(), static_cast<int>(datagram.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    std::vector<std::string> answers;
    static char buffer[65536];
    while (readable(s, timeoutMs)) {
        const int n = recv(s, buffer, sizeof buffer, 0);
        if (n < 0) break;
        answers.emplace_back(buffer, static_cast<size_t>(n));
    }
    closesocket(s);
    return answers;
}
