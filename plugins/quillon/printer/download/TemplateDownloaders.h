// Label templates ("labels") and automatic templates ("autoform"): stored
// files named after the source's base name with the extension ".prn".
#pragma once

#include "plugins/quillon/printer/download/DownloadConfigBase.h"

namespace ZeltCommon {

class TemplateDownloader : public DownloadConfigBase {
public:
    TemplateDownloader(std::string type, std::string method, std::string path, int mode);
    std::string readFile() override;
    std::string getFileName() override;
};

class AutoTemplateDownloader : public DownloadConfigBase {
public:
    AutoTemplateDownloader(std::string type, std::string method, std::string path, int mode);
    std::string readFile() override;
    std::string getFileName() override;
};

}  // namespace ZeltCommon
