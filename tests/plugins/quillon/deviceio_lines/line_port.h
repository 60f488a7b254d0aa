// A port handle owned by a test, with the driver context behind it for the
// checks that need the device handle itself.
#pragma once

#include "../deviceio/net/test_port.h"
#include "plugins/quillon/deviceio/dev_stream.h"

class LinePort : public TestPort {
public:
    // Serial and parallel contexts begin with their stream.
    dev_stream* stream() const { return static_cast<dev_stream*>(get()->driver->context); }
    template <typename Context>
    Context* context() const {
        return static_cast<Context*>(get()->driver->context);
    }
};
