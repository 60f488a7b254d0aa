/*
 * Carries bytes over a handle opened for overlapped I/O. At most one read is outstanding, and it
 * survives between calls: a read that outlasts the caller's time-out stays pending and is
 * collected by a later call. Bytes beyond what a caller asks for wait in leftover_. A write blocks
 * until every byte is out, and gives up only on an error or once the stopping flag is set.
 */
#include "OverlappedChannel.h"

#include <algorithm>
#include <cstring>

namespace quillon::testprinter {

namespace {

constexpr DWORD kReadSize = 65536;
constexpr DWORD kWriteWaitMs = 100;

}  // namespace

OverlappedChannel::OverlappedChannel(HANDLE handle, const std::atomic<bool>& stopping)
    : handle_(handle), stopping_(stopping), readBuffer_(kReadSize) {
    // Both events are manual-reset, so each read and write resets its event before it starts.
    readOverlapped_.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    writeOverlapped_.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

OverlappedChannel::~OverlappedChannel() {
    // A pending read still targets readOverlapped_ and readBuffer_. It is cancelled and waited out
    // so the system never writes into them after they are freed.
    if (readPending_) {
        CancelIo(handle_);
        DWORD n = 0;
        GetOverlappedResult(handle_, &readOverlapped_, &n, TRUE);
    }
    CloseHandle(readOverlapped_.hEvent);
    CloseHandle(writeOverlapped_.hEvent);
}

int OverlappedChannel::read(char* buffer, int size, int timeoutMs) {
    if (leftover_.empty()) {
        DWORD n = 0;
        // After a time-out readPending_ is still set, so this call waits on the same read instead
        // of issuing a second one.
        if (!readPending_) {
            ResetEvent(readOverlapped_.hEvent);
            if (ReadFile(handle_, readBuffer_.data(), kReadSize, &n, &readOverlapped_)) {
                leftover_.assign(readBuffer_.data(), n);
            } else if (GetLastError() == ERROR_IO_PENDING) {
                readPending_ = true;
            } else {
                return -1;
            }
        }
        if (readPending_) {
            // A time-out returns 0 and keeps the read pending; a completed read fills leftover_
            // with its n bytes.
            if (WaitForSingleObject(readOverlapped_.hEvent, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) return 0;
            readPending_ = false;
            if (!GetOverlappedResult(handle_, &readOverlapped_, &n, FALSE)) return -1;
            leftover_.assign(readBuffer_.data(), n);
        }
    }
    // A serial line's read ends empty when its time-out passes.
    const size_t count = std::min(leftover_.size(), static_cast<size_t>(size));
    std::memcpy(buffer, leftover_.data(), count);
    leftover_.erase(0, count);
    return static_cast<int>(count);
}

bool OverlappedChannel::write(const std::string& bytes) {
    size_t written = 0;
    // WriteFile may report fewer bytes than asked, so the loop sends the rest from where it
    // stopped.
    while (written < bytes.size()) {
        ResetEvent(writeOverlapped_.hEvent);
        DWORD n = 0;
        if (!WriteFile(handle_, bytes.data() + written, static_cast<DWORD>(bytes.size() - written), &n,
                       &writeOverlapped_)) {
            if (GetLastError() != ERROR_IO_PENDING) return false;
            // The wait runs in 100 ms slices so a stop request is noticed. The stalled write is
            // then cancelled and waited out before its OVERLAPPED can be reused or freed.
            while (WaitForSingleObject(writeOverlapped_.hEvent, kWriteWaitMs) != WAIT_OBJECT_0) {
                if (stopping_.load()) {
                    CancelIo(handle_);
                    GetOverlappedResult(handle_, &writeOverlapped_, &n, TRUE);
                    return false;
                }
            }
            if (!GetOverlappedResult(handle_, &writeOverlapped_, &n, FALSE)) return false;
        }
        written += n;
    }
    return true;
}

}  // namespace quillon::testprinter
