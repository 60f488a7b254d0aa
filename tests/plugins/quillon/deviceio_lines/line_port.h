// A port handle owned by a test, with the driver context behind it for the
// checks that need the device handle itself.
#pragma once

#include <string>

#include "plugins/quillon/deviceio/dev_stream.h"
#include "zelt_io.h"

class LinePort {
public:
    LinePort() = default;
    ~LinePort() {
        if (port_) zelt_io_port_destroy(port_);
    }
    LinePort(const LinePort&) = delete;
    LinePort& operator=(const LinePort&) = delete;

    // The factory's result; the port is kept only on success.
    int create(const std::string& text) { return zelt_io_port_creator(&port_, text.c_str()); }
    zelt_io_port* get() const { return port_; }
    // Serial and parallel contexts begin with their stream.
    dev_stream* stream() const { return static_cast<dev_stream*>(port_->driver->context); }
    template <typename Context>
    Context* context() const {
        return static_cast<Context*>(port_->driver->context);
    }

    std::string uri() const {
        char buffer[256];
        int length = 0;
        return zelt_io_get_uri(port_, buffer, sizeof buffer, &length) == 0
                   ? std::string(buffer, static_cast<size_t>(length))
                   : std::string("<get_uri failed>");
    }

private:
    zelt_io_port* port_ = nullptr;
};
