// Firmware as a DFU image file (mode 4): records of a 76-byte header, whose
// bytes 4 to 7 give the image length, and the image. The printer answers
// one byte after each header and one after each whole image. A printer that
// answers more often (for instance every chunk of an image) gets out of step
// with that exchange; bytes already waiting where no answer is due show it.
#include <string>

#include "libmvk/log/LogTemplates.h"
#include "libmvk/util/CurrentThread.h"
#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/ErrorCode.h"
#include "plugins/quillon/printer/download/FirmwareDownloader.h"

namespace ZeltCommon {

namespace {

constexpr std::size_t kHeaderSize = 76;
constexpr int kImageReplyAttempts = 100;

struct ImgError {
    int code;
    const char* line;
};

const ImgError kImgErrors[] = {
    {ERROR_CUSTOM_DOWNLOAD_RESPONSE_YMODEM_Type,
     "printerid(%s), firmware update img failed, err_Type."},
    {ERROR_CUSTOM_DOWNLOAD_RESPONSE_YMODEM_Head,
     "printerid(%s),firmware update img failed, err_Head."},
    {ERROR_CUSTOM_DOWNLOAD_RESPONSE_YMODEM_Crc,
     "printerid(%s),firmware update img failed, err_Crc."},
    {ERROR_CUSTOM_DOWNLOAD_RESPONSE_YMODEM_Storage,
     "printerid(%s),firmware update img failed, err_Storage."},
    {ERROR_CUSTOM_DOWNLOAD_RESPONSE_YMODEM_StorageCheck,
     "printerid(%s),firmware update img failed, err_StorageCheck."},
    {ERROR_CUSTOM_DOWNLOAD_RESPONSE_YMODEM_Name,
     "printerid(%s),firmware update img failed, err_Name."},
};

std::uint32_t imageLength(const std::string& data, std::size_t header)
{
    std::uint32_t value = 0;
    for (int i = 7; i >= 4; --i)
        value = (value << 8) | static_cast<unsigned char>(data[header + static_cast<std::size_t>(i)]);
    return value;
}

}  // namespace

bool FirmwareDownloader::answersOutOfStep()
{
    // Only looks at what has arrived, without a pause: the default exchange
    // waits no longer and its bytes on the wire stay the same.
    printer().clearAndPollInput();
    const std::size_t waiting = printer().getReadBuffer().size();
    if (waiting == 0)
        return false;
    LogError("printerid(%s), firmware update img failed, %d answer bytes out of step.", printerId(),
             static_cast<long long>(waiting));
    reportStatus(DownloadSlaveResponseFailed);
    return true;
}

bool FirmwareDownloader::checkImgResponse(const std::string& answer)
{
    const auto code = static_cast<signed char>(answer[0]);
    if (code == 0)
        return true;
    if (code >= 1 && code <= 6) {
        const ImgError& error = kImgErrors[code - 1];
        storeStatus(error.code);
        LogError(error.line, printerId());
    } else {
        // A byte the printer does not define still ends the transfer; its
        // status must end too.
        LogError("printerid(%s), firmware update img failed, reply %d.", printerId(),
                 static_cast<int>(code));
        reportStatus(DownloadSlaveResponseFailed);
    }
    return false;
}

void FirmwareDownloader::dfuImgTransfer()
{
    std::string data;
    if (!beginTransfer(data))
        return;
    try {
        enterMode();
        printer().drainInput();
        if (cancelled()) {
            reportStatus(DownloadCancel);
            return;
        }
        reportStatus(DownloadStart);

        const std::size_t size = data.size();
        const auto percent = [size](std::size_t sent) {
            return static_cast<double>(sent) / static_cast<double>(size) * 100.0;
        };
        std::size_t pos = 0;
        std::size_t sent = 0;
        while (pos < size) {
            if (cancelled()) {
                reportStatus(DownloadCancel);
                return;
            }
            // A record cut short by the end of the file is not an image the
            // printer could take; it ends the transfer as invalid data.
            if (size - pos < kHeaderSize) {
                LogError("printerid(%s), firmware update img failed, record header cut short "
                         "at byte %d.",
                         printerId(), static_cast<long long>(pos));
                storeStatus(ERROR_CUSTOM_FileDataIsInvalid);
                return;
            }
            if (answersOutOfStep())
                return;
            printer().writeData(data.substr(pos, kHeaderSize));
            mylib::SleepMs(200);
            printer().clearAndReadDataFull(1, 6);
            std::string answer = printer().getReadBuffer();
            if (answer.size() != 1) {
                reportStatus(DownloadDataIsMissed);
                return;
            }
            if (!checkImgResponse(answer))
                return;
            const std::size_t length = imageLength(data, pos);
            pos += kHeaderSize;
            sent += kHeaderSize;
            if (length > size - pos) {
                LogError("printerid(%s), firmware update img failed, image of %d bytes runs past "
                         "the end of the file.",
                         printerId(), static_cast<long long>(length));
                storeStatus(ERROR_CUSTOM_FileDataIsInvalid);
                return;
            }
            for (std::size_t done = 0; done < length;) {
                if (cancelled()) {
                    reportStatus(DownloadCancel);
                    return;
                }
                const std::size_t chunk = std::min<std::size_t>(packetSize_, length - done);
                printer().writeData(data.substr(pos + done, chunk));
                done += chunk;
                sent += chunk;
                reportStatus(DownloadProgressStep, percent(sent));
            }
            answer.clear();
            for (int attempt = 0; attempt < kImageReplyAttempts; ++attempt) {
                printer().clearAndReadDataFull(1, 6);
                answer = printer().getReadBuffer();
                if (!answer.empty())
                    break;
                mylib::SleepMs(1000);
            }
            if (answer.size() != 1) {
                reportStatus(DownloadDataIsMissed);
                return;
            }
            if (!checkImgResponse(answer))
                return;
            pos += length;
            reportStatus(DownloadProgressStep, percent(sent));
        }
        if (answersOutOfStep())
            return;
        reportStatus(DownloadCompleted);
        reportStatus(DownloadProgressStep, 100.0);
        exitMode();
    } catch (...) {
        reportStatus(DownloadException);
    }
}

}  // namespace ZeltCommon
