// A named pipe standing in for a device: the test holds the server end and
// plays the device, a dev_stream opens the client end by its path.
#pragma once

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

class PipePeer {
public:
    enum Mode { kBytes, kMessages };

    // buffer_size is the pipe's buffer in each direction: a writer blocks
    // once that much waits unread.
    explicit PipePeer(Mode mode = kBytes, DWORD buffer_size = 65536);
    ~PipePeer();
    PipePeer(const PipePeer&) = delete;
    PipePeer& operator=(const PipePeer&) = delete;

    bool ok() const { return server_ != INVALID_HANDLE_VALUE; }
    const std::string& path() const { return path_; }

    // The device sends bytes now, or from a thread after a pause.
    void send(const std::string& bytes);
    void send_later(DWORD delay_ms, const std::string& bytes);

    // The device takes everything the stream writes until the stream end
    // closes, one entry per read (in message mode: per WriteFile of the
    // stream).
    void start_reading();
    std::vector<std::string> wait_reads();

    // The device goes away.
    void close();

private:
    std::string path_;
    HANDLE server_ = INVALID_HANDLE_VALUE;
    std::vector<std::thread> threads_;
    std::thread reader_;
    std::vector<std::string> reads_;
};
