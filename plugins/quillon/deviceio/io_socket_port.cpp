#include "plugins/quillon/deviceio/io_socket_port.h"

#include <algorithm>
#include <cstring>

#include "plugins/quillon/deviceio/io_driver.h"

namespace {

constexpr int kNoLimit = -1;

io_socket_port& port_of(void* ctx) { return *static_cast<io_socket_port*>(ctx); }

bool is_killed(const io_socket_port& port) { return io_kill_test(&port.kill); }

// ---- Windows Sockets at the edge -------------------------------------------

// Waits until the socket is readable (or writable); wait_ms kNoLimit waits
// without a limit. Returns 1 ready, 0 time-out, SOCKET_ERROR on failure. A
// socket with an error or a closed connection counts as ready: the receive
// or send that follows reports it. (WSAPoll costs less than select.)
int wait_for(SOCKET s, bool for_write, int wait_ms) {
    WSAPOLLFD entry{};
    entry.fd = s;
    entry.events = for_write ? POLLWRNORM : POLLRDNORM;
    const int ready = WSAPoll(&entry, 1, wait_ms == kNoLimit ? -1 : wait_ms);
    return ready > 0 ? 1 : ready;
}

// How often a waiting transfer looks whether it was killed.
constexpr int kKillCheckMs = 50;
// wait_unless_killed's result when a kill ended the wait.
constexpr int kKilled = -2;

// wait_for on the port's socket, in slices of kKillCheckMs between which it
// looks at the kill flag: a kill from another thread must end a transfer
// that waits for the printer, also one whose wait has no limit. Returns 1
// ready, 0 time-out, SOCKET_ERROR on failure, kKilled when killed.
int wait_unless_killed(const io_socket_port& port, bool for_write, int wait_ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        int slice = kKillCheckMs;
        if (wait_ms != kNoLimit) {
            const int left = wait_ms - static_cast<int>(GetTickCount() - start);
            slice = std::clamp(left, 0, kKillCheckMs);
        }
        const int ready = wait_for(port.socket, for_write, slice);
        if (ready != 0) return ready;
        if (is_killed(port)) return kKilled;
        if (wait_ms != kNoLimit && GetTickCount() - start >= static_cast<DWORD>(wait_ms)) return 0;
    }
}

int pending_socket_error(SOCKET s) {
    int error = 0;
    int size = sizeof error;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0)
        return WSAGetLastError();
    return error;
}

int set_int_option(SOCKET s, int level, int name, int value) {
    return setsockopt(s, level, name, reinterpret_cast<const char*>(&value), sizeof value) == 0
               ? 0
               : WSAGetLastError();
}

int set_non_blocking(SOCKET s) {
    u_long non_blocking = 1;
    return ioctlsocket(s, FIONBIO, &non_blocking) == 0 ? 0 : WSAGetLastError();
}

void close_socket(io_socket_port& port) {
    if (port.socket == INVALID_SOCKET) return;
    closesocket(port.socket);
    port.socket = INVALID_SOCKET;
}

// ---- connecting --------------------------------------------------------------

// A fresh socket of the port's family with its time-outs and the family's
// options. Returns WSASocketA's error (no socket), else the error of the last
// option that failed, 0 normally; the socket stays either way.
int create_socket(io_socket_port& port) {
    const io_socket_family& family = *port.family;
    port.socket = WSASocketA(family.address_family, SOCK_STREAM, family.protocol, nullptr, 0,
                             WSA_FLAG_OVERLAPPED);
    if (port.socket == INVALID_SOCKET) return WSAGetLastError();
    int result = family.set_options(port.socket, port);
    if (int e = set_int_option(port.socket, SOL_SOCKET, SO_RCVTIMEO, port.timeouts.read_constant))
        result = e;
    if (int e = set_int_option(port.socket, SOL_SOCKET, SO_SNDTIMEO, port.timeouts.write_constant))
        result = e;
    return result;
}

