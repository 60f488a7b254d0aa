/*
 * Builds IPv4 socket addresses, formats them as text, and waits with select until a socket can be
 * read.
 */
#include "Sockets.h"

namespace quillon::testprinter {

sockaddr_in socketAddress(const std::string& address, int port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    // An empty address binds to every local interface.
    result.sin_addr.s_addr = address.empty() ? htonl(INADDR_ANY) : inet_addr(address.c_str());
    result.sin_port = htons(static_cast<u_short>(port));
    return result;
}

std::string addressText(const sockaddr_in& address) {
    return std::string(inet_ntoa(address.sin_addr)) + ":" + std::to_string(ntohs(address.sin_port));
}

bool waitReadable(SOCKET socket, int timeoutMs) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    // A timeout of 1500 ms becomes 1 s and 500000 µs; Winsock ignores select's first argument.
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    return select(0, &readable, nullptr, nullptr, &limit) == 1;
}

}  // namespace quillon::testprinter
