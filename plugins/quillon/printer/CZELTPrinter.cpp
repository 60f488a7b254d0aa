/*
 * Wraps one device-layer printer handle. open and close create, open and release it and keep the
 * printer registry in step; reConnect reopens the port in place; and the write and read methods
 * move bytes through it, appending every byte read to readBuffer_. A printer made in DFU mode
 * holds a marker instead of a handle, so it registers as open while every byte transfer fails with
 * the handle error. One downloader is owned at a time, guarded by downloaderLock_ together with
 * transferRunning_. The byte and reconnect paths take no lock of their own.
 */
#include "plugins/quillon/printer/CZELTPrinter.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <vector>

#include "libmvk/log/LogTemplates.h"
#include "libmvk/text/HexText.h"
#include "libmvk/text/StringOperations.h"
#include "libmvk/util/CurrentThread.h"
#include "plugins/quillon/deviceio/sdk/SdkPrinterHandle.h"
#include "plugins/quillon/deviceio/usbmon/USBMonitor.h"
#include "plugins/quillon/printer/ErrorCode.h"
#include "plugins/quillon/printer/PrinterRegistry.h"
#include "plugins/quillon/printer/PrinterState.h"
#include "plugins/quillon/printer/download/DownloadBase.h"

namespace {

// The largest single device read; each read lands in a stack buffer of this size before it is
// appended.
constexpr int kChunk = 4096;
// No real reply comes near it; a printer that streams without a zero byte
// must not hold the read (and the printer) for good.
constexpr std::size_t kLongestEofReply = 1024 * 1024;
constexpr int kWriteRetryPauseMs = 100;
// Ten write time-outs in a row with no byte sent end the write; a time-out that moved any byte
// resets the count.
constexpr int kWriteTimeoutsWithoutProgress = 10;
// After the first close, reConnect pauses 1000 ms, then makes up to 10 open attempts, each failure
// followed by 500 ms. That is at most 6000 ms of sleeping.
constexpr int kReconnectAttempts = 10;

// Stands for the handle of a DFU-mode printer; never passed to the device
// layer.
SdkPrinterHandle* const kDfuMarker =
    reinterpret_cast<SdkPrinterHandle*>(~static_cast<std::uintptr_t>(0));

// A port option as text; "" when absent or too long for its room.
std::string portOption(SdkPrinterHandle* handle, const char* name, unsigned room)
{
    // The room is zero-filled, and the text is taken up to the first zero or the room's end, so a
    // full room without a zero byte still gives a bounded text.
    std::vector<char> value(room, '\0');
    if (SdkGetPortOption(handle, name, value.data(), room) != 0)
        return std::string();
    return std::string(value.data(), strnlen(value.data(), room));
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Returns null instead of throwing when memory runs out, so the caller must test the result.
CZELTPrinter* createPrinter(bool dfuMode)
{
    return new (std::nothrow) CZELTPrinter(dfuMode);
}

CZELTPrinter::CZELTPrinter(bool dfuMode) : dfuMode_(dfuMode) {}

// close runs first, so a still-open printer leaves the registry before the downloader it owns is
// deleted.
CZELTPrinter::~CZELTPrinter()
{
    close();
    setDownloader(nullptr);
}

void CZELTPrinter::setDownloader(ZeltCommon::DownloadBase* downloader)
{
    // The old downloader is deleted under the lock, so a progress or cancel call never reaches a
    // deleted one.
    std::lock_guard<std::mutex> hold(downloaderLock_);
    try {
        delete downloader_;
    } catch (...) {
        // A downloader that fails to tear down is replaced all the same.
    }
    downloader_ = downloader;
    if (downloader_ != nullptr)
        downloader_->setPrinter(this);
}

ZeltCommon::DownloadBase* CZELTPrinter::getDownloader() const
{
    std::lock_guard<std::mutex> hold(downloaderLock_);
    return downloader_;
}

// Claims the single transfer slot before installing the downloader. A second caller while a
// transfer runs gets false, and its downloader is not taken here.
bool CZELTPrinter::attachForTransfer(ZeltCommon::DownloadBase* downloader)
{
    {
        std::lock_guard<std::mutex> hold(downloaderLock_);
        if (transferRunning_)
            return false;
        transferRunning_ = true;
    }
    setDownloader(downloader);
    return true;
}

// Frees the transfer slot and calls unlockShared under the same lock. The downloader stays
// installed, so its last progress can still be read.
void CZELTPrinter::endTransfer()
{
    std::lock_guard<std::mutex> hold(downloaderLock_);
    transferRunning_ = false;
    unlockShared();
}

DownloadProgress CZELTPrinter::downloadProgress() const
{
    std::lock_guard<std::mutex> hold(downloaderLock_);
    DownloadProgress progress =
        downloader_ != nullptr ? downloader_->getProgress() : DownloadProgress();
    // While a transfer is still marked running, a status that endsTransfer treats as final is
    // replaced by the default status. A poller therefore never sees the end before endTransfer has
    // run.
    if (transferRunning_ && endsTransfer(progress.status))
        progress.status = DownloadProgress().status;
    return progress;
}

void CZELTPrinter::cancelDownload()
{
    std::lock_guard<std::mutex> hold(downloaderLock_);
    if (downloader_ != nullptr)
        downloader_->setCancel(true);
}

void CZELTPrinter::logDeviceError(int code) const
{
    if (code == 0)
        return;
    LogError("printerid(%s) %s(%s) (Code: %d ) : %s.", getId(), model(), desc(), code,
             getSystemErrorText(code));
}

// Opening a printer that is already open does nothing and returns the last error code.
int CZELTPrinter::open(const std::string& model, const std::string& desc)
{
    if (handle_ != nullptr)
        return lastError_;
    SdkPrinterHandle* handle = kDfuMarker;
    if (!dfuMode_) {
        handle = nullptr;
        lastError_ = SdkCreatePrinter(&handle, model.c_str());
        if (lastError_ != 0) {
            // The identity is recorded even on failure, so the log line that follows names the
            // model and desc.
            setIdentity(model, desc, "", "");
            logDeviceError(lastError_);
            return lastError_;
        }
        lastError_ = SdkOpenPort(handle, desc.c_str());
        if (lastError_ != 0) {
            setIdentity(model, desc, "", "");
            logDeviceError(lastError_);
            SdkDestroyPrinter(handle);
            return lastError_;
        }
    }
    handle_ = handle;
    std::string vidpid;
    std::string sn;
    // Only a USB desc is asked for its sn (64 bytes of room) and deviceid (32). The vid/pid is the
    // second "#" piece, upper-cased, so a deviceid "a#b1c#d" gives "B1C".
    if (!dfuMode_ && desc.find("USB") != std::string::npos) {
        sn = portOption(handle_, "sn", 64);
        const auto parts = mylib::SplitString(portOption(handle_, "deviceid", 32), "#", false);
        if (parts.size() > 1)
            vidpid = upper(parts[1]);
    }
    setIdentity(model, desc, vidpid, sn);
    setState(PrinterReady);
    // Registered only after the handle, identity and state are set, so a registry reader sees a
    // complete printer.
    printerRegistry().add(this);
    return lastError_;
}

int CZELTPrinter::close()
{
    if (handle_ == nullptr)
        return lastError_;
    // The entry is dropped last, under the registry lock, which an open may
    // hold meanwhile: its duplicate test must pass this printer by.
    setClosing(true);
    // Both calls run even if the port close fails. lastError_ ends up holding the destroy result,
    // and that result alone decides whether the printer is dropped.
    if (!dfuMode_) {
        lastError_ = SdkClosePort(handle_);
        logDeviceError(lastError_);
        lastError_ = SdkDestroyPrinter(handle_);
        logDeviceError(lastError_);
    } else {
        // Nothing to release can fail; an I/O refused earlier (-6) must not
        // keep the DFU device registered for good.
        lastError_ = 0;
    }
    // When the release fails, the handle, registry entry and state are kept, so close can be tried
    // again.
    if (lastError_ == 0) {
        handle_ = nullptr;
        printerRegistry().removeById(getId());
        setState(PrinterDisconnected);
    }
    setClosing(false);
    return lastError_;
}

int CZELTPrinter::reConnect(const std::string& newDesc)
{
    if (dfuMode_)
        return 0;
    if (handle_ == nullptr)
        return failNotOpen();
    std::string text = newDesc.empty() ? desc() : newDesc;
    const bool usb = text.find("USB") != std::string::npos;
    // reConnectType_ picks the text used to find a USB printer again: 0 plain "USB", 1 "USB," plus
    // its vid/pid, 2 "USB," plus its sn. A USB printer keeps its stored desc, and only a non-USB
    // desc is replaced on success.
    if (usb) {
        if (reConnectType_ == 0)
            text = "USB";
        else if (reConnectType_ == 1)
            text = "USB," + vidpid();
        else if (reConnectType_ == 2)
            text = "USB," + sn();
    }
    lastError_ = SdkClosePort(handle_);
    setState(PrinterDisconnected);
    mylib::SleepMs(1000);
    for (int attempt = 0; attempt < kReconnectAttempts; ++attempt) {
        try {
            lastError_ = SdkOpenPort(handle_, text.c_str());
            if (lastError_ == 0) {
                if (!usb)
                    setDesc(text);
                setState(PrinterReady);
                break;
            }
        } catch (...) {
            // The attempt failed without a code; the last one stands.
        }
        LogInfo("reConnect retry...");
        mylib::SleepMs(500);
    }
    return lastError_;
}

void CZELTPrinter::removeUsbMonitor()
{
    if (desc().find("USB") != std::string::npos)
        usbMonitorRemove(usbMonitorId_);
}

int CZELTPrinter::failNotOpen()
{
    lastError_ = ZELT_IO_ERR_HANDLE;
    logDeviceError(lastError_);
    return lastError_;
}

int CZELTPrinter::writeData(const std::string& bytes)
{
    return sendData(bytes.data(), static_cast<int>(bytes.size()));
}

int CZELTPrinter::sendData(const void* data, int length)
{
    // Also refused for the DFU marker, whose value must never reach the device layer.
    if (handle_ == nullptr || handle_ == kDfuMarker)
        return failNotOpen();
    const char* next = static_cast<const char*>(data);
    int left = length;
    int idleTimeouts = 0;
    try {
        for (;;) {
            int done = 0;
            lastError_ = SdkWriteDataEx(handle_, next, left, &done);
            // Clamped so that a count outside 0..left from the device cannot move next past the
            // data.
            done = std::clamp(done, 0, left);
            if (lastError_ != ZELT_IO_ERR_WRITE_TIMEOUT)
                break;
            // Bytes that went out before the time-out are not sent again.
            next += done;
            left -= done;
            // For example, with 1000 bytes, a time-out after 600 leaves 400 and resets the count.
            // Ten further time-outs that send nothing end the write with the time-out code.
            idleTimeouts = done > 0 ? 0 : idleTimeouts + 1;
            if (idleTimeouts >= kWriteTimeoutsWithoutProgress)
                break;
            LogInfo("printerid(%s), sendData Sleep: %d ms ", getId(), delayTime_);
            mylib::SleepMs(kWriteRetryPauseMs);
        }
    } catch (...) {
        // The device call failed without a code; the last one stands.
    }
    logDeviceError(lastError_);
    return lastError_;
}

// Zero and a read time-out both pass here, because the caller decides what an empty read means.
// Any other code is logged and collapsed into the generic read error.
bool CZELTPrinter::readFailed(int code)
{
    if (code == 0 || code == ZELT_IO_ERR_READ_TIMEOUT)
        return false;
    logDeviceError(code);
    lastError_ = ZELT_IO_ERR_READ;
    return true;
}

void CZELTPrinter::appendChunk(const char* mode, const char* chunk, int count)
{
    // The hex text of every chunk is built only for a line that is kept.
    if (!theLogManager.Drops(LLInfo))
        LogInfo(std::string("printerid(%s), ") + mode + ": %s ", getId(),
                mylib::BytesToHex(std::string(chunk, static_cast<std::size_t>(count)), true));
    readBuffer_.append(chunk, static_cast<std::size_t>(count));
}

int CZELTPrinter::ReadDataEOF(int trytime)
{
    if (handle_ == nullptr || handle_ == kDfuMarker)
        return failNotOpen();
    // A trytime of 0 still makes one try. start marks where this call's bytes begin, since
    // readBuffer_ may already hold earlier data.
    const int tries = trytime == 0 ? 1 : trytime;
    const char end = '\0';
    const std::size_t start = readBuffer_.size();
    try {
        for (;;) {
            const std::size_t taken = readBuffer_.size() - start;
            // The cap was reached with no zero byte yet. The bytes are kept, but the buffer error
            // is returned directly, bypassing the final rule.
            if (taken == kLongestEofReply) {
                lastError_ = ZELT_IO_ERR_BUFFER;
                return lastError_;
            }
            // Each read asks only for what remains below the cap; with 1048000 bytes taken, only
            // 576 are asked.
            const int room = static_cast<int>(std::min<std::size_t>(kChunk, kLongestEofReply - taken));
            char chunk[kChunk] = {};
            int got = 0;
            const int rc =
                SdkReadMarkedEx(handle_, chunk, 0, room, nullptr, &end, &got, tries, delayTime_);
            // The chunk is full and the zero byte is still to come: read on,
            // so that a long reply arrives whole.
            if (rc == ZELT_IO_ERR_BUFFER && got > 0) {
                appendChunk("ReadDataEOF", chunk, got);
                continue;
            }
            if (readFailed(rc))
                break;
            if (got > 0)
                appendChunk("ReadDataEOF", chunk, got);
            // Success only when this call added bytes; otherwise the time-out code.
            lastError_ = readBuffer_.size() > start ? 0 : ZELT_IO_ERR_READ_TIMEOUT;
            break;
        }
    } catch (...) {
        lastError_ = ZELT_IO_ERR_READ;
    }
    // Any bytes in the buffer, from this call or earlier, make the result 0 whatever lastError_
    // holds.
    return readBuffer_.empty() ? lastError_ : 0;
}

// Polls with no end marker until a byte arrives or the buffer is already non-empty, pausing
// delayTime_ after each empty poll. trytime 3 gives three polls, 0 gives one poll and one pause,
// and a negative trytime gives one poll and no pause.
int CZELTPrinter::ReadDataExist(int trytime)
{
    if (handle_ == nullptr || handle_ == kDfuMarker)
        return failNotOpen();
    int tries = trytime == 0 ? 1 : trytime;
    try {
        for (;;) {
            int got = 0;
            if (!pollExist(got))
                break;
            if (got > 0) {
                lastError_ = 0;
                break;
            }
            if (!readBuffer_.empty()) {
                lastError_ = 0;
                break;
            }
            if (tries <= 0)
                break;
            --tries;
            LogInfo("printerid(%s), ReadDataExist Sleep: %d ms ", getId(), delayTime_);
            mylib::SleepMs(delayTime_);
            if (tries <= 0)
                break;
        }
    } catch (...) {
        lastError_ = ZELT_IO_ERR_READ;
    }
    return readBuffer_.empty() ? lastError_ : 0;
}

// trytime counts only empty reads. A read that returns bytes continues without spending a try,
// while a trytime of 0 or less allows only one read. The loop ends once this call has gathered len
// bytes.
int CZELTPrinter::ReadDataFull(unsigned len, int trytime)
{
    if (handle_ == nullptr || handle_ == kDfuMarker)
        return failNotOpen();
    unsigned wanted = len;
    unsigned total = 0;
    try {
        do {
            char chunk[kChunk] = {};
            int got = 0;
            // ask never exceeds the remaining wanted count, so this call never gathers more than
            // len bytes.
            const int ask = static_cast<int>(std::min<unsigned>(wanted, kChunk));
            const int rc = SdkReadData(handle_, chunk, ask, &got);
            got = std::clamp(got, 0, ask);
            if (readFailed(rc))
                break;
            lastError_ = rc;
            if (got == 0) {
                if (len == 0 || trytime <= 0)
                    break;
                --trytime;
                LogInfo("printerid(%s), ReadDataFull Sleep: %d ms ", getId(), delayTime_);
                mylib::SleepMs(delayTime_);
                continue;
            }
            appendChunk("ReadDataFull", chunk, got);
            total += static_cast<unsigned>(got);
            wanted -= static_cast<unsigned>(got);
            if (total >= len) {
                lastError_ = 0;
                break;
            }
            mylib::SleepMs(delayTime_);
        } while (trytime > 0);
    } catch (...) {
        lastError_ = ZELT_IO_ERR_READ;
    }
    return readBuffer_.empty() ? lastError_ : 0;
}

int CZELTPrinter::clearAndReadDataEOF(int trytime)
{
    // The clear variants start from an empty buffer, so the reply holds only this call's bytes;
    // the plain reads append.
    readBuffer_.clear();
    return ReadDataEOF(trytime);
}

int CZELTPrinter::clearAndReadDataExist(int trytime)
{
    readBuffer_.clear();
    return ReadDataExist(trytime);
}

bool CZELTPrinter::pollExist(int& got)
{
    char chunk[kChunk] = {};
    got = 0;
    // A single read of up to kChunk bytes with no end marker; a read time-out counts as no data.
    const int rc = SdkReadMarked(handle_, chunk, 0, kChunk, nullptr, nullptr, &got, 0);
    if (readFailed(rc))
        return false;
    lastError_ = rc;
    if (got > 0)
        appendChunk("ReadDataExist", chunk, got);
    return true;
}

int CZELTPrinter::clearAndPollInput()
{
    readBuffer_.clear();
    // The buffer is cleared before the open test, so a closed printer also loses earlier bytes.
    if (handle_ == nullptr || handle_ == kDfuMarker)
        return failNotOpen();
    try {
        int got = 0;
        pollExist(got);
    } catch (...) {
        lastError_ = ZELT_IO_ERR_READ;
    }
    return readBuffer_.empty() ? lastError_ : 0;
}

int CZELTPrinter::clearAndReadDataFull(unsigned len, int trytime)
{
    readBuffer_.clear();
    return ReadDataFull(len, trytime);
}

// On an open printer, discards whatever input is waiting, using one poll plus one delayTime_ pause
// when nothing is pending.
void CZELTPrinter::drainInput()
{
    if (!isOpen())
        return;
    clearAndReadDataExist(0);
    readBuffer_.clear();
}

// Returns the previous delay. Any value is stored as given and used for later pauses and read
// waits.
std::int64_t CZELTPrinter::setDelayTime(std::int64_t ms)
{
    const std::int64_t old = delayTime_;
    delayTime_ = ms;
    return old;
}

// Matching is case-sensitive, and any other text leaves the current mode unchanged.
void CZELTPrinter::setReConnectType(const std::string& type)
{
    if (type == "AUTO")
        reConnectType_ = 0;
    else if (type == "VIDPID")
        reConnectType_ = 1;
    else if (type == "SN")
        reConnectType_ = 2;
}
