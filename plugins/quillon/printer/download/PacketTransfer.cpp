// The packet transfer: each slice of the file goes behind a command prefix
// with its offset, length and CRC-32, and the printer answers every packet
// with 8 bytes: 1B 1C 26, four bytes, the result.
#include <cstdint>

#include "libmvk/log/LogTemplates.h"
#include "libmvk/util/CurrentThread.h"
#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/ErrorCode.h"
#include "plugins/quillon/printer/download/Checksums.h"
#include "plugins/quillon/printer/download/DownloadBase.h"

namespace ZeltCommon {

namespace {

// Waited after enterMode, before pack_length is asked for.
constexpr int kModeSettleMs = 8000;
constexpr int kPackLengthWaitMs = 1000;
constexpr int kPackLengthTries = 6;
// A reply is 8 bytes, and a packet is sent up to 4 times while the printer answers with a nonzero
// result.
constexpr int kReplyLength = 8;
constexpr int kReplyTries = 20;
constexpr int kSends = 4;
// No printer takes packets anywhere near this long; a larger "pack_length"
// is what erased flash (FF FF FF FF) or a garbled answer reads as, and no
// such packet could be built or sent.
constexpr std::uint32_t kMaxPacketLength = 1024 * 1024;

// Little-endian, so 0x00000400 appends 00 04 00 00.
void appendUint32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads the first four bytes as little-endian, so 00 04 00 00 gives 1024; the caller ensures there
// are four bytes.
std::uint32_t readUint32(const std::string& bytes)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return value;
}

struct ReplyError {
    int code;
    const char* line;
};

// Indexed by the reply's result byte minus one, so result 1 is the length error and result 5 the
// plain failure.
const ReplyError kReplyErrors[] = {
    {ERROR_CUSTOM_DOWNLOAD_RESPONSE_LENGTH_ERROR, "printerid(%s) download failed, LENGTH_ERROR."},
    {ERROR_CUSTOM_DOWNLOAD_RESPONSE_CRC_ERROR, "printerid(%s) download failed, CRC_ERROR."},
    {ERROR_CUSTOM_DOWNLOAD_RESPONSE_TIME_OUT, "printerid(%s) download failed, TIME_OUT."},
    {ERROR_CUSTOM_DOWNLOAD_RESPONSE_WRITE_FAIL, "printerid(%s) download failed, WRITE_FAIL."},
    {ERROR_CUSTOM_DOWNLOAD_RESPONSE_FAIL, "printerid(%s) download failed, FAIL."},
};

}  // namespace

void DownloadBase::PrinterUpdate_Bin(const std::string& prefix)
{
    std::string data;
    // Nothing is sent when beginTransfer returns false.
    if (!beginTransfer(data))
        return;
    try {
        // There is no free-space check here before enterMode.
        printer().drainInput();
        if (!enterMode())
            return;
        mylib::SleepMs(kModeSettleMs);
        // Any answer other than exactly four bytes keeps the packet size the downloader set, e.g.
        // 1024.
        const std::string named =
            printer().readValCommand("pack_length", kPackLengthTries, 4, kPackLengthWaitMs);
        if (named.size() == 4) {
            const std::uint32_t length = readUint32(named);
            if (length > kMaxPacketLength) {
                LogError("printerid(%s) download failed, pack_length %d cannot be sent.",
                         printerId(), length);
                reportStatus(DownloadSlaveResponseFailed);
                return;
            }
            // A length of 0 would leave no packet count; the old size stays.
            if (length != 0)
                packetSize_ = length;
        }
        printer().drainInput();
        reportStatus(DownloadStart);

        // For a 2500-byte file and 1024-byte packets, (2500 + 1023) / 1024 = 3 packets of 1024,
        // 1024 and 452 bytes.
        const std::size_t size = data.size();
        // In 64 bits: size + packetSize - 1 must not wrap to a count of 0.
        const std::uint64_t count =
            (static_cast<std::uint64_t>(size) + packetSize_ - 1) / packetSize_;
        std::string packet;
        packet.reserve(prefix.size() + 12 + packetSize_);
        for (std::uint64_t i = 0; i < count; ++i) {
            if (cancelled()) {
                reportStatus(DownloadCancel);
                return;
            }
            const std::size_t offset = static_cast<std::size_t>(i) * packetSize_;
            const std::size_t length = std::min<std::size_t>(packetSize_, size - offset);
            // Packet layout: prefix, then offset, length and the CRC-32 of the slice, each four
            // bytes little-endian, then the slice itself; the CRC covers only the data.
            packet.assign(prefix);
            appendUint32(packet, static_cast<std::uint32_t>(offset));
            appendUint32(packet, static_cast<std::uint32_t>(length));
            appendUint32(packet, calcCrc32(data, offset, length));
            packet.append(data, offset, length);
            if (!sendPacket(packet)) {
                reportStatus(DownloadSlaveResponseFailed);
                return;
            }
            // Progress is the share of packets already sent, so 100 is reported only after
            // completion.
            reportStatus(DownloadProgressStep,
                         static_cast<double>(i) / static_cast<double>(count) * 100.0);
        }
        reportStatus(DownloadCompleted);
        reportStatus(DownloadProgressStep, 100.0);
        exitMode();
    } catch (...) {
        // Any throw, including one from enterMode or the printer calls, ends the transfer with the
        // exception status, even after a cancel.
        reportStatus(DownloadException);
    }
}

bool DownloadBase::sendPacket(const std::string& packet)
{
    // A reply of the wrong length ends the packet at once with the data-missed status. A full
    // reply with a nonzero result causes a resend, up to four sends in all, stopping early on
    // cancel.
    for (int send = 1;; ++send) {
        printer().writeData(packet);
        std::string reply;
        if (printer().clearAndReadDataFull(kReplyLength, kReplyTries) == 0)
            reply = printer().getReadBuffer();
        if (reply.size() != kReplyLength) {
            reportStatus(DownloadDataIsMissed);
            return false;
        }
        // reportResponseError returns true only for an accepted packet (result 0); for results 1
        // to 5 it also stores the matching status.
        if (reportResponseError(reply))
            return true;
        if (send >= kSends || cancelled())
            return false;
    }
}

bool DownloadBase::reportResponseError(const std::string& reply)
{
    // The three-byte header must lead the reply; bytes 3 to 6 are not checked.
    if (reply.size() < 8 || reply.compare(0, 3, "\x1B\x1C\x26") != 0) {
        LogError("printerid(%s) download failed, data bits error.", printerId());
        return false;
    }
    // The result byte is read as signed, so a value above 0x7F is negative and, like 6 or more,
    // logs nothing and stores no status.
    const auto result = static_cast<signed char>(reply[7]);
    if (result == 0)
        return true;
    if (result >= 1 && result <= 5) {
        const ReplyError& error = kReplyErrors[result - 1];
        storeStatus(error.code);
        LogError(error.line, printerId());
    }
    return false;
}

}  // namespace ZeltCommon
