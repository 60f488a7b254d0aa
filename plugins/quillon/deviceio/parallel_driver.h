// The driver of parallel ports (bus "LPT"): the stream core with plain
// blocking calls, and reads that a caller can switch off (control 1) and ask
// about (control 2).
#pragma once

#include "plugins/quillon/deviceio/dev_stream.h"

enum parallel_control_code : int {
    PARALLEL_CONTROL_SET_READ_ENABLE = 1,  // in: one byte, 0 refuses reads
    PARALLEL_CONTROL_GET_READ_ENABLE = 2,  // out: one byte
};

struct parallel_context {
    dev_stream stream;  // first: the driver's context pointer is the stream's
    unsigned char read_enable;
};

int parallel_driver_create(zelt_io_driver** out);
void parallel_driver_free(zelt_io_driver* driver);
