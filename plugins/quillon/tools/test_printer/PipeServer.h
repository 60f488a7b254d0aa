// A named pipe standing in for a USB printer's device path: the library
// opens \\.\pipe\<name> as it opens a device, for overlapped I/O. A new pipe
// instance waits as soon as one is taken, so a client that reconnects finds
// the printer at once.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "SessionThreads.h"

namespace quillon::testprinter {

class PrinterState;

class PipeServer {
public:
    PipeServer(PrinterState& state, const std::atomic<bool>& stopping) : state_(state), stopping_(stopping) {}
    ~PipeServer() { stop(); }

    bool open(const std::string& name, std::string* error);
    const std::string& path() const { return path_; }
    void start();
    // The caller has set the stopping flag.
    void stop();

private:
    HANDLE createInstance() const;
    void acceptLoop();

    PrinterState& state_;
    const std::atomic<bool>& stopping_;
    std::string path_;
    HANDLE waiting_ = INVALID_HANDLE_VALUE;
    std::thread acceptor_;
    SessionThreads sessions_;
};

}  // namespace quillon::testprinter
