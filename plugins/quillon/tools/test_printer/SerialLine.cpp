/*
 * Opens a COM port for overlapped I/O at 115200 baud, 8 data bits, no parity and one stop bit,
 * then serves it from one thread that runs sessions one after another over the same channel. A
 * session that ends by a drop opens a new connection record on the next pass; a session that
 * reports its channel ended stops the thread.
 */
#include "SerialLine.h"

#include "OverlappedChannel.h"
#include "PrinterState.h"
#include "Session.h"

namespace quillon::testprinter {

bool SerialLine::open(const std::string& port, std::string* error) {
    port_ = port;
    // The device-namespace prefix lets CreateFileA open any port name, including those past COM9.
    const std::string path = "\\\\.\\" + port;
    handle_ = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OVERLAPPED, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
        *error = "com: cannot open " + port + ": " + std::to_string(GetLastError());
        return false;
    }
    SetupComm(handle_, 65536, 65536);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    GetCommState(handle_, &dcb);
    dcb.BaudRate = CBR_115200;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    SetCommState(handle_, &dcb);
    // A read ends 10 ms after the last byte came, or empty after 100 ms.
    COMMTIMEOUTS timeouts{10, 0, 100, 0, 0};
    SetCommTimeouts(handle_, &timeouts);
    // Discards bytes left over from before the port was opened, so the first session records only
    // new traffic.
    PurgeComm(handle_, PURGE_RXCLEAR | PURGE_TXCLEAR);
    return true;
}

void SerialLine::start() {
    server_ = std::thread([this] {
        OverlappedChannel channel(handle_, stopping_);
        while (!stopping_.load()) {
            if (Session(state_, channel, "com", port_, stopping_).run()) break;
        }
    });
}

void SerialLine::stop() {
    if (server_.joinable()) server_.join();
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
}

}  // namespace quillon::testprinter
