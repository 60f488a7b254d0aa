// The socket side shared by the TCP and Bluetooth drivers.
//
// A port holds one stream socket, non-blocking once connected, with
// select-based time-outs: each transfer first tries its send or receive and
// waits only when the socket would block. A connect with its own time-out
// and one retry, a silent
// reconnect when the printer dropped the connection, reads that wait the
// read time-out for the first bytes and the interval time-out for each later
// piece, and writes sent in chunks under one deadline. A kill from another
// thread ends a read or write that waits for the printer within a few tens of
// milliseconds, whatever its time-out. The two drivers differ
// only in what io_socket_family describes; each derives its context from
// io_socket_port and puts that base into its driver table, so the shared
// operations serve directly as the table's entries.
#pragma once

#include <winsock2.h>

#include <new>

#include "plugins/quillon/deviceio/io_driver.h"

struct io_socket_port;

// What one address family does its own way.
struct io_socket_family {
    int address_family;
    int protocol;
    // Socket buffer sizes and the largest single send.
    int chunk_size;
    // Sets the family's socket options; returns the error of the last option
    // that failed, 0 when all were set.
    int (*set_options)(SOCKET socket, const io_socket_port& port);
    // Writes the printer's address from the driver's settings.
    void (*build_address)(io_socket_port& port);
    // Peer check: a pending socket error whose SO_ERROR reads 0 still counts
    // as a broken connection (TCP) or as none (Bluetooth).
    bool zero_error_is_broken;
    // A send that fails with WSAETIMEDOUT, or finds no room in the socket
    // buffers for the whole write constant (what a blocking send under that
    // SO_SNDTIMEO reports so), ends the write (Bluetooth) or the write goes on
    // within its deadline (TCP).
    bool send_timeout_ends_write;
    // A send that sent nothing counts as a reset connection (Bluetooth) or
    // the write simply tries again (TCP).
    bool empty_send_is_reset;
};

struct io_socket_port {
    bool configured;
    char uri[256];    // canonical URI text, returned by get_uri
    bool open;
    unsigned char kill;  // set by kill, never cleared; io_kill_set / io_kill_test
    zelt_io_timeouts timeouts;
    SOCKET socket;    // INVALID_SOCKET when there is none
    sockaddr_storage address;
    int address_length;
    const io_socket_family* family;
};

// Defaults: read interval 10, read multiplier 0, read constant 2000, write
// multiplier 0, write constant 2000, connect 2000 ms; no socket.
void io_socket_port_init(io_socket_port& port, const io_socket_family& family);

// Stores the canonical URI and marks the port configured (the driver's
// set_uri has accepted the options).
void io_socket_port_configure(io_socket_port& port, const char* canonical_uri);

// Fills the shared operations into a driver table (all but create, free and
// set_uri, which are the driver's own); the table's context must be the
// io_socket_port base of the driver's context.
void io_socket_port_fill_driver(zelt_io_driver& driver);

// A driver's create and free functions for its Context, a type derived from
// io_socket_port: create makes a driver table with a new unconfigured
// context of the family, the shared operations and the driver's set_uri
// (0, or -2 when memory runs out).
template <typename Context>
int io_socket_driver_create(zelt_io_driver** out, const io_socket_family& family,
                            int (*set_uri)(void* ctx, const char* text)) {
    auto* driver = new (std::nothrow) zelt_io_driver{};
    auto* ctx = new (std::nothrow) Context;
    if (driver == nullptr || ctx == nullptr) {
        delete driver;
        delete ctx;
        return ZELT_IO_ERR_BUFFER;
    }
    io_socket_port_init(*ctx, family);
    driver->context = static_cast<io_socket_port*>(ctx);
    io_socket_port_fill_driver(*driver);
    driver->set_uri = set_uri;
    *out = driver;
    return 0;
}

template <typename Context>
void io_socket_driver_free(zelt_io_driver* driver) {
    if (driver == nullptr) return;
    delete static_cast<Context*>(static_cast<io_socket_port*>(driver->context));
    delete driver;
}
