// The memory-buffer driver (bus "BUF"): a port without a device. Writes are
// collected in a growing buffer; reads return everything collected so far
// without consuming it, until flush or close.
#pragma once

#include "plugins/quillon/deviceio/io_driver.h"

// The driver's context (zelt_io_driver::context).
struct buf_context {
    unsigned char* data;  // null before open and after close
    int capacity;         // bytes allocated
    int length;           // bytes collected
};

// -9 when memory runs out.
int buf_driver_create(zelt_io_driver** out);
void buf_driver_free(zelt_io_driver* driver);
