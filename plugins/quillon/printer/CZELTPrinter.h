// One opened printer connection: owns the device layer's printer handle and
// performs every byte exchange of the printer API on it.
//
// Every member runs on its caller's thread, which holds the printer's use
// lock (exclusively for I/O, close, reconnect and the delay time). The object
// takes no lock of its own. Int results are 0 or a device I/O code
// (zelt_io_error); each sets the last error.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "plugins/quillon/printer/PrinterBase.h"
#include "plugins/quillon/printer/download/DownloadProgress.h"

struct SdkPrinterHandle;
namespace ZeltCommon {
class DownloadBase;
}

class CZELTPrinter : public PrinterBase {
public:
    // A DFU-mode printer stands for a device in firmware-update mode: it
    // opens no port, and I/O on it fails with -6.
    explicit CZELTPrinter(bool dfuMode);
    // close(), then the attached downloader is deleted.
    ~CZELTPrinter() override;

    // Creates the handle for the model, opens the port by desc (a connection
    // text or URI) and enters the printer in the registry. Called on an open
    // printer it changes nothing and returns the last error.
    int open(const std::string& model, const std::string& desc);
    // Closes the port, destroys the handle and leaves the registry. A failed
    // close keeps the handle and the registry entry.
    int close();
    // Closes and reopens the port (up to ten attempts, 500 ms apart, after a
    // 1 s pause). An empty desc means the printer's own; a USB printer is
    // reopened by the reconnect type and keeps its desc.
    int reConnect(const std::string& desc);
    bool isOpen() const { return handle_ != nullptr; }
    // Drops the printer's USB monitor registration (printers register none).
    void removeUsbMonitor();

    int writeData(const std::string& bytes);
    // Writes the buffer; while the device reports a write time-out it waits
    // 100 ms and sends what has not gone out yet. Ten time-outs in a row
    // without a byte going out end the write with -322.
    int sendData(const void* data, int length);

    // The three read modes; each appends to the read buffer. Result 0 when the
    // read buffer holds bytes afterwards, also when the port failed after
    // earlier chunks (the failed call's own bytes are not kept); a failure
    // with nothing read gives -331.
    // EOF: until a zero byte (kept) or trytime polls (0 counts as 1) found
    // nothing more; -332 when no byte came. A reply longer than one 4096-byte
    // chunk is read on to its end, up to 1 MiB (1,048,576 bytes, zero byte
    // included): a longer one ends the read with -2.
    int ReadDataEOF(int trytime);
    // Exist: whatever arrives, polling up to trytime times (0 counts as 1)
    // with the delay time between empty polls; 0 also when nothing came.
    int ReadDataExist(int trytime);
    // Full: len bytes; empty reads use up tries (chunks that bring bytes do
    // not), at least one read is made. Requests above 4096 bytes are read in
    // several chunks. The caller compares the length.
    int ReadDataFull(unsigned len, int trytime);
    int clearAndReadDataEOF(int trytime);
    int clearAndReadDataExist(int trytime);
    int clearAndReadDataFull(unsigned len, int trytime);
    std::string getReadBuffer() const { return readBuffer_; }
    void clearReadBuffer() { readBuffer_.clear(); }
    // One poll for stale input, then an empty read buffer.
    void drainInput();
    // One Exist poll of what has already arrived, into an emptied read
    // buffer, with no pause after it: a check between the steps of an
    // exchange that must not slow the exchange down.
    int clearAndPollInput();

    // The pause between read polls; returns the old one. The 20 ms lower
    // bound is applied by the operation layer.
    std::int64_t setDelayTime(std::int64_t ms);
    std::int64_t delayTime() const { return delayTime_; }
    // "AUTO", "VIDPID" or "SN" (exact); other texts change nothing.
    void setReConnectType(const std::string& type);
    int reConnectType() const { return reConnectType_; }
    int lastError() const { return lastError_; }

    // The printer command line (the caller holds the use lock).
    int doCommand(const std::string& arguments);
    int doQuotedCommand(const std::string& argument);
    int setValCommand(const std::string& key, const std::string& value);
    // getval query: drains stale input, writes the query, pauses delayMs
    // (when above 0) and reads the reply: fullLen bytes (1 to 127) or, with
    // 0, whatever arrives within tries polls. Returns the reply, possibly "".
    std::string readValCommand(const std::string& key, int tries, std::int8_t fullLen, int delayMs);
    // The same for a reply ended by a zero byte.
    std::string readValCommandEOF(const std::string& key, int tries, int delayMs);
    // Storage used and remaining, in the printer's decimal answers to
    // "use_capacity" (or "used_capacity") and "remain_capacity" (or
    // "free_capacity"), unsigned 64-bit (stores hold more than 2 GB). 698
    // when a pair gives nothing. A reply that is no number throws
    // mylib::StringError.
    int getCapacity(std::uint64_t* used, std::uint64_t* remaining);

    // The downloader belongs to the printer it is attached to and stays
    // attached after its transfer, so that its outcome can be read.
    // setDownloader deletes the one attached before (which must not be
    // transferring) and gives the new one this printer.
    void setDownloader(ZeltCommon::DownloadBase* downloader);
    ZeltCommon::DownloadBase* getDownloader() const;
    // For a transfer about to start: attaches the downloader as setDownloader
    // does and marks a transfer running, unless one runs already; then it
    // changes nothing and returns false.
    bool attachForTransfer(ZeltCommon::DownloadBase* downloader);
    // Ends the mark and releases the transfer's shared hold in one step, so
    // that whoever sees the transfer's outcome finds the printer free.
    void endTransfer();
    // The attached downloader's progress, {0, 702} without one; while the
    // transfer still holds the printer its outcome reads 702. And its
    // cancel request. Both may run beside the transfer and beside a request
    // that attaches another downloader.
    DownloadProgress downloadProgress() const;
    void cancelDownload();

private:
    std::string query(const std::string& key, int delayMs, const std::function<int()>& readReply);
    void logDeviceError(int code) const;
    int failNotOpen();
    bool readFailed(int code);
    void appendChunk(const char* mode, const char* chunk, int count);
    // One Exist poll; what it brings is appended. False when the port failed.
    bool pollExist(int& got);

    SdkPrinterHandle* handle_ = nullptr;
    const bool dfuMode_;
    std::string readBuffer_;
    std::int64_t delayTime_ = 200;
    int reConnectType_ = 2;  // 0 AUTO, 1 VIDPID, 2 SN
    int lastError_ = 0;
    std::int64_t usbMonitorId_ = 0;
    // Guards the downloader pointer and the running mark, never across I/O.
    mutable std::mutex downloaderLock_;
    ZeltCommon::DownloadBase* downloader_ = nullptr;
    bool transferRunning_ = false;
};

// A new printer, or null when none can be allocated.
CZELTPrinter* createPrinter(bool dfuMode);