// Connects within timeout_ms. A printer that does not answer gives -311; a
// refused or otherwise failed connect gives its own socket error at once
// (Windows reports a failed non-blocking connect in the exception set only,
// so that set is watched beside the write set).
//
// The socket stays non-blocking afterwards: transfers try their send or
// receive first and wait only when the socket would block, which saves a
// call per operation; they keep the time-outs themselves.
int timed_connect(io_socket_port& port, int timeout_ms) {
    SOCKET s = port.socket;
    if (int e = set_non_blocking(s)) return e;
    int result = 0;
    if (connect(s, reinterpret_cast<const sockaddr*>(&port.address), port.address_length) != 0) {
        result = WSAGetLastError();
        if (result == WSAEWOULDBLOCK) {
            fd_set writable, failed;
            FD_ZERO(&writable);
            FD_ZERO(&failed);
            FD_SET(s, &writable);
            FD_SET(s, &failed);
            const int wait = std::max(timeout_ms, 0);
            timeval tv{wait / 1000, (wait % 1000) * 1000};
            const int ready = select(0, nullptr, &writable, &failed, &tv);
            if (ready == SOCKET_ERROR)
                result = WSAGetLastError();
            else if (ready == 0)
                result = ZELT_IO_ERR_OPEN;
            else
                result = pending_socket_error(s);
        }
    }
    return result;
}

// Creates a socket when there is none and connects; on failure tries once
// more with a fresh socket. A port without a socket afterwards is closed.
int connect_with_retry(io_socket_port& port) {
    int result = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (port.socket == INVALID_SOCKET) {
            // Option failures leave a usable socket; only a missing one ends here.
            const int created = create_socket(port);
            if (port.socket == INVALID_SOCKET) return created;
        }
        result = timed_connect(port, port.timeouts.connect);
        if (result == 0) return 0;
        close_socket(port);
    }
    return result;
}

// Drops the current connection and makes a new one.
int reconnect(io_socket_port& port) {
    close_socket(port);
    return connect_with_retry(port);
}

// Before a write: has the printer dropped the connection? 0 when the
// connection looks sound, else the reason (the pending socket error, or -361
// when the printer closed its side).
// One poll without waiting looks at both: a sound connection with nothing
// to read, the usual case, costs that call alone. Out-of-band data and
// errors are what select reports in its exception set.
int peer_check(io_socket_port& port) {
    SOCKET s = port.socket;
    WSAPOLLFD entry{};
    entry.fd = s;
    entry.events = POLLRDNORM | POLLRDBAND;
    const int ready = WSAPoll(&entry, 1, 0);
    if (ready == SOCKET_ERROR) return WSAGetLastError();
    if (ready == 0) return 0;
    if (entry.revents & (POLLERR | POLLRDBAND)) {
        const int error = pending_socket_error(s);
        return error == 0 && port.family->zero_error_is_broken ? ZELT_IO_ERR_HANDSHAKE : error;
    }
    // Readable: data the printer sent unasked, or its end of the connection.
    char byte;
    if (recv(s, &byte, 1, MSG_PEEK) <= 0) return ZELT_IO_ERR_HANDSHAKE;
    return 0;
}

// Shared checks of read, readexist and write: done set to 0 first.
int check_transfer(const io_socket_port& port, const void* buffer, int offset, int* done) {
    if (done == nullptr) return ZELT_IO_ERR_PARAM;
    *done = 0;
    if (buffer == nullptr || offset < 0) return ZELT_IO_ERR_PARAM;
    if (!port.configured) return ZELT_IO_ERR_INVALID_SETTING;
    if (!port.open) return ZELT_IO_ERR_NOT_OPEN;
    return 0;
}

// ---- the driver operations ---------------------------------------------------

int io_socket_port_get_uri(void* ctx, char* buffer, int size, int* length) {
    const io_socket_port& port = port_of(ctx);
    return io_copy_port_uri(port.configured, port.uri, buffer, size, length);
}

int io_socket_port_open(void* ctx) {
    io_socket_port& port = port_of(ctx);
    if (port.open) return ZELT_IO_ERR_ALREADY_OPEN;
    if (!port.configured) return ZELT_IO_ERR_INVALID_SETTING;
    WSADATA wsa;
    if (int e = WSAStartup(MAKEWORD(2, 2), &wsa)) return e;
    port.family->build_address(port);
    int result = create_socket(port);
    if (result == 0) result = connect_with_retry(port);
    if (result == 0) {
        port.open = true;
        return 0;
    }
    // A failed open leaves nothing behind: no socket and no start-up of
    // Windows Sockets that no close would balance.
    close_socket(port);
    WSACleanup();
    return result;
}

