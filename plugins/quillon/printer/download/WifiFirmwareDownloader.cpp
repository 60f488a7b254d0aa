/*
 * Sends WiFi firmware as a binary packet transfer over the existing printer connection. enterMode
 * asks the printer to enter OTA, download runs PrinterUpdate_Bin with a fixed prefix, and exitMode
 * sends nothing.
 */
#include "plugins/quillon/printer/download/WifiFirmwareDownloader.h"

#include "libmvk/text/HexText.h"
#include "libmvk/util/CurrentThread.h"
#include "plugins/quillon/printer/CZELTPrinter.h"

namespace ZeltCommon {

namespace {

const char kOtaPrefix[] = "1b 1c 26 20 56 31 20 64 6f 20 22 6f 74 61 22 0d 0a";

}  // namespace

WifiFirmwareDownloader::WifiFirmwareDownloader(std::string type, std::string method,
                                               std::string path)
    : DownloadBase(std::move(type), std::move(method), std::move(path), 1)
{
    packetSize_ = 1024;
    checkSpace_ = false;
}

bool WifiFirmwareDownloader::enterMode()
{
    printer().drainInput();
    printer().doQuotedCommand("wifi_enter_ota");
    mylib::SleepMs(100);
    return true;
}

bool WifiFirmwareDownloader::exitMode()
{
    return true;
}

void WifiFirmwareDownloader::download()
{
    // The prefix is stored as hex text and converted to raw bytes before it is passed to
    // PrinterUpdate_Bin.
    PrinterUpdate_Bin(mylib::HexToBytes(kOtaPrefix));
}

}  // namespace ZeltCommon
