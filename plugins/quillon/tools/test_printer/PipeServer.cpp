/*
 * Serves a named pipe as a printer's device path. open creates the first instance, and the accept
 * thread waits on each instance in turn. It hands a connected instance to a session thread after
 * creating the next instance. stop needs the stopping flag already set: it joins the accept
 * thread, then every session, then closes the instance still waiting.
 */
#include "PipeServer.h"

#include "OverlappedChannel.h"
#include "PrinterState.h"
#include "Session.h"

namespace quillon::testprinter {

namespace {

constexpr DWORD kPipeBuffer = 65536;

}  // namespace

HANDLE PipeServer::createInstance() const {
    // Byte mode in both directions. Unlimited instances let a new one wait while others still
    // serve sessions.
    return CreateNamedPipeA(path_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, kPipeBuffer,
                            kPipeBuffer, 0, nullptr);
}

bool PipeServer::open(const std::string& name, std::string* error) {
    path_ = "\\\\.\\pipe\\" + name;
    // The first instance exists from open onwards, so a client can open the path even before
    // start.
    waiting_ = createInstance();
    if (waiting_ == INVALID_HANDLE_VALUE) {
        *error = "pipe: cannot create " + path_ + ": " + std::to_string(GetLastError());
        return false;
    }
    return true;
}

void PipeServer::start() {
    acceptor_ = std::thread([this] { acceptLoop(); });
}

void PipeServer::acceptLoop() {
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // The loop ends on stop, or when the next instance could not be created.
    while (!stopping_.load() && waiting_ != INVALID_HANDLE_VALUE) {
        ResetEvent(overlapped.hEvent);
        bool connected = ConnectNamedPipe(waiting_, &overlapped) != 0;
        if (!connected) {
            const DWORD error = GetLastError();
            // The client opened the pipe between its creation and this call, so it is already
            // connected.
            if (error == ERROR_PIPE_CONNECTED) {
                connected = true;
            } else if (error == ERROR_IO_PENDING) {
                while (!stopping_.load() && WaitForSingleObject(overlapped.hEvent, 100) != WAIT_OBJECT_0) {
                }
                DWORD n = 0;
                if (stopping_.load()) {
                    // The pending connect uses the OVERLAPPED on this thread's stack, so it is
                    // cancelled and waited out before the loop leaves.
                    CancelIo(waiting_);
                    GetOverlappedResult(waiting_, &overlapped, &n, TRUE);
                    break;
                }
                connected = GetOverlappedResult(waiting_, &overlapped, &n, FALSE) != 0;
            }
        }
        if (!connected) {
            // The client came and went before it was seen: offer the pipe again.
            DisconnectNamedPipe(waiting_);
            continue;
        }
        const HANDLE pipe = waiting_;
        // The next instance is created before the session starts, so a reconnecting client finds
        // one waiting.
        waiting_ = createInstance();
        sessions_.launch([this, pipe] {
            {
                OverlappedChannel channel(pipe, stopping_);
                Session(state_, channel, "pipe", path_, stopping_).run();
            }
            DisconnectNamedPipe(pipe);
            CloseHandle(pipe);
        });
    }
    CloseHandle(overlapped.hEvent);
}

void PipeServer::stop() {
    if (acceptor_.joinable()) acceptor_.join();
    sessions_.joinAll();
    if (waiting_ != INVALID_HANDLE_VALUE) CloseHandle(waiting_);
    waiting_ = INVALID_HANDLE_VALUE;
}

}  // namespace quillon::testprinter