int io_socket_port_close(void* ctx) {
    io_socket_port& port = port_of(ctx);
    if (port.socket != INVALID_SOCKET) {
        shutdown(port.socket, SD_RECEIVE);
        close_socket(port);
    }
    // Balances the start-up of the open, also when a failed reconnect has
    // already taken the socket away.
    if (port.open) WSACleanup();
    port.open = false;
    return 0;
}

int io_socket_port_kill(void* ctx) {
    io_socket_port& port = port_of(ctx);
    if (port.socket != INVALID_SOCKET) io_kill_set(&port.kill);
    return 0;
}

int io_socket_port_flush(void*) { return 0; }

int io_socket_port_set_timeout(void* ctx, int read_interval, int read_multiplier,
                               int read_constant, int write_multiplier, int write_constant,
                               int connect) {
    io_socket_port& port = port_of(ctx);
    port.timeouts = zelt_io_timeouts{read_interval, read_multiplier, read_constant,
                                     write_multiplier, write_constant, connect};
    if (port.socket != INVALID_SOCKET) {
        set_int_option(port.socket, SOL_SOCKET, SO_RCVTIMEO, read_constant);
        set_int_option(port.socket, SOL_SOCKET, SO_SNDTIMEO, write_constant);
    }
    return 0;
}

int io_socket_port_get_timeout(void* ctx, zelt_io_timeouts* out) {
    if (out == nullptr) return ZELT_IO_ERR_PARAM;
    *out = port_of(ctx).timeouts;
    return 0;
}

int io_socket_port_read(void* ctx, void* buffer, int offset, int length, int* done) {
    io_socket_port& port = port_of(ctx);
    if (int e = check_transfer(port, buffer, offset, done)) return e;
    if (length < 0) return ZELT_IO_ERR_PARAM;
    char* target = static_cast<char*>(buffer) + offset;
    // The first bytes may take the whole read time-out; after them each
    // further piece must follow within the interval time-out. A read time-out
    // of 0 waits without a limit.
    const int first_wait = io_time_limit(length, port.timeouts.read_multiplier,
                                      port.timeouts.read_constant);
    int wait = first_wait;
    DWORD waited = 0;  // how long the wait before the current receive took
    int got = 0;
    int result = 0;
    while (!is_killed(port) && got < length) {
        // What has arrived already is taken without waiting for it.
        const int n = recv(port.socket, target + got, length - got, 0);
        if (n > 0) {
            got += n;
            if (first_wait > 0 && waited > static_cast<DWORD>(first_wait)) {
                result = ZELT_IO_ERR_READ_TIMEOUT;
                break;
            }
            wait = port.timeouts.read_interval;
            waited = 0;
            continue;
        }
        if (n == 0) {
            // The printer closed the connection: reconnect for the next
            // operation and report the bytes read so far.
            result = reconnect(port);
            break;
        }
        const int error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK) {
            result = error;
            break;
        }
        const DWORD before = GetTickCount();
        const int ready = wait_unless_killed(port, false, first_wait == 0 ? kNoLimit : wait);
        waited = GetTickCount() - before;
        if (ready == kKilled) break;  // the bytes read so far, result 0
        if (ready == SOCKET_ERROR) {
            result = WSAGetLastError();
            break;
        }
        if (ready == 0) {
            result = ZELT_IO_ERR_READ_TIMEOUT;
            break;
        }
    }
    *done = got;
    return result;
}

int io_socket_port_readexist(void* ctx, void* buffer, int offset, int length, int* done) {
    io_socket_port& port = port_of(ctx);
    if (int e = check_transfer(port, buffer, offset, done)) return e;
    const int room = length - offset;
    if (room < 0) return ZELT_IO_ERR_PARAM;
    if (room == 0) return 0;
    const int n = recv(port.socket, static_cast<char*>(buffer) + offset, room, 0);
    if (n == SOCKET_ERROR) {
        const int error = WSAGetLastError();
        return error == WSAEWOULDBLOCK ? 0 : error;  // nothing has arrived
    }
    *done = n;
    return 0;
}

