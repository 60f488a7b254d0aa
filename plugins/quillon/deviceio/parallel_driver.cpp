/*
 * Builds the parallel-port driver on the stream core: create asks the core for a table whose
 * context has the size of parallel_context, switches reads on and puts its own set_uri, read,
 * readexist and control into the table. The read functions reach the core only while read_enable
 * is set, and control changes or reports that flag, so a caller can refuse reads at any time
 * between calls.
 */
#include "plugins/quillon/deviceio/parallel_driver.h"

#include <cstdio>
#include <cstring>

namespace {

// Holds because create had the core allocate the context with the size of parallel_context, whose
// first member is the stream.
parallel_context* as_parallel(void* ctx) {
    return static_cast<parallel_context*>(ctx);
}

int parallel_set_uri(void* ctx, const char* text) {
    parallel_context* c = as_parallel(ctx);
    zelt_io_uri uri;
    // Sized like the stream's uri field, so the memcpy below fills exactly that field.
    char canonical[sizeof c->stream.uri];
    // On a parse error the stream's path, device, uri and configured state stay as they were.
    if (const int rc = io_parse_port_uri(text, &uri, canonical)) return rc;

    // The device name goes to CreateFileA as it is (LPT1 names the port).
    std::snprintf(c->stream.path, sizeof c->stream.path, "%s", uri.device);
    std::snprintf(c->stream.device, sizeof c->stream.device, "%s", uri.device);
    std::memcpy(c->stream.uri, canonical, sizeof canonical);
    c->stream.configured = 1;
    return 0;
}

int parallel_read(void* ctx, void* buffer, int offset, int length, int* done) {
    parallel_context* c = as_parallel(ctx);
    if (!c->read_enable) return ZELT_IO_ERR_NOT_IMPLEMENTED;
    return dev_stream_read(&c->stream, buffer, offset, length, done);
}

int parallel_readexist(void* ctx, void* buffer, int offset, int length, int* done) {
    parallel_context* c = as_parallel(ctx);
    if (!c->read_enable) return ZELT_IO_ERR_NOT_IMPLEMENTED;
    return dev_stream_readexist(&c->stream, buffer, offset, length, done);
}

int parallel_control(void* ctx, int code, int, const void* in, int in_size, void* out, int out_size,
                     int* returned) {
    parallel_context* c = as_parallel(ctx);
    switch (code) {
    case PARALLEL_CONTROL_SET_READ_ENABLE:
        if (!in || in_size <= 0) return ZELT_IO_ERR_PARAM;
        // Only the first byte is read: any nonzero value allows reads.
        c->read_enable = *static_cast<const unsigned char*>(in);
        return 0;
    case PARALLEL_CONTROL_GET_READ_ENABLE:
        if (!out || out_size <= 0) return ZELT_IO_ERR_BUFFER;
        *static_cast<unsigned char*>(out) = c->read_enable;
        // The flag is reported as one byte.
        if (returned) *returned = 1;
        return 0;
    default:
        return ZELT_IO_ERR_NOT_IMPLEMENTED;
    }
}

}  // namespace

int parallel_driver_create(zelt_io_driver** out) {
    zelt_io_driver* driver = nullptr;
    // An error from the core is returned as it is, and *out is not written.
    const int rc = dev_stream_driver_create(&driver, sizeof(parallel_context), DEV_STREAM_PARALLEL);
    if (rc != 0) return rc;
    parallel_context* c = as_parallel(driver->context);
    // Parallel ports are driven with plain blocking calls: overlapped stays 0.
    c->read_enable = 1;

    // These four entries replace what the core put into the table; its other entries stay the
    // core's.
    driver->set_uri = parallel_set_uri;
    driver->read = parallel_read;
    driver->readexist = parallel_readexist;
    driver->control = parallel_control;
    *out = driver;
    return 0;
}

void parallel_driver_free(zelt_io_driver* driver) {
    dev_stream_driver_free(driver);
}
