// The stream core shared by the serial, parallel and USB drivers: a Windows
// device reached through a file handle, with the port's time-outs applied to
// reads and writes.
//
// A driver embeds one dev_stream as the FIRST member of its context, so the
// context pointer of its zelt_io_driver is also a dev_stream pointer, and
// dev_stream_driver_create can point the driver's common operations at the
// core. The driver then sets its own set_uri (and whatever else differs) and
// fills configured, uri, device and path once the URI is accepted.
#pragma once

#include <windows.h>

#include <cstddef>

#include "plugins/quillon/deviceio/io_driver.h"

enum dev_stream_kind : unsigned char {
    DEV_STREAM_SERIAL = 0,
    DEV_STREAM_PARALLEL = 1,
    DEV_STREAM_USB = 2,
};

// Writes go out in chunks of this many bytes; serial ports also use it for
// their driver queue sizes.
constexpr int DEV_STREAM_CHUNK_SIZE = 4096;

struct dev_stream {
    unsigned char configured;  // set by the driver's set_uri once the URI was accepted
    char uri[256];             // canonical URI text, returned by get_uri
    char device[32];           // the URI's device part (at most 31 characters)
    unsigned char open;
    unsigned char kill;        // set by kill, never cleared; read under io_lock
    zelt_io_timeouts timeouts; // defaults 10, 5, 2000, 10, 2000, 2000
    int chunk_size;
    char path[256];            // what CreateFileA opens
    HANDLE handle;             // null while closed
    unsigned char kind;        // dev_stream_kind
    unsigned char overlapped;  // 0 after init; serial and USB drivers set 1
};

// Clears every flag and text, forgets the handle and sets the default
// time-outs and chunk size.
void dev_stream_init(dev_stream* stream, dev_stream_kind kind);

// Opens path exclusively for reading and writing (-301 when not configured;
// the system error when CreateFileA fails, leaving an earlier handle alone).
int dev_stream_open(dev_stream* stream);
int dev_stream_close(dev_stream* stream);
// Checks the stream (-308, -301, -309) and flushes nothing.
int dev_stream_flush(dev_stream* stream);
// Ends a running read or write on another thread and every later one.
int dev_stream_kill(dev_stream* stream);

int dev_stream_set_timeout(dev_stream* stream, int read_interval, int read_multiplier,
                           int read_constant, int write_multiplier, int write_constant,
                           int connect);
int dev_stream_get_timeout(dev_stream* stream, zelt_io_timeouts* out);
// io_copy_port_uri of the stream's URI. A buffer of 256 bytes holds any URI.
int dev_stream_get_uri(dev_stream* stream, char* buffer, int size, int* length);

// Reads exactly length bytes to buffer + offset within the read time-outs
// (-332 when they run out; *done tells how many arrived).
int dev_stream_read(dev_stream* stream, void* buffer, int offset, int length, int* done);
// Takes what arrives within a short wait, at most length - offset bytes at
// buffer + offset.
int dev_stream_readexist(dev_stream* stream, void* buffer, int offset, int length, int* done);
// Writes length bytes from buffer + offset in chunks within the write
// time-outs (-322 when they run out; *done tells how many went out).
int dev_stream_write(dev_stream* stream, const void* buffer, int offset, int length, int* done);

// Allocates a zeroed driver table and a zeroed context of context_size bytes
// that starts with its dev_stream, initialises that stream for kind, and
// points the operations the drivers share (get_uri, open, close, kill,
// flush, set_timeout, get_timeout, write, read, readexist) at the stream
// core and control at a refusal (-7); set_uri is left for the driver.
// 0, or -2 when memory runs out.
int dev_stream_driver_create(zelt_io_driver** out, std::size_t context_size, dev_stream_kind kind);
// Closes the stream and frees what dev_stream_driver_create allocated.
void dev_stream_driver_free(zelt_io_driver* driver);
