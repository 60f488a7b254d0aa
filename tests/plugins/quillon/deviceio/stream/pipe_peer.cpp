/*
 * Provides a named pipe server that a test drives in place of a device, while the stream under
 * test opens the client end by path(). send() writes on the caller's thread. send_later() starts
 * one thread per delayed write, and the destructor joins those threads before close().
 * start_reading() runs a single reader thread that appends each ReadFile result to reads_.
 * wait_reads() returns reads_ only after that thread ends, and close() must disconnect the pipe
 * first if the client is still open.
 */
#include "pipe_peer.h"

#include <atomic>

namespace {

std::string unique_pipe_name() {
    static std::atomic<int> counter{0};
    // Combines the process id with a per-process counter so that peers in one test run, and in
    // test processes running side by side, get distinct paths: process 4120's second peer gets
    // "\\.\pipe\quillon-stream-4120-2".
    return "\\\\.\\pipe\\quillon-stream-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++counter);
}

}  // namespace

PipePeer::PipePeer(Mode mode, DWORD buffer_size) : path_(unique_pipe_name()) {
    // In message mode each ReadFile returns one writer's WriteFile, which is what gives
    // wait_reads() one entry per stream write.
    const DWORD type = mode == kMessages ? PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE : PIPE_TYPE_BYTE | PIPE_READMODE_BYTE;
    // A single instance is allowed. On failure server_ holds INVALID_HANDLE_VALUE, which ok()
    // reports.
    server_ = CreateNamedPipeA(path_.c_str(), PIPE_ACCESS_DUPLEX, type | PIPE_WAIT, 1, buffer_size,
                               buffer_size, 0, nullptr);
}

PipePeer::~PipePeer() {
    // Delayed writes are joined before close() so none of them writes to a handle that has already
    // been closed.
    for (std::thread& t : threads_) t.join();
    close();
}

void PipePeer::send(const std::string& bytes) {
    DWORD n = 0;
    WriteFile(server_, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
}

void PipePeer::send_later(DWORD delay_ms, const std::string& bytes) {
    threads_.emplace_back([this, delay_ms, bytes] {
        Sleep(delay_ms);
        send(bytes);
    });
}

void PipePeer::start_reading() {
    reader_ = std::thread([this] {
        std::vector<char> buffer(1 << 16);
        for (;;) {
            DWORD n = 0;
            if (!ReadFile(server_, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) break;
            // reads_ has no lock, so it is read only after the reader thread has been joined.
            reads_.emplace_back(buffer.data(), n);
        }
    });
}

std::vector<std::string> PipePeer::wait_reads() {
    if (reader_.joinable()) reader_.join();
    return reads_;
}

void PipePeer::close() {
    if (server_ == INVALID_HANDLE_VALUE) return;
    // Disconnecting also ends a read the reader thread still waits in.
    DisconnectNamedPipe(server_);
    if (reader_.joinable()) reader_.join();
    CloseHandle(server_);
    server_ = INVALID_HANDLE_VALUE;
}