int io_socket_port_write(void* ctx, const void* buffer, int offset, int length, int* done) {
    io_socket_port& port = port_of(ctx);
    if (int e = check_transfer(port, buffer, offset, done)) return e;
    if (length < 0) return ZELT_IO_ERR_PARAM;
    // A printer that dropped the connection since the last operation (after
    // a job, or switched off and on) gets a new one before the data goes out.
    if (peer_check(port) != 0) {
        if (int e = reconnect(port)) return e;
    }
    const char* source = static_cast<const char*>(buffer) + offset;
    const io_socket_family& family = *port.family;
    const int deadline =
        io_time_limit(length, port.timeouts.write_multiplier, port.timeouts.write_constant);
    // A send that can place nothing for this long fails with WSAETIMEDOUT,
    // as a blocking send under the SO_SNDTIMEO of the write constant would.
    const int send_timeout = port.timeouts.write_constant;
    const DWORD start = GetTickCount();
    bool reconnected = false;
    int sent = 0;
    int result = 0;
    while (!is_killed(port) && sent < length) {
        int left = kNoLimit;  // of the deadline
        if (deadline > 0) {
            const DWORD elapsed = GetTickCount() - start;
            if (elapsed >= static_cast<DWORD>(deadline)) {
                result = ZELT_IO_ERR_WRITE_TIMEOUT;
                break;
            }
            left = deadline - static_cast<int>(elapsed);
        }
        const int n = send(port.socket, source + sent, std::min(family.chunk_size, length - sent), 0);
        if (n > 0) {
            sent += n;
            continue;
        }
        int error = n == 0 ? 0 : WSAGetLastError();
        if (n == 0) error = family.empty_send_is_reset ? WSAECONNRESET : WSAEWOULDBLOCK;
        if (error == WSAEWOULDBLOCK) {
            // The socket buffers are full: wait for room, within the deadline
            // and the send time-out.
            int wait = left;
            if (send_timeout > 0 && (wait == kNoLimit || send_timeout < wait)) wait = send_timeout;
            const int ready = wait_unless_killed(port, true, wait);
            if (ready == kKilled) break;  // the bytes sent so far, result 0
            if (ready == SOCKET_ERROR) {
                result = WSAGetLastError();
                break;
            }
            if (ready > 0) continue;
            if (wait == left) {
                result = ZELT_IO_ERR_WRITE_TIMEOUT;
                break;
            }
            error = WSAETIMEDOUT;
        }
        if (error == WSAETIMEDOUT && !family.send_timeout_ends_write) continue;
        if (error == WSAECONNRESET && !reconnected) {
            reconnected = true;
            result = reconnect(port);
            if (result != 0) break;
            continue;
        }
        result = error;
        break;
    }
    *done = sent;
    return result;
}

int io_socket_port_control(void*, int, int, const void*, int, void*, int, int*) {
    return ZELT_IO_ERR_NOT_IMPLEMENTED;
}

}  // namespace

void io_socket_port_init(io_socket_port& port, const io_socket_family& family) {
    port = io_socket_port{};
    port.timeouts = zelt_io_timeouts{10, 0, 2000, 0, 2000, 2000};
    port.socket = INVALID_SOCKET;
    port.family = &family;
}

void io_socket_port_configure(io_socket_port& port, const char* canonical_uri) {
    std::strncpy(port.uri, canonical_uri, sizeof port.uri - 1);
    port.uri[sizeof port.uri - 1] = '\0';
    port.configured = true;
}

void io_socket_port_fill_driver(zelt_io_driver& driver) {
    driver.get_uri = io_socket_port_get_uri;
    driver.open = io_socket_port_open;
    driver.close = io_socket_port_close;
    driver.kill = io_socket_port_kill;
    driver.flush = io_socket_port_flush;
    driver.set_timeout = io_socket_port_set_timeout;
    driver.get_timeout = io_socket_port_get_timeout;
    driver.write = io_socket_port_write;
    driver.read = io_socket_port_read;
    driver.readexist = io_socket_port_readexist;
    driver.control = io_socket_port_control;
}
