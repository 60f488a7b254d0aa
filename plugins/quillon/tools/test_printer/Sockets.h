// Small socket helpers shared by the printer's TCP and UDP sides.
#pragma once

#include <winsock2.h>

#include <string>

namespace quillon::testprinter {

sockaddr_in socketAddress(const std::string& address, int port);
// "a.b.c.d:port"
std::string addressText(const sockaddr_in& address);
// True when the socket can be read within timeoutMs.
bool waitReadable(SOCKET socket, int timeoutMs);

}  // namespace quillon::testprinter
