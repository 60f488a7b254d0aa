// The printer on a serial line (in tests one end of a pseudo-terminal pair
// mapped as a COM port). A line has no connections: the printer serves it
// from start to stop, and a drop only starts a new record.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace quillon::testprinter {

class PrinterState;

class SerialLine {
public:
    SerialLine(PrinterState& state, const std::atomic<bool>& stopping) : state_(state), stopping_(stopping) {}
    ~SerialLine() { stop(); }

    bool open(const std::string& port, std::string* error);
    void start();
    // The caller has set the stopping flag.
    void stop();

private:
    PrinterState& state_;
    const std::atomic<bool>& stopping_;
    std::string port_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::thread server_;
};

}  // namespace quillon::testprinter
