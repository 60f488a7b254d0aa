// WiFi module firmware: do "wifi_enter_ota", then the packet transfer
// behind do "ota" over the printer's own connection (no reconnect, no end
// marker), whatever the method word.
#pragma once

#include "plugins/quillon/printer/download/DownloadBase.h"

namespace ZeltCommon {

class WifiFirmwareDownloader : public DownloadBase {
public:
    WifiFirmwareDownloader(std::string type, std::string method, std::string path);

    bool enterMode() override;
    bool exitMode() override;
    void download() override;
};

}  // namespace ZeltCommon
