// The frame transfer: frames of packetSize data bytes between the magic
// DD CC BB AA plus index and length, and a 16-bit byte sum; the printer
// echoes the first eight bytes of each frame with a sum of its own.
#include <cstdint>

#include "libmvk/log/LogTemplates.h"
#include "libmvk/util/CurrentThread.h"
#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/download/Checksums.h"
#include "plugins/quillon/printer/download/DownloadBase.h"

namespace ZeltCommon {

namespace {

constexpr int kAfterWriteMs = 200;
constexpr int kZeroReplyPauseMs = 100;
constexpr int kReplyLength = 12;
constexpr int kReplyTries = 10;
constexpr int kPolls = 31;
constexpr int kSends = 4;
const char kMagic[] = "\xDD\xCC\xBB\xAA";

void putLittleEndian(std::string& buffer, std::size_t at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        buffer[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint16_t sumField(const std::string& reply)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(reply[10]) |
                                      (static_cast<unsigned char>(reply[11]) << 8));
}

}  // namespace

void DownloadBase::PrinterUpdate_Bin2()
{
    std::string data;
    if (!beginTransfer(data))
        return;
    try {
        const std::size_t size = data.size();
        const std::size_t count = (size + packetSize_ - 1) / packetSize_;
        if (checkSpace_) {
            std::uint64_t used = 0;
            std::uint64_t remaining = 0;
            if (printer().getCapacity(&used, &remaining) == 0 && remaining < size) {
                reportStatus(DownloadSpaceNotEnough);
                return;
            }
        }
        if (!enterMode())
            return;
        printer().drainInput();
        const std::size_t p = packetSize_;
        std::string frame(p + 12, '\0');
        frame.replace(0, 4, kMagic, 4);
        reportStatus(DownloadStart);

        for (std::size_t i = 0; i < count; ++i) {
            if (cancelled()) {
                reportStatus(DownloadCancel);
                return;
            }
            resetPacket(frame);
            const std::size_t offset = i * p;
            const std::size_t length = std::min(p, size - offset);
            frame.replace(10, length, data, offset, length);
            putLittleEndian(frame, 4, static_cast<std::uint32_t>(i), 4);
            putLittleEndian(frame, 8, static_cast<std::uint32_t>(length), 2);
            putLittleEndian(frame, p + 10, calcSum16(frame, 0, p + 10), 2);
            if (!acknowledged(frame)) {
                reportStatus(DownloadSlaveResponseFailed);
                return;
            }
            reportStatus(DownloadProgressStep,
                         static_cast<double>(i) / static_cast<double>(count) * 100.0);
        }
        reportStatus(DownloadCompleted);
        reportStatus(DownloadProgressStep, 100.0);
        exitMode();
    } catch (...) {
        if (!cancelled())
            reportStatus(DownloadException);
    }
}

// Sends the frame until its echo comes (4 sends of up to 31 polls each).
bool DownloadBase::acknowledged(const std::string& frame)
{
    for (int send = 0; send < kSends && !cancelled(); ++send) {
        printer().writeData(frame);
        mylib::SleepMs(kAfterWriteMs);
        std::string reply;
        for (int poll = 0; poll < kPolls && !cancelled(); ++poll) {
            try {
                // What is still missing of the echo, so that a reply split
                // over two reads is joined.
                printer().clearAndReadDataFull(
                    static_cast<unsigned>(kReplyLength - reply.size()), kReplyTries);
                reply += printer().getReadBuffer();
            } catch (...) {
                continue;  // a poll without answer
            }
            if (reply.size() != kReplyLength) {
                LogError("PrinterUpdate_Bin2 failed, LENGTH_ERROR.");
                // A reply longer than an echo can never become one.
                if (reply.size() > kReplyLength)
                    reply.clear();
                continue;
            }
            if (reply[10] == 0 && reply[11] == 0) {
                reply.clear();
                mylib::SleepMs(kZeroReplyPauseMs);
                continue;
            }
            if (reply.compare(0, 8, frame, 0, 8) != 0 || reply[8] != 0 || reply[9] != 0)
                break;  // an echo of another frame: send again at once
            if (sumField(reply) == calcSum16(reply, 0, 10))
                return true;
            LogError("PrinterUpdate_Bin2 failed, CRC_ERROR.");
            reply.clear();
        }
    }
    return false;
}

}  // namespace ZeltCommon
