// A connection over a handle opened for overlapped I/O: the server end of a
// named pipe, or a serial line.
#pragma once

#include <windows.h>

#include <atomic>
#include <vector>

#include "ByteChannel.h"

namespace quillon::testprinter {

class OverlappedChannel : public ByteChannel {
public:
    // The handle stays the caller's; the stopping flag ends a stalled write.
    OverlappedChannel(HANDLE handle, const std::atomic<bool>& stopping);
    // Cancels a read still pending.
    ~OverlappedChannel() override;
    OverlappedChannel(const OverlappedChannel&) = delete;
    OverlappedChannel& operator=(const OverlappedChannel&) = delete;

    int read(char* buffer, int size, int timeoutMs) override;
    bool write(const std::string& bytes) override;

private:
    HANDLE handle_;
    const std::atomic<bool>& stopping_;
    OVERLAPPED readOverlapped_{};
    OVERLAPPED writeOverlapped_{};
    std::vector<char> readBuffer_;
    bool readPending_ = false;
    // Bytes a read brought beyond what the caller asked for.
    std::string leftover_;
};

}  // namespace quillon::testprinter
