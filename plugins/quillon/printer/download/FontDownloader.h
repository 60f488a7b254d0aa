// Fonts: frames of 1024, 2048 or 4096 data bytes filled with 0xFF after a
// handshake (modes 1, 2: the bytes 12 46; mode 4: do "font_download_quick"),
// or packets behind do "font_download" (mode 3). The printer is told no
// name and no free space is asked for.
#pragma once

#include "plugins/quillon/printer/download/DownloadBase.h"

namespace ZeltCommon {

class FontDownloader : public DownloadBase {
public:
    FontDownloader(std::string type, std::string method, std::string path, int mode);

    bool enterMode() override;
    bool exitMode() override;
    void resetPacket(std::string& frame) override;
    void download() override;
};

}  // namespace ZeltCommon
