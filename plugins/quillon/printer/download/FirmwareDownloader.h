// Printer firmware, by the request's method:
//   mode 1 "bin":          do "enter_ota", reconnect, packets behind do "ota",
//                          then the text ^END;
//   mode 2 "dfu-standard": the request has swapped the printer for a DFU
//                          device; nothing is sent here;
//   mode 3 "ymodem":       the bytes 1D 75 55 AA, reconnect, YMODEM blocks;
//   mode 4 "dfu-img":      do "dfu", then the image file record by record.
#pragma once

#include "plugins/quillon/printer/download/DownloadBase.h"

namespace ZeltCommon {

class FirmwareDownloader : public DownloadBase {
public:
    FirmwareDownloader(std::string type, std::string method, std::string path, int mode);

    bool enterMode() override;
    bool exitMode() override;
    void download() override;

    // The connection text the printer is reopened with after the mode
    // switch; empty: its own.
    void setReconnectDesc(const std::string& desc) { reconnectDesc_ = desc; }

private:
    void ymodemTransfer();
    void dfuImgTransfer();
    // One byte answer of the image transfer; true when accepted (0).
    bool checkImgResponse(const std::string& answer);
    // True, with 709 and a line, when the printer has sent bytes where the
    // image transfer expects none.
    bool answersOutOfStep();
    // Reads one byte with 6 tries after the pause; 708 / 709 when it is
    // missing or not expected.
    bool expectByte(char expected, int pauseMs);

    std::string reconnectDesc_;
};

}  // namespace ZeltCommon
