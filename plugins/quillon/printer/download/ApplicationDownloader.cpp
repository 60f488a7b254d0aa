/*
 * Sends an application file to the printer. Mode 2 asks the printer to take the named file and
 * then sends it in frames through the base's frame transfer. Any other mode sends nothing and
 * reports a failure.
 */
#include "plugins/quillon/printer/download/ApplicationDownloader.h"

#include "libmvk/util/CurrentThread.h"
#include "libmvk/util/Paths.h"
#include "plugins/quillon/printer/CZELTPrinter.h"

namespace ZeltCommon {

namespace {

// 64512 data bytes per frame, which is 63 times 1024.
constexpr std::uint32_t kFrameData = 64512;
// The printer is asked to enter download mode at most twice.
constexpr int kAttempts = 2;

}  // namespace

ApplicationDownloader::ApplicationDownloader(std::string type, std::string method,
                                             std::string path, int mode)
    : DownloadConfigBase(std::move(type), std::move(method), std::move(path), mode)
{
    category_ = "application";
}

std::string ApplicationDownloader::getFileName()
{
    return mylib::GetFileName(path_, false);
}

bool ApplicationDownloader::exitMode()
{
    return true;
}

void ApplicationDownloader::resetPacket(std::string& frame)
{
    // Only the bytes after the four magic bytes are overwritten, here with 0xFF. A frame of four
    // bytes or fewer is left as it is.
    if (frame.size() > 4)
        frame.replace(4, std::string::npos, frame.size() - 4, '\xFF');
}

void ApplicationDownloader::download()
{
    // The packet size is set again on every call, so mode 2 always ends up with the large frame.
    packetSize_ = 1024;
    if (mode_ == 2) {
        packetSize_ = kFrameData;
        PrinterUpdate_Bin2();
        return;
    }
    // No transfer exists for this method; a watcher must not wait for a
    // status that never changes.
    reportStatus(DownloadFailed);
}

bool ApplicationDownloader::enterMode()
{
    const std::string name = getFileName();
    // In mode 2, a file already stored under this name in the category ends the download before
    // any I/O.
    if (mode_ == 2 && alreadyStored(category_, name))
        return false;
    storedName_ = name;
    // Each attempt checks for a cancel first, so a cancel during the first attempt reports Cancel
    // rather than EnterModeFailed.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (cancelled()) {
            reportStatus(DownloadCancel);
            return false;
        }
        try {
            // Bytes left on the input are dropped so they cannot be read as the printer's answer.
            printer().drainInput();
            if (mode_ != 2)
                return true;
            sendItemCommand("download", category_, storedName_);
            mylib::SleepMs(200);
            std::string answer;
            // The answer is taken only when the read returns 0. Otherwise it stays empty and the
            // attempt fails.
            if (printer().clearAndReadDataFull(2, 20) == 0)
                answer = printer().getReadBuffer();
            // "OK" anywhere in the answer counts as acceptance.
            if (answer.find("OK") != std::string::npos)
                return true;
        } catch (...) {
            // A failed attempt.
        }
    }
    reportStatus(DownloadEnterModeFailed);
    return false;
}

}  // namespace ZeltCommon
