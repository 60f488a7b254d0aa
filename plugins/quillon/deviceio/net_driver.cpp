#include "plugins/quillon/deviceio/net_driver.h"

#include <winsock2.h>

#include <cstdio>
#include <new>
#include <string>

#include "plugins/quillon/deviceio/io_socket_port.h"

namespace {

constexpr int kDefaultPort = 9100;

// The driver table's context is the io_socket_port base, which the shared
// operations take; the driver's own functions cast back down.
struct net_context : io_socket_port {
    std::string ip;
    int port = kDefaultPort;
};

int net_options(SOCKET s, const io_socket_port& port) {
    int result = 0;
    const int on = 1;
    const int size = port.family->chunk_size;
    if (setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on))
        result = WSAGetLastError();
    if (setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&size), sizeof size))
        result = WSAGetLastError();
    if (setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size))
        result = WSAGetLastError();
    return result;
}

void net_address(io_socket_port& port) {
    const net_context& ctx = static_cast<const net_context&>(port);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(ctx.port));
    address.sin_addr.s_addr = inet_addr(ctx.ip.c_str());
    port.address = sockaddr_storage{};
    *reinterpret_cast<sockaddr_in*>(&port.address) = address;
    port.address_length = sizeof address;
}

const io_socket_family net_family = {
    AF_INET, IPPROTO_TCP, 8192, net_options, net_address,
    /*zero_error_is_broken=*/true, /*send_timeout_ends_write=*/false,
    /*empty_send_is_reset=*/false,
};

// A dotted IPv4 address; anything else (a host name, a typing error) would
// otherwise become the broadcast address 255.255.255.255.
bool is_ipv4_text(const char* text) {
    return inet_addr(text) != INADDR_NONE;
}

int net_set_uri(void* context, const char* text) {
    net_context& ctx = static_cast<net_context&>(*static_cast<io_socket_port*>(context));
    if (text == nullptr) return ZELT_IO_ERR_INVALID_SETTING;
    zelt_io_uri uri;
    char canonical[256];
    if (int e = io_parse_port_uri(text, &uri, canonical)) return e;
    const char* ip = zelt_io_uri_get_option(&uri, "ip");
    if (ip == nullptr || !is_ipv4_text(ip)) return ZELT_IO_ERR_INVALID_SETTING;
    try {
        ctx.ip = ip;
    } catch (const std::bad_alloc&) {
        return ZELT_IO_ERR_NO_MEMORY;
    }
    const char* port_text = zelt_io_uri_get_option(&uri, "port");
    int port = 0;
    if (port_text == nullptr || std::sscanf(port_text, "%i", &port) != 1) port = kDefaultPort;
    // A number that is no TCP port would otherwise be cut to 16 bits and
    // reach some other port without a word.
    if (port < 1 || port > 65535) return ZELT_IO_ERR_INVALID_SETTING;
    ctx.port = port;
    io_socket_port_configure(ctx, canonical);
    return 0;
}

}  // namespace

int net_driver_create(zelt_io_driver** out) {
    return io_socket_driver_create<net_context>(out, net_family, net_set_uri);
}

void net_driver_free(zelt_io_driver* driver) {
    io_socket_driver_free<net_context>(driver);
}
