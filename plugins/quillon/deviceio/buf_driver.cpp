/*
 * Implements the "BUF" port driver, which has no device behind it: each write is appended to a
 * heap buffer, and each read copies out everything appended since the last open, flush or close.
 * buf_driver_create allocates a zeroed driver table and a buf_context and fills in all twelve
 * operations. open, write, flush and close share the context's data, capacity and length;
 * buf_reserve grows the buffer whenever a write needs more room. The other operations accept any
 * arguments and do nothing.
 */
#include "plugins/quillon/deviceio/buf_driver.h"

#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

const int kInitialCapacity = 2048;

buf_context* context_of(void* ctx)
{
    return static_cast<buf_context*>(ctx);
}

// A memory port has nothing to configure, time or control: these accept
// every request and write nothing back.
int buf_set_uri(void*, const char*)
{
    return ZELT_IO_OK;
}

int buf_get_uri(void*, char*, int, int*)
{
    return ZELT_IO_OK;
}

int buf_kill(void*)
{
    return ZELT_IO_OK;
}

int buf_set_timeout(void*, int, int, int, int, int, int)
{
    return ZELT_IO_OK;
}

int buf_get_timeout(void*, zelt_io_timeouts*)
{
    return ZELT_IO_OK;
}

int buf_control(void*, int, int, const void*, int, void*, int, int*)
{
    return ZELT_IO_OK;
}

// Frees any earlier buffer, so reopening discards what was collected. If malloc fails, data stays
// null and capacity is 0, so a later write still works because buf_reserve grows from zero.
int buf_open(void* ctx)
{
    buf_context* buf = context_of(ctx);
    free(buf->data);
    buf->data = static_cast<unsigned char*>(malloc(kInitialCapacity));
    buf->capacity = buf->data != nullptr ? kInitialCapacity : 0;
    buf->length = 0;
    return buf->data != nullptr ? ZELT_IO_OK : ZELT_IO_ERR_NO_MEMORY;
}

int buf_close(void* ctx)
{
    buf_context* buf = context_of(ctx);
    free(buf->data);
    buf->data = nullptr;
    buf->capacity = 0;
    buf->length = 0;
    return ZELT_IO_OK;
}

int buf_flush(void* ctx)
{
    buf_context* buf = context_of(ctx);
    // Keeps the allocation and its capacity; only the contents and length are cleared.
    if (buf->data != nullptr)
        memset(buf->data, 0, static_cast<size_t>(buf->capacity));
    buf->length = 0;
    return ZELT_IO_OK;
}

// Grows by half again, or to exactly what is needed when that is more, so
// that a series of small writes does not reallocate every time.
int buf_reserve(buf_context* buf, int count)
{
    if (buf->capacity - buf->length >= count)
        return ZELT_IO_OK;
    // The sums are done in 64 bits so they cannot wrap before the INT_MAX check. Example: capacity
    // 2048, length 2000 and count 100 give grown 3072 and needed 2100, so the new capacity is
    // 3072. From capacity 0, grown is 0 and the buffer gets exactly count bytes.
    const int64_t grown = static_cast<int64_t>(buf->capacity) + buf->capacity / 2;
    const int64_t needed = static_cast<int64_t>(buf->length) + count;
    const int64_t capacity = grown > needed ? grown : needed;
    if (capacity > INT_MAX)
        return ZELT_IO_ERR_NO_MEMORY;
    void* data = realloc(buf->data, static_cast<size_t>(capacity));
    if (data == nullptr)
        return ZELT_IO_ERR_NO_MEMORY;
    buf->data = static_cast<unsigned char*>(data);
    buf->capacity = static_cast<int>(capacity);
    return ZELT_IO_OK;
}

int buf_write(void* ctx, const void* buffer, int offset, int count, int* done)
{
    buf_context* buf = context_of(ctx);
    // A count of 0 with a null buffer passes; it copies nothing and reports 0 done.
    if (count < 0 || offset < 0 || (count > 0 && buffer == nullptr))
        return ZELT_IO_ERR_PARAM;
    // A write before open allocates the buffer here.
    const int result = buf_reserve(buf, count);
    if (result != ZELT_IO_OK)
        return result;
    if (count > 0)
        memcpy(buf->data + buf->length, static_cast<const unsigned char*>(buffer) + offset,
               static_cast<size_t>(count));
    buf->length += count;
    *done = count;
    return ZELT_IO_OK;
}

// read and readexist alike: everything collected, or nothing when it does
// not all fit in the room from offset to length.
int buf_read(void* ctx, void* buffer, int offset, int length, int* done)
{
    buf_context* buf = context_of(ctx);
    // An empty buffer returns success before the arguments are checked.
    if (buf->length == 0)
        return ZELT_IO_OK;
    // Example: length 100 and offset 20 leave room for 80 bytes, so 90 collected bytes give a
    // buffer error and nothing is copied.
    if (length - offset < buf->length)
        return ZELT_IO_ERR_BUFFER;
    if (buffer == nullptr || offset < 0)
        return ZELT_IO_ERR_PARAM;
    memcpy(static_cast<unsigned char*>(buffer) + offset, buf->data, static_cast<size_t>(buf->length));
    *done = buf->length;
    return ZELT_IO_OK;
}

}  // namespace

int buf_driver_create(zelt_io_driver** out)
{
    zelt_io_driver* driver = static_cast<zelt_io_driver*>(calloc(1, sizeof *driver));
    // calloc leaves data null and capacity and length at 0. If either allocation fails, both are
    // released.
    buf_context* buf = static_cast<buf_context*>(calloc(1, sizeof *buf));
    if (driver == nullptr || buf == nullptr) {
        free(driver);
        free(buf);
        return ZELT_IO_ERR_NO_MEMORY;
    }
    driver->context = buf;
    driver->set_uri = buf_set_uri;
    driver->get_uri = buf_get_uri;
    driver->open = buf_open;
    driver->close = buf_close;
    driver->kill = buf_kill;
    driver->flush = buf_flush;
    driver->set_timeout = buf_set_timeout;
    driver->get_timeout = buf_get_timeout;
    driver->write = buf_write;
    driver->read = buf_read;
    // There is nothing to wait for, so readexist is the same as read.
    driver->readexist = buf_read;
    driver->control = buf_control;
    *out = driver;
    return ZELT_IO_OK;
}

void buf_driver_free(zelt_io_driver* driver)
{
    if (driver == nullptr)
        return;
    buf_context* buf = context_of(driver->context);
    if (buf != nullptr)
        free(buf->data);
    free(buf);
    free(driver);
}
