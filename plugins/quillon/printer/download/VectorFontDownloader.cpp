/*
 * Configures font downloads: category fonts, with 4096-byte packets when mode_ is 4 and 1024 bytes
 * for every other mode.
 */
#include "plugins/quillon/printer/download/VectorFontDownloader.h"

namespace ZeltCommon {

VectorFongDownloader::VectorFongDownloader(std::string type, std::string method, std::string path,
                                           int mode)
    : DownloadConfigBase(std::move(type), std::move(method), std::move(path), mode)
{
    category_ = "fonts";
    packetSize_ = mode_ == 4 ? 4096 : 1024;
}

}  // namespace ZeltCommon
