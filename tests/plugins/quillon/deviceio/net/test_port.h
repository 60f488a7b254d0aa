// A port handle owned by a test: created from a text, destroyed at the end.
#pragma once

#include <string>

#include "zelt_io.h"

class TestPort {
public:
    TestPort() = default;
    ~TestPort() {
        if (port_) zelt_io_port_destroy(port_);
    }
    TestPort(const TestPort&) = delete;
    TestPort& operator=(const TestPort&) = delete;

    // The factory's result; the port is kept only on success.
    int create(const std::string& text) { return zelt_io_port_creator(&port_, text.c_str()); }
    zelt_io_port* get() const { return port_; }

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
