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

// Library references (zelt_init / zelt_deinit).
bool io_lib_acquire();
void io_lib_release();
