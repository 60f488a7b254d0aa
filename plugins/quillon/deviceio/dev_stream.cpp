#include "plugins/quillon/deviceio/dev_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Small USB reads always ask the device for this many bytes, so that a reply
// longer than the caller expected is not cut by an undersized request.
constexpr int kUsbReadRequest = 255;
constexpr int kUsbReadexistRequest = 64;

// How long a readexist waits for something to arrive.
constexpr DWORD kReadexistWaitMs = 100;

constexpr int kMaxReadAttempts = 5;
constexpr int kReadPause = 100;        // ms: a shorter empty attempt is followed by a sleep
constexpr int kMaxParallelSleeps = 5;  // per parallel read
// Parallel ports report these when nothing is ready; they are not failures.
constexpr DWORD kParallelNotReady1 = ERROR_IO_DEVICE;
constexpr DWORD kParallelNotReady2 = ERROR_INVALID_FUNCTION;

// Wait times come from caller-set time-outs multiplied by lengths: keep them
// in the range a Win32 wait accepts without meaning "forever".
DWORD to_wait(long long ms) {
    if (ms <= 0) return 0;
    if (ms >= static_cast<long long>(INFINITE)) return INFINITE - 1;
    return static_cast<DWORD>(ms);
}

// Milliseconds since *last, moving *last to now.
long long elapsed_since(DWORD* last) {
    const DWORD now = GetTickCount();
    const DWORD e = now - *last;  // unsigned: right across the tick counter's wrap
    *last = now;
    return e;
}

bool parallel_not_ready(DWORD error) {
    return error == kParallelNotReady1 || error == kParallelNotReady2;
}

// The checks every operation on the open device starts with.
int check_open(dev_stream* stream) {
    if (!stream) return ZELT_IO_ERR_INVALID_HANDLE;
    if (!stream->configured) return ZELT_IO_ERR_INVALID_SETTING;
    if (!stream->open) return ZELT_IO_ERR_NOT_OPEN;
    return 0;
}

bool killed(const dev_stream* stream) {
    return io_kill_test(&stream->kill);
}

// Negative sizes would turn into huge Win32 byte counts.
bool bad_transfer(const void* buffer, int offset, int count) {
    return offset < 0 || count < 0 || (!buffer && count > 0);
}

