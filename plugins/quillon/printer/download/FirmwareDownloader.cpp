/*
 * Updates printer firmware. enterMode switches the printer into the update path chosen by mode,
 * download runs the matching transfer, and exitMode closes the bin path. Modes 1 and 3 drop the
 * connection and reopen it with reconnectDesc_, so the transfer that follows runs over the
 * reconnected link.
 */
#include "plugins/quillon/printer/download/FirmwareDownloader.h"

#include "libmvk/log/LogTemplates.h"
#include "libmvk/text/HexText.h"
#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/ErrorCode.h"

namespace ZeltCommon {

namespace {

const char kOtaPrefix[] = "1b 1c 26 20 56 31 20 64 6f 20 22 6f 74 61 22 0d 0a";
const char kOtaEnd[] = "5e 45 4e 44";
const char kYmodemSwitch[] = "1D 75 55 AA";

}  // namespace

FirmwareDownloader::FirmwareDownloader(std::string type, std::string method, std::string path,
                                       int mode)
    : DownloadBase(std::move(type), std::move(method), std::move(path), mode)
{
    // 1024-byte packets apply unless the printer names another pack_length during the packet
    // transfer, and firmware skips the free-space check.
    packetSize_ = 1024;
    checkSpace_ = false;
}

bool FirmwareDownloader::enterMode()
{
    if (mode_ == 1 || mode_ == 3) {
        printer().drainInput();
        if (mode_ == 1)
            printer().doQuotedCommand("enter_ota");
        else
            printer().writeData(mylib::HexToBytes(kYmodemSwitch));
        // A result of 0 from reConnect means success; anything else reports the enter-mode
        // failure.
        if (printer().reConnect(reconnectDesc_) == 0)
            return true;
        reportStatus(DownloadEnterModeFailed);
        return false;
    }
    // Mode 4 does not wait for an answer to do "dfu", and mode 2 sends nothing, so both always
    // enter.
    if (mode_ == 4) {
        printer().drainInput();
        printer().doQuotedCommand("dfu");
    }
    return true;
}

bool FirmwareDownloader::exitMode()
{
    // Only mode 1 sends the end marker after its packets.
    if (mode_ == 1)
        printer().writeData(mylib::HexToBytes(kOtaEnd));
    return true;
}

void FirmwareDownloader::download()
{
    switch (mode_) {
    case 1:
        PrinterUpdate_Bin(mylib::HexToBytes(kOtaPrefix));
        break;
    case 3:
        ymodemTransfer();
        break;
    case 4:
        dfuImgTransfer();
        break;
    case 2:
        // Nothing is sent, but the request has ended: its status says so.
        LogError("printerid(%s), not support dfu.", printerId());
        storeStatus(ERROR_NOSUPPORT);
        break;
    default:
        break;
    }
}

}  // namespace ZeltCommon
