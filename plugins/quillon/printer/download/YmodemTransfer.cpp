// Firmware over YMODEM (mode 3): 31, C, the header block with path and size,
// 1024-byte data blocks, 04, the end block, 33. Every CRC is CRC-16/XMODEM
// of the block's data, written low byte first.
#include <string>

#include "libmvk/log/LogTemplates.h"
#include "libmvk/util/CurrentThread.h"
#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/ErrorCode.h"
#include "plugins/quillon/printer/download/Checksums.h"
#include "plugins/quillon/printer/download/FirmwareDownloader.h"

namespace ZeltCommon {

namespace {

constexpr std::size_t kHeaderData = 128;
constexpr std::size_t kBlockData = 1024;

// Frames one block: the start byte (01 for the 128-byte header, 02 for 1024-byte data, as the
// callers use it), the block number's low byte, 0xFF minus that byte, the data, then the CRC.
// Block 1 gives 01 FE, and block 256 wraps to 00 FF.
std::string block(char start, unsigned number, std::string data)
{
    const std::uint16_t crc = calcCrc16(data, static_cast<std::uint16_t>(data.size()));
    std::string bytes;
    bytes.reserve(data.size() + 5);
    bytes.push_back(start);
    bytes.push_back(static_cast<char>(number & 0xFF));
    bytes.push_back(static_cast<char>(0xFF - (number & 0xFF)));
    bytes += data;
    bytes.push_back(static_cast<char>(crc & 0xFF));
    bytes.push_back(static_cast<char>(crc >> 8));
    return bytes;
}

// An answer counts as acknowledged when byte 06 appears anywhere in it, not only at the front.
bool hasAck(const std::string& answer)
{
    return answer.find('\x06') != std::string::npos;
}

}  // namespace

// Waits pauseMs, reads, and checks only the first byte. An empty read reports DownloadDataIsMissed
// and a different first byte reports DownloadSlaveResponseFailed; in both cases the caller stops.
bool FirmwareDownloader::expectByte(char expected, int pauseMs)
{
    mylib::SleepMs(pauseMs);
    printer().clearAndReadDataFull(1, 6);
    const std::string answer = printer().getReadBuffer();
    if (answer.empty()) {
        reportStatus(DownloadDataIsMissed);
        return false;
    }
    if (answer[0] != expected) {
        reportStatus(DownloadSlaveResponseFailed);
        return false;
    }
    return true;
}

void FirmwareDownloader::ymodemTransfer()
{
    std::string data;
    if (!beginTransfer(data))
        return;
    try {
        const std::size_t size = data.size();
        // The header field is the path, a NUL, then the size in decimal. A 120-byte path with size
        // 2500 gives 125 bytes, which are padded with NULs to 128 below.
        std::string header = path_ + '\0' + std::to_string(size);
        // The path is sent whole; one that leaves no room in the header
        // field is refused before the printer is switched.
        if (header.size() > kHeaderData) {
            LogError("printerid(%s), ymodem header cannot hold the path (%d bytes with the size, "
                     "%d fit).",
                     printerId(), static_cast<long long>(header.size()),
                     static_cast<long long>(kHeaderData));
            reportStatus(DownloadFailed);
            return;
        }
        header.resize(kHeaderData, '\0');
        // One block more than the number of full blocks: 2500 bytes give 3 blocks holding 1024,
        // 1024 and 452 data bytes, and the last one is padded with FF.
        const std::size_t blocks = size / kBlockData + 1;

        if (!enterMode())
            return;
        // Draining here means the first byte expectByte reads comes after the 1 is sent.
        printer().drainInput();
        if (cancelled()) {
            reportStatus(DownloadCancel);
            return;
        }
        printer().writeData("1");
        if (!expectByte('C', 500))
            return;

        printer().writeData(block('\x01', 0, header));
        std::string answer;
        // The header's answer is read up to six times, one second apart. At least two bytes must
        // arrive, and one of them must be 06.
        for (int attempt = 0; attempt < 6; ++attempt) {
            printer().clearAndReadDataFull(2, 10);
            answer = printer().getReadBuffer();
            if (answer.size() >= 2)
                break;
            mylib::SleepMs(1000);
        }
        if (answer.size() < 2) {
            reportStatus(DownloadDataIsMissed);
            return;
        }
        if (!hasAck(answer)) {
            reportStatus(DownloadSlaveResponseFailed);
            return;
        }
        reportStatus(DownloadStart);

        std::size_t remaining = size;
        // Data blocks are numbered from 1 because block 0 was the header. A cancel between blocks
        // stops without the end sequence.
        for (std::size_t j = 0; j < blocks; ++j) {
            if (cancelled()) {
                reportStatus(DownloadCancel);
                return;
            }
            const std::size_t n = std::min(remaining, kBlockData);
            std::string payload = data.substr(size - remaining, n);
            remaining -= n;
            payload.resize(kBlockData, '\xFF');
            printer().writeData(block('\x02', static_cast<unsigned>(j + 1), std::move(payload)));
            printer().clearAndReadDataExist(10);
            if (!hasAck(printer().getReadBuffer())) {
                reportStatus(DownloadSlaveResponseFailed);
                return;
            }
            // Progress is the share of blocks sent before this one, truncated to a whole percent.
            // With 3 blocks it reports 0, 33 and 66, and 100 only after the end sequence.
            reportStatus(DownloadProgressStep,
                         static_cast<double>(static_cast<int>(static_cast<double>(j) /
                                                              static_cast<double>(blocks) * 100.0)));
        }
        // To end the file, 04 must be acknowledged; then an all-NUL header block closes the batch
        // and must also be acknowledged before 3 is sent.
        printer().writeData("\x04");
        if (!expectByte('\x06', 200))
            return;
        printer().writeData(block('\x01', 0, std::string(kHeaderData, '\0')));
        if (!expectByte('\x06', 200))
            return;
        printer().writeData("3");
        reportStatus(DownloadCompleted);
        reportStatus(DownloadProgressStep, 100.0);
        exitMode();
    } catch (...) {
        // An exception raised after a cancel produces no status; any other exception reports
        // DownloadException.
        if (!cancelled())
            reportStatus(DownloadException);
    }
}

}  // namespace ZeltCommon
