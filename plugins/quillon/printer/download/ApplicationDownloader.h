// Applications: stored by their file name in the category "application"
// without a name prefix, sent in frames of 64512 data bytes filled with
// 0xFF (method "file", mode 2). Method "bin" (mode 1) has no transfer and
// ends with 698.
#pragma once

#include "plugins/quillon/printer/download/DownloadConfigBase.h"

namespace ZeltCommon {

class ApplicationDownloader : public DownloadConfigBase {
public:
    ApplicationDownloader(std::string type, std::string method, std::string path, int mode);

    bool enterMode() override;
    bool exitMode() override;
    void resetPacket(std::string& frame) override;
    void download() override;
    std::string getFileName() override;
};

}  // namespace ZeltCommon
