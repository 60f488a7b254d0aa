/*
 * Holds the steps every downloader shares: reading the whole source file, checking the printer and
 * the file, and resetting progress. It also turns each step's status into a stored code, a log
 * line and, for progress, a callback. beginTransfer chains the cancel reset, resetProgress,
 * checkHandle and readFile, and every failure stores a status that getProgress reports. Status,
 * progress and the cancel flag are atomics, so getProgress and setCancel from other threads see
 * them while download runs.
 */
#include "plugins/quillon/printer/download/DownloadBase.h"

#include <cstdio>
#include <memory>

#include "libmvk/error/Exception.h"
#include "libmvk/log/LogTemplates.h"
#include "libmvk/util/Files.h"
#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/ErrorCode.h"

namespace ZeltCommon {

namespace {

// Maps a step to the code that getProgress answers and to the line that is logged for it.
struct StatusLine {
    int status;
    int code;
    const char* line;
};

// Every step but progress (2) and completion (0), which have their own order.
const StatusLine kStatusLines[] = {
    {DownloadException, ERROR_EXCEPTION, "printerid(%s), download Exception."},
    {DownloadStart, ERROR_CUSTOM_Start, "printerid(%s), download start."},
    {DownloadCancel, ERROR_CUSTOM_Cancel, "printerid(%s), download Cancel."},
    {DownloadRestartPrinterFailed, ERROR_CUSTOM_RestartPrinterFailed,
     "printerid(%s), download RestartPrinterFailed."},
    {DownloadEnterModeFailed, ERROR_CUSTOM_EnterModeFailed,
     "printerid(%s), download EnterModeFailed."},
    {DownloadFileIsNull, ERROR_CUSTOM_FileIsNull, "printerid(%s), download FileIsNull."},
    {DownloadDataIsMissed, ERROR_CUSTOM_DataIsMissed, "printerid(%s), download DataIsMissed."},
    {DownloadSlaveResponseFailed, ERROR_CUSTOM_SlaveResponseFailed,
     "printerid(%s), download SlaveResponseFailed."},
    {DownloadSpaceNotEnough, ERROR_CUSTOM_SpaceNotEnough,
     "printerid(%s), download SpaceNotEnough."},
    {DownloadFailed, ERROR_FAILED, "printerid(%s), download ERROR_FAILED."},
};

// Closes the file on every exit from readFile, the throwing ones included.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

DownloadBase::DownloadBase(std::string type, std::string method, std::string path, int mode)
    : type_(std::move(type)), method_(std::move(method)), path_(std::move(path)), mode_(mode)
{
}

DownloadBase::~DownloadBase() = default;

bool DownloadBase::enterMode()
{
    return true;
}

bool DownloadBase::exitMode()
{
    return true;
}

void DownloadBase::resetPacket(std::string& frame)
{
    // The four magic bytes stay; everything after them becomes 0x00. A frame of four bytes or
    // fewer is left as it is.
    if (frame.size() > 4)
        frame.replace(4, std::string::npos, frame.size() - 4, '\0');
}

std::string DownloadBase::readFile()
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path_.c_str(), "rb"));
    if (!file)
        throw mylib::Exception(path_.c_str(), "CAN NOT OPEN FILE");
    // The 64-bit seek and tell give the true size of files above 2 GB.
    if (_fseeki64(file.get(), 0, SEEK_END) != 0)
        throw mylib::Exception(path_.c_str(), "CAN NOT GET FILE SIZE");
    const long long size = _ftelli64(file.get());
    // A negative size means the tell failed. A size above max_size could not be held in a string.
    if (size < 0 || static_cast<unsigned long long>(size) > std::string().max_size())
        throw mylib::Exception(path_.c_str(), "CAN NOT GET FILE SIZE");
    std::rewind(file.get());
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // An empty file skips the read. A short read throws, so a partly read file is never returned.
    if (size > 0 && std::fread(&bytes[0], 1, bytes.size(), file.get()) != bytes.size())
        throw mylib::Exception(path_.c_str(), "CAN NOT READ FILE");
    return bytes;
}

void DownloadBase::setCallback(DownloadProgressCallback callback, void* context)
{
    callback_ = callback;
    context_ = context;
}

DownloadProgress DownloadBase::getProgress() const
{
    DownloadProgress copy;
    copy.progress = progress_.load();
    copy.status = status_.load();
    return copy;
}

std::string DownloadBase::printerId() const
{
    // Without a printer there is no id to name; the line says so.
    return printer_ != nullptr ? printer_->getId() : std::string("null");
}

void DownloadBase::reportStatus(int status, double progress)
{
    if (status == DownloadProgressStep) {
        // The new progress is cut to a whole percent and must exceed the stored value. With 12.7
        // stored, 13.2 passes (13 > 12.7), is stored and calls back with 13. A later 13.9 gives
        // 13, which is not above 13.2, so it is dropped.
        const int whole = static_cast<int>(progress);
        if (static_cast<double>(whole) <= progress_.load())
            return;
        progress_.store(progress);
        LogInfo("printerid(%s), Progress %d", printerId(), progress);
        if (callback_ != nullptr)
            callback_(whole, context_);
        return;
    }
    // Completion stores CODE_SUCCESS directly instead of going through the table.
    if (status == DownloadCompleted) {
        LogInfo("printerid(%s), download completed.", printerId());
        status_.store(CODE_SUCCESS);
        return;
    }
    // A status that is neither progress, completion nor a table entry stores and logs nothing.
    for (const StatusLine& entry : kStatusLines) {
        if (entry.status == status) {
            status_.store(entry.code);
            LogInfo(entry.line, printerId());
            return;
        }
    }
}

bool DownloadBase::checkHandle()
{
    if (printer_ == nullptr) {
        LogInfo("printerid(%s), download invalid handle.", printerId());
        // A missing printer stores -1 directly; no table entry covers it.
        status_.store(-1);
        return false;
    }
    if (mylib::FileExists(path_))
        return true;
    reportStatus(DownloadFileIsNull);
    return false;
}

bool DownloadBase::beginTransfer(std::string& data)
{
    // The cancel flag is cleared first, so a cancel left from an earlier run does not stop this
    // one.
    setCancel(false);
    resetProgress();
    if (!checkHandle())
        return false;
    try {
        data = readFile();
    } catch (...) {
        reportStatus(DownloadException);
        return false;
    }
    // An empty source gets the same status as a missing one.
    if (data.empty()) {
        reportStatus(DownloadFileIsNull);
        return false;
    }
    return true;
}

}  // namespace ZeltCommon
