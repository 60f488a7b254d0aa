/*
 * Sends a font to the printer. download sets the frame size from the mode, then runs the frame
 * transfer for modes 1, 2 and 4, or the packet transfer behind a fixed prefix for mode 3. Both
 * transfers call enterMode, which handshakes only for the frame modes and waits for an answer
 * starting with OK.
 */
#include "plugins/quillon/printer/download/FontDownloader.h"

#include "libmvk/text/HexText.h"
#include "libmvk/util/CurrentThread.h"
#include "plugins/quillon/printer/CZELTPrinter.h"

namespace ZeltCommon {

namespace {

const char kFontPrefix[] =
    "1b 1c 26 20 56 31 20 64 6F 20 22 66 6F 6E 74 5F 64 6F 77 6E 6C 6F 61 64 22 0d 0a";
constexpr int kAttempts = 3;

}  // namespace

FontDownloader::FontDownloader(std::string type, std::string method, std::string path, int mode)
    : DownloadBase(std::move(type), std::move(method), std::move(path), mode)
{
    checkSpace_ = false;
}

bool FontDownloader::exitMode()
{
    return true;
}

// The frame is magic (4 bytes), index (4), length (2), data and sum. Everything from byte 4 on
// becomes 0xFF, so a short last slice is padded with 0xFF rather than with leftovers of the
// previous frame; index, length and sum are written again afterwards.
void FontDownloader::resetPacket(std::string& frame)
{
    if (frame.size() > 4)
        frame.replace(4, std::string::npos, frame.size() - 4, '\xFF');
}

void FontDownloader::download()
{
    // Reset on every call so an earlier 2k or 4k value does not carry over; it must be set first
    // because PrinterUpdate_Bin2 sizes its frame from it.
    packetSize_ = 1024;
    switch (mode_) {
    case 1:
        PrinterUpdate_Bin2();
        break;
    case 2:
        packetSize_ = 2048;
        PrinterUpdate_Bin2();
        break;
    case 4:
        packetSize_ = 4096;
        PrinterUpdate_Bin2();
        break;
    case 3:
        PrinterUpdate_Bin(mylib::HexToBytes(kFontPrefix));
        break;
    default:
        break;
    }
}

bool FontDownloader::enterMode()
{
    // Mode 3 enters without a handshake.
    if (mode_ != 1 && mode_ != 2 && mode_ != 4)
        return true;
    // Three tries. An answer starting with NG ends them at once, while no answer, a throw or any
    // other text tries again.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (cancelled()) {
            reportStatus(DownloadCancel);
            return false;
        }
        try {
            printer().drainInput();
            if (mode_ == 4)
                printer().doQuotedCommand("font_download_quick");
            else
                printer().writeData("\x12\x46");
            mylib::SleepMs(200);
            // The read's result is ignored; only the buffer decides.
            printer().clearAndReadDataFull(2, 20);
            const std::string answer = printer().getReadBuffer();
            if (answer.size() >= 2 && answer.compare(0, 2, "OK") == 0)
                return true;
            if (answer.size() >= 2 && answer.compare(0, 2, "NG") == 0)
                break;
        } catch (...) {
            // A failed attempt.
        }
    }
    reportStatus(DownloadEnterModeFailed);
    return false;
}

}  // namespace ZeltCommon
