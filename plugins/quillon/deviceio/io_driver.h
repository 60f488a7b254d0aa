// The contract between the port handle layer and the six bus drivers.
#pragma once

#include "zelt_io.h"

extern "C" {

// One per port: the driver's context and its twelve operations, each taking
// the context first.
struct zelt_io_driver {
    void* context;
    int (*set_uri)(void* ctx, const char* uri);
    int (*get_uri)(void* ctx, char* buffer, int size, int* length);
    int (*open)(void* ctx);
    int (*close)(void* ctx);
    int (*kill)(void* ctx);
    int (*flush)(void* ctx);
    int (*set_timeout)(void* ctx, int read_interval, int read_multiplier, int read_constant,
                       int write_multiplier, int write_constant, int connect);
    int (*get_timeout)(void* ctx, zelt_io_timeouts* out);
    int (*write)(void* ctx, const void* buffer, int offset, int length, int* done);
    int (*read)(void* ctx, void* buffer, int offset, int length, int* done);
    int (*readexist)(void* ctx, void* buffer, int offset, int length, int* done);
    int (*control)(void* ctx, int code, int reserved, const void* in, int in_size, void* out,
                   int out_size, int* returned);
};

}  // extern "C"

// Each driver offers a create function (fills *out with a new driver table
// and context; returns 0 or an error code) and a free function.
using io_driver_create_fn = int (*)(zelt_io_driver** out);
using io_driver_free_fn = void (*)(zelt_io_driver* driver);

// The library lock: entered around kill flags and the model table; does
// nothing while the library holds no reference.
void io_lock();
void io_unlock();

// A port's kill flag, set by another thread's kill: written and read under
// the library lock.
void io_kill_set(unsigned char* flag);
bool io_kill_test(const unsigned char* flag);

// A time-out of count x per_byte + constant milliseconds, kept within 0 to
// INT_MAX so that a long buffer with a multiplier cannot wrap.
int io_time_limit(int count, int per_byte, int constant);

// get_uri of the stream and socket drivers: zeroes size bytes of buffer,
// then copies the canonical URI of a configured port (an empty text
// otherwise) with *length its length. -1 without buffer or length or for a
// size below 1; -2 (buffer left zeroed, *length 0) when the URI and its
// terminator do not fit.
int io_copy_port_uri(bool configured, const char* uri, char* buffer, int size, int* length);

// The start of every driver's set_uri: parses text (null or malformed: the
// parser's -1, over 255 characters: -301) and writes its canonical form,
// which the driver stores once it accepted the options, into canonical
// (256 bytes).
int io_parse_port_uri(const char* text, zelt_io_uri* uri, char (&canonical)[256]);

// Library references (zelt_init / zelt_deinit).
bool io_lib_acquire();
void io_lib_release();
