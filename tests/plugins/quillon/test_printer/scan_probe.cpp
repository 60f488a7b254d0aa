// scan-probe.exe: asks for printers the way the library's network scans do
// and prints each answer, for checking that test printers in a private
// network namespace hear a broadcast and reach the asker.
//   scan-probe pos|label [--bind PORT] [--reuse] [--timeout MS]
// pos broadcasts getval "printer_message" to UDP 3289 from an unbound socket;
// label binds PORT (6000 unless given; -1 for none), without address reuse
// unless --reuse, and broadcasts the getval command line with the asker's
// address to 6000. Prints "bind ok|failed <code>", then one line per
// datagram: "reply <from> <length> <text with escapes>", then "replies N".
#include <winsock2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string escaped(const char* bytes, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        char hex[8];
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c >= 0x20 && c < 0x7F && c != '\\') out += static_cast<char>(c);
        else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: scan-probe pos|label [--bind PORT] [--reuse] [--timeout MS]\n");
        return 2;
    }
    const bool label = std::strcmp(argv[1], "label") == 0;
    int bindPort = label ? 6000 : -1;
    bool reuse = false;
    int timeoutMs = 1500;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--bind") && i + 1 < argc) bindPort = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--reuse")) reuse = true;
        else if (!std::strcmp(argv[i], "--timeout") && i + 1 < argc) timeoutMs = std::atoi(argv[++i]);
    }
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    const BOOL on = TRUE;
    if (reuse) setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
    if (bindPort >= 0) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(static_cast<u_short>(bindPort));
        if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) std::printf("bind ok\n");
        else std::printf("bind failed %d\n", WSAGetLastError());
    }
    setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on);

    std::string query;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    if (label) {
        query = std::string("\x1B\x1C\x26\x20V1 getval \"printer_message\"\r\n") + "\"127.0.0.1\"\r\n";
        to.sin_port = htons(6000);
    } else {
        query = "getval \"printer_message\"";
        to.sin_port = htons(3289);
    }
    if (sendto(s, query.data(), static_cast<int>(query.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
        std::printf("send failed %d\n", WSAGetLastError());
    }
    std::fflush(stdout);

    int replies = 0;
    const DWORD start = GetTickCount();
    static char buffer[65536];
    for (;;) {
        const DWORD spent = GetTickCount() - start;
        if (spent >= static_cast<DWORD>(timeoutMs)) break;
        const DWORD left = timeoutMs - spent;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        timeval limit{static_cast<long>(left / 1000), static_cast<long>((left % 1000) * 1000)};
        if (select(0, &readable, nullptr, nullptr, &limit) != 1) break;
        sockaddr_in from{};
        int length = sizeof from;
        const int n = recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0) break;
        ++replies;
        std::printf("reply %s:%d %d %s\n", inet_ntoa(from.sin_addr), ntohs(from.sin_port), n,
                    escaped(buffer, n).c_str());
        std::fflush(stdout);
    }
    std::printf("replies %d\n", replies);
    closesocket(s);
    WSACleanup();
    return 0;
}
