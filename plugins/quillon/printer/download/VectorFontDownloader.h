// Vector fonts: stored files of the category "fonts", named like their
// source; 1024-byte frames ("file", mode 3) or packets starting at 4096
// bytes ("bin", mode 4). The class name's spelling is the system's own.
#pragma once

#include "plugins/quillon/printer/download/DownloadConfigBase.h"

namespace ZeltCommon {

class VectorFongDownloader : public DownloadConfigBase {
public:
    VectorFongDownloader(std::string type, std::string method, std::string path, int mode);
};

}  // namespace ZeltCommon
