// Test cases run as parallel processes but share the ports that the
// line_ports fixture maps: each case leases a serial pair or an LPT port for
// its lifetime through an exclusively opened lock file.
#pragma once

#include <windows.h>

#include <string>

class PortLease {
public:
    // A socat pair: first() and second() are the two connected COM names.
    static PortLease serial_pair();
    // One of the LPT ports, mapped to a file.
    static PortLease parallel_port();

    ~PortLease();
    PortLease(PortLease&& other) noexcept;
    PortLease(const PortLease&) = delete;
    PortLease& operator=(const PortLease&) = delete;
    PortLease& operator=(PortLease&&) = delete;

    bool ok() const { return lock_ != INVALID_HANDLE_VALUE; }
    const std::string& first() const { return first_; }
    const std::string& second() const { return second_; }

private:
    PortLease() = default;
    static PortLease take(const char* kind, int count, std::string (*first)(int), std::string (*second)(int));

    HANDLE lock_ = INVALID_HANDLE_VALUE;
    std::string first_;
    std::string second_;
};
