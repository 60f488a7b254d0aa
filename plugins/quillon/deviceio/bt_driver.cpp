/*
 * Configures Bluetooth RFCOMM ports for the shared socket-port driver code. bt_family supplies the
 * address family, the protocol, a 4096-byte chunk size and the option and address callbacks, while
 * bt_set_uri parses a port URI into the device address and pin kept in bt_context.
 * io_socket_driver_create is instantiated with that context type, so the io_socket_port handed to
 * each callback can be cast back down.
 */
#include "plugins/quillon/deviceio/bt_driver.h"

// winsock2.h before ws2bth.h, which needs its types.
#include <winsock2.h>
#include <ws2bth.h>

#include <cinttypes>
#include <cstdio>
#include <new>
#include <string>

#include "plugins/quillon/deviceio/io_socket_port.h"

namespace {

// The RFCOMM protocol's service class; with a fixed channel the system does
// not look it up.
constexpr GUID kRfcommServiceClass = {
    0x00000003, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
constexpr ULONG kRfcommChannel = 1;

// The driver table's context is the io_socket_port base, which the shared
// operations take; the driver's own functions cast back down.
struct bt_context : io_socket_port {
    std::uint64_t device_address = 0;
    std::string pin;
};

// Both options are tried even when the first fails; the result is the error code of the last one
// that failed, or 0.
int bt_options(SOCKET s, const io_socket_port& port) {
    int result = 0;
    const BOOL on = TRUE;
    // The send buffer is sized to the family's chunk size, 4096 for this driver.
    const int size = port.family->chunk_size;
    if (setsockopt(s, SOL_SOCKET, SO_DONTLINGER, reinterpret_cast<const char*>(&on), sizeof on))
        result = WSAGetLastError();
    if (setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&size), sizeof size))
        result = WSAGetLastError();
    return result;
}

void bt_address(io_socket_port& port) {
    const bt_context& ctx = static_cast<const bt_context&>(port);
    SOCKADDR_BTH address{};
    address.addressFamily = AF_BTH;
    address.btAddr = ctx.device_address;
    address.serviceClassId = kRfcommServiceClass;
    address.port = kRfcommChannel;
    // The whole storage is zeroed first, so the bytes past the SOCKADDR_BTH stay zero.
    port.address = sockaddr_storage{};
    *reinterpret_cast<SOCKADDR_BTH*>(&port.address) = address;
    port.address_length = sizeof address;
}

const io_socket_family bt_family = {
    AF_BTH, BTHPROTO_RFCOMM, 4096, bt_options, bt_address,
    /*zero_error_is_broken=*/false, /*send_timeout_ends_write=*/true,
    /*empty_send_is_reset=*/true,
};

int bt_set_uri(void* context, const char* text) {
    bt_context& ctx = static_cast<bt_context&>(*static_cast<io_socket_port*>(context));
    if (text == nullptr) return ZELT_IO_ERR_INVALID_SETTING;
    zelt_io_uri uri;
    char canonical[256];
    if (int e = io_parse_port_uri(text, &uri, canonical)) return e;
    const char* address_text = zelt_io_uri_get_option(&uri, "address");
    std::uint64_t address = 0;
    // The address option is required and read as hexadecimal: "0011223344AB" gives 0x0011223344AB,
    // while a missing option or one without a leading hex digit is an invalid setting.
    if (address_text == nullptr || std::sscanf(address_text, "%" SCNx64, &address) != 1)
        return ZELT_IO_ERR_INVALID_SETTING;
    const char* pin = zelt_io_uri_get_option(&uri, "pin");
    // An absent pin becomes the empty text. The pin is stored before the address, so a failed
    // allocation returns with the address unchanged.
    try {
        ctx.pin = pin ? pin : "";
    } catch (const std::bad_alloc&) {
        return ZELT_IO_ERR_NO_MEMORY;
    }
    ctx.device_address = address;
    io_socket_port_configure(ctx, canonical);
    return 0;
}

}  // namespace

int bt_driver_create(zelt_io_driver** out) {
    return io_socket_driver_create<bt_context>(out, bt_family, bt_set_uri);
}

void bt_driver_free(zelt_io_driver* driver) {
    io_socket_driver_free<bt_context>(driver);
}