class Event {
public:
    Event() : handle_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Event() {
        if (handle_) CloseHandle(handle_);
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// A fresh OVERLAPPED on the call's event, the event reset.
OVERLAPPED overlapped_on(const Event& event) {
    OVERLAPPED ov{};
    ov.hEvent = event.get();
    ResetEvent(event.get());
    return ov;
}

// Waits for a pending request; cancels it when the wait runs out. The
// cancelled request is waited for without limit: the buffer must not be
// touched by the device after we return.
int finish_pending(HANDLE handle, OVERLAPPED* overlapped, DWORD wait_ms, int* n, int* timed_out) {
    DWORD moved = 0;
    const DWORD w = WaitForSingleObject(overlapped->hEvent, wait_ms);
    if (w == WAIT_OBJECT_0) {
        // A completed request counts by what it moved. Its status is not an
        // error here: a serial read ended by the comm time-outs completes
        // with a time-out status, and a real failure shows again at once
        // on the next request.
        GetOverlappedResult(handle, overlapped, &moved, FALSE);
        *n = static_cast<int>(moved);
        return 0;
    }
    const DWORD wait_error = (w == WAIT_TIMEOUT) ? 0 : GetLastError();
    CancelIo(handle);
    // A request that completed just before the cancel keeps its bytes.
    GetOverlappedResult(handle, overlapped, &moved, TRUE);
    *n = static_cast<int>(moved);
    if (wait_error) return static_cast<int>(wait_error);
    *timed_out = 1;
    return 0;
}

// The rest of an overlapped request that ReadFile or WriteFile started:
// completed at once, failed, or pending and waited for at most wait_ms. A
// request still pending then is cancelled and *timed_out set; *n is what
// the request moved, also when cancelled.
int finish_request(HANDLE handle, BOOL completed, DWORD moved, OVERLAPPED* overlapped,
                   DWORD wait_ms, int* n, int* timed_out) {
    *n = 0;
    *timed_out = 0;
    if (completed) {
        *n = static_cast<int>(moved);
        return 0;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_IO_PENDING) return static_cast<int>(error);
    return finish_pending(handle, overlapped, wait_ms, n, timed_out);
}

int read_once(HANDLE handle, void* buffer, int count, int* n, OVERLAPPED* overlapped,
              DWORD wait_ms, int* timed_out) {
    DWORD moved = 0;
    const BOOL completed = ReadFile(handle, buffer, static_cast<DWORD>(count), &moved, overlapped);
    return finish_request(handle, completed, moved, overlapped, wait_ms, n, timed_out);
}

int write_once(HANDLE handle, const void* buffer, int count, int* n, OVERLAPPED* overlapped,
               DWORD wait_ms, int* timed_out) {
    DWORD moved = 0;
    const BOOL completed = WriteFile(handle, buffer, static_cast<DWORD>(count), &moved, overlapped);
    return finish_request(handle, completed, moved, overlapped, wait_ms, n, timed_out);
}

void deliver(char* dest, int length, const char* source, int got) {
    // A reply longer than asked for keeps its end: that is where the
    // answer to the last request is.
    if (got > length) std::memcpy(dest, source + (got - length), length);
    else if (got > 0) std::memcpy(dest, source, got);
}

int read_overlapped(dev_stream* s, char* dest, int length, int* done) {
    Event event;
    if (!event.get()) return static_cast<int>(GetLastError());

    const zelt_io_timeouts& t = s->timeouts;
    const long long total = io_time_limit(length, t.read_multiplier, t.read_constant);
    long long wait = total;
    long long sum = 0;
    bool first = true;
    int attempts = 0;
    int got = 0;

    char bounce[kUsbReadRequest] = {};
    const bool use_bounce = s->kind == DEV_STREAM_USB && length < kUsbReadRequest;
    char* target = use_bounce ? bounce : dest;
    int request = use_bounce ? kUsbReadRequest : length;

    int result = 0;  // a kill ends the loop with success and what came so far
    DWORD last = GetTickCount();
    while (!killed(s)) {
        if (attempts == kMaxReadAttempts) {
            result = ZELT_IO_ERR_READ_TIMEOUT;
            break;
        }
        ++attempts;

        OVERLAPPED ov = overlapped_on(event);
        int n = 0;
        int timed_out = 0;
        const int rc = read_once(s->handle, target + got, request, &n, &ov, to_wait(wait), &timed_out);
        if (rc) {
            result = rc;
            break;
        }
        if (n > 0) {
            got += n;
            request -= n;
        }
        if (got >= length) {
            result = 0;
            break;
        }

        const long long e = elapsed_since(&last);
        wait = (e + 10 > wait) ? 0 : wait - e;
        sum += e;
        if ((n == 0 && wait == 0) || sum > total || (!first && e > t.read_interval)) {
            result = ZELT_IO_ERR_READ_TIMEOUT;
            break;
        }
        // Nothing yet and the device answered at once: give it time rather
        // than spend the five attempts in a burst.
        if (e < kReadPause && n == 0 && got == 0 && attempts < kMaxReadAttempts)
            Sleep(static_cast<DWORD>(std::min<long long>(wait / (kMaxReadAttempts - attempts), kReadPause)));
        // Once data flows, each further piece must follow within the interval.
        if (first && got > 0) {
            first = false;
            wait = t.read_interval;
        }
    }

    if (use_bounce) deliver(dest, length, bounce, got);
    *done = std::min(got, length);
    return result;
}

int read_parallel(dev_stream* s, char* dest, int length, int* done) {
    const zelt_io_timeouts& t = s->timeouts;
    const long long total = io_time_limit(length, t.read_multiplier, t.read_constant);
    const DWORD pause = static_cast<DWORD>(std::clamp<long long>(total, 10, kReadPause));
    long long sum = 0;
    int sleeps = 0;
    int got = 0;
    int result = 0;

    DWORD last = GetTickCount();
    while (got < length && !killed(s)) {
        DWORD n = 0;
        if (!ReadFile(s->handle, dest + got, 1, &n, nullptr)) {
            const DWORD error = GetLastError();
            if (!parallel_not_ready(error)) {
                result = static_cast<int>(error);
                break;
            }
            n = 0;
        }
        got += static_cast<int>(n);
        if (got >= length) break;

        const long long e = elapsed_since(&last);
        sum += e;
        if (sum > total) {
            result = ZELT_IO_ERR_READ_TIMEOUT;
            break;
        }
        if (e < kReadPause && n == 0 && sleeps < kMaxParallelSleeps) {
            Sleep(pause);
            ++sleeps;
        }
    }
    *done = got;
    return result;
}

int readexist_overlapped(dev_stream* s, char* dest, int room, int* done) {
    Event event;
    if (!event.get()) return static_cast<int>(GetLastError());

    char bounce[kUsbReadexistRequest] = {};
    const bool use_bounce = s->kind == DEV_STREAM_USB && room < kUsbReadexistRequest;
    OVERLAPPED ov = overlapped_on(event);
    int n = 0;
    int timed_out = 0;
    // Whatever this attempt reports, the caller gets what arrived and success.
    read_once(s->handle, use_bounce ? bounce : dest, use_bounce ? kUsbReadexistRequest : room, &n,
              &ov, kReadexistWaitMs, &timed_out);
    if (use_bounce) deliver(dest, room, bounce, n);
    *done = std::min(n, room);
    return 0;
}

int readexist_parallel(dev_stream* s, char* dest, int room, int* done) {
    int got = 0;
    int result = 0;
    for (int i = 0; i < room; ++i) {
        DWORD n = 0;
        if (!ReadFile(s->handle, dest + got, 1, &n, nullptr)) {
            const DWORD error = GetLastError();
            if (!parallel_not_ready(error)) result = static_cast<int>(error);
            break;
        }
        got += static_cast<int>(n);
        if (i == 0 && n == 0) break;
    }
    *done = got;
    return result;
}

}  // namespace

void dev_stream_init(dev_stream* stream, dev_stream_kind kind) {
    std::memset(stream, 0, sizeof *stream);
    stream->timeouts = zelt_io_timeouts{10, 5, 2000, 10, 2000, 2000};
    stream->chunk_size = DEV_STREAM_CHUNK_SIZE;
    stream->kind = kind;
}

int dev_stream_open(dev_stream* stream) {
    if (!stream->configured) return ZELT_IO_ERR_INVALID_SETTING;
    HANDLE h = CreateFileA(stream->path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           stream->overlapped ? FILE_FLAG_OVERLAPPED : 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    // A device that lets itself be opened twice must not leak the first handle.
    if (stream->handle) CloseHandle(stream->handle);
    stream->handle = h;
    stream->open = 1;
    return 0;
}

int dev_stream_close(dev_stream* stream) {
    if (stream->handle) CloseHandle(stream->handle);
    stream->handle = nullptr;
    stream->open = 0;
    return 0;
}

int dev_stream_flush(dev_stream* stream) {
    return check_open(stream);
}

int dev_stream_kill(dev_stream* stream) {
    if (const int rc = check_open(stream)) return rc;
    io_kill_set(&stream->kill);
    return 0;
}

int dev_stream_set_timeout(dev_stream* stream, int read_interval, int read_multiplier,
                           int read_constant, int write_multiplier, int write_constant,
                           int connect) {
    stream->timeouts = zelt_io_timeouts{read_interval, read_multiplier, read_constant,
                                        write_multiplier, write_constant, connect};
    return 0;
}

int dev_stream_get_timeout(dev_stream* stream, zelt_io_timeouts* out) {
    if (out == nullptr) return ZELT_IO_ERR_PARAM;
    *out = stream->timeouts;
    return 0;
}

int dev_stream_get_uri(dev_stream* stream, char* buffer, int size, int* length) {
    return io_copy_port_uri(stream->configured != 0, stream->uri, buffer, size, length);
}

int dev_stream_read(dev_stream* stream, void* buffer, int offset, int length, int* done) {
    if (const int rc = check_open(stream)) return rc;
    SetLastError(0);
    *done = 0;
    if (bad_transfer(buffer, offset, length)) return ZELT_IO_ERR_PARAM;
    // Asking a device for nothing must not consume what it sends.
    if (length == 0) return 0;
    char* dest = static_cast<char*>(buffer) + offset;
    // Only the parallel stream is driven with plain blocking calls.
    if (stream->overlapped) return read_overlapped(stream, dest, length, done);
    return read_parallel(stream, dest, length, done);
}

int dev_stream_readexist(dev_stream* stream, void* buffer, int offset, int length, int* done) {
    if (const int rc = check_open(stream)) return rc;
    SetLastError(0);
    *done = 0;
    const int room = length - offset;
    if (bad_transfer(buffer, offset, room)) return ZELT_IO_ERR_PARAM;
    if (room == 0) return 0;
    char* dest = static_cast<char*>(buffer) + offset;
    if (stream->overlapped) return readexist_overlapped(stream, dest, room, done);
    return readexist_parallel(stream, dest, room, done);
}

int dev_stream_write(dev_stream* stream, const void* buffer, int offset, int length, int* done) {
    if (const int rc = check_open(stream)) return rc;
    SetLastError(0);
    *done = 0;
    if (bad_transfer(buffer, offset, length)) return ZELT_IO_ERR_PARAM;

    Event event;
    if (stream->overlapped && !event.get()) return static_cast<int>(GetLastError());

    const zelt_io_timeouts& t = stream->timeouts;
    const char* data = static_cast<const char*>(buffer) + offset;
    const long long total_limit = io_time_limit(length, t.write_multiplier, t.write_constant);
    long long wait = total_limit;
    long long short_sum = 0;  // time spent in attempts that left part of their chunk
    int written = 0;
    int result = 0;

    while (!killed(stream) && written < length) {
        const int chunk = std::min(stream->chunk_size, length - written);
        const long long chunk_limit = io_time_limit(chunk, t.write_multiplier, t.write_constant);
        int chunk_left = chunk;
        bool stop = false;
        while (!stop) {
            DWORD start = GetTickCount();
            int n = 0;
            int rc = 0;
            if (stream->overlapped) {
                int timed_out = 0;
                OVERLAPPED ov = overlapped_on(event);
                rc = write_once(stream->handle, data + written, chunk_left, &n, &ov, to_wait(wait), &timed_out);
                if (rc == 0 && timed_out) rc = ZELT_IO_ERR_WRITE_TIMEOUT;
            } else {
                DWORD moved = 0;
                if (!WriteFile(stream->handle, data + written, static_cast<DWORD>(chunk_left), &moved, nullptr) || moved == 0) {
                    rc = static_cast<int>(GetLastError());
                    // A device that takes nothing yet reports no error would
                    // otherwise be retried for ever.
                    if (rc == 0) rc = ZELT_IO_ERR_WRITE;
                }
                n = static_cast<int>(moved);
            }
            written += n;
            chunk_left -= n;

            if (written >= length) {
                result = 0;
                stop = true;
            } else if (rc) {
                result = rc;
                stop = true;
            } else if (chunk_left == 0) {
                break;
            } else {
                const long long e = elapsed_since(&start);
                short_sum += e;
                wait -= e;
                if (short_sum > chunk_limit || short_sum > total_limit) {
                    result = ZELT_IO_ERR_WRITE_TIMEOUT;
                    stop = true;
                }
            }
        }
        if (stop) break;
    }
    *done = written;
    return result;
}

namespace {

dev_stream* as_stream(void* ctx) {
    return static_cast<dev_stream*>(ctx);
}

int op_get_uri(void* ctx, char* buffer, int size, int* length) {
    return dev_stream_get_uri(as_stream(ctx), buffer, size, length);
}
int op_open(void* ctx) { return dev_stream_open(as_stream(ctx)); }
int op_close(void* ctx) { return dev_stream_close(as_stream(ctx)); }
int op_kill(void* ctx) { return dev_stream_kill(as_stream(ctx)); }
int op_flush(void* ctx) { return dev_stream_flush(as_stream(ctx)); }
int op_set_timeout(void* ctx, int ri, int rm, int rc, int wm, int wc, int connect) {
    return dev_stream_set_timeout(as_stream(ctx), ri, rm, rc, wm, wc, connect);
}
int op_get_timeout(void* ctx, zelt_io_timeouts* out) {
    return dev_stream_get_timeout(as_stream(ctx), out);
}
int op_write(void* ctx, const void* buffer, int offset, int length, int* done) {
    return dev_stream_write(as_stream(ctx), buffer, offset, length, done);
}
int op_read(void* ctx, void* buffer, int offset, int length, int* done) {
    return dev_stream_read(as_stream(ctx), buffer, offset, length, done);
}
int op_readexist(void* ctx, void* buffer, int offset, int length, int* done) {
    return dev_stream_readexist(as_stream(ctx), buffer, offset, length, done);
}
int op_control(void*, int, int, const void*, int, void*, int, int*) {
    return ZELT_IO_ERR_NOT_IMPLEMENTED;
}

void bind_driver(zelt_io_driver* driver) {
    driver->get_uri = op_get_uri;
    driver->open = op_open;
    driver->close = op_close;
    driver->kill = op_kill;
    driver->flush = op_flush;
    driver->set_timeout = op_set_timeout;
    driver->get_timeout = op_get_timeout;
    driver->write = op_write;
    driver->read = op_read;
    driver->readexist = op_readexist;
    driver->control = op_control;
}

}  // namespace

int dev_stream_driver_create(zelt_io_driver** out, std::size_t context_size, dev_stream_kind kind) {
    auto* driver = static_cast<zelt_io_driver*>(std::calloc(1, sizeof(zelt_io_driver)));
    void* context = std::calloc(1, context_size);
    if (!driver || !context) {
        std::free(driver);
        std::free(context);
        return ZELT_IO_ERR_BUFFER;
    }
    dev_stream_init(as_stream(context), kind);
    driver->context = context;
    bind_driver(driver);
    *out = driver;
    return 0;
}

void dev_stream_driver_free(zelt_io_driver* driver) {
    if (!driver) return;
    if (driver->context) dev_stream_close(as_stream(driver->context));
    std::free(driver->context);
    std::free(driver);
}
