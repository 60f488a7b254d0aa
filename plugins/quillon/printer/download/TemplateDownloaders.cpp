/*
 * Two download configurations for template files that differ only in category_, labels or
 * autoform. Both use 1024-byte packets, read the source through DownloadBase and name the stored
 * file with templateName.
 */
#include "plugins/quillon/printer/download/TemplateDownloaders.h"

#include "libmvk/util/Paths.h"

namespace ZeltCommon {

namespace {

std::string templateName(const std::string& path)
{
    // The stored name is GetFileName's result for the path with .prn appended, so it ends in .prn
    // whatever the source's extension.
    return mylib::GetFileName(path, true) + ".prn";
}

}  // namespace

TemplateDownloader::TemplateDownloader(std::string type, std::string method, std::string path,
                                       int mode)
    : DownloadConfigBase(std::move(type), std::move(method), std::move(path), mode)
{
    category_ = "labels";
    packetSize_ = 1024;
}

std::string TemplateDownloader::readFile()
{
    // The qualified call runs DownloadBase's readFile directly and skips any version defined in
    // DownloadConfigBase.
    return DownloadBase::readFile();
}

std::string TemplateDownloader::getFileName()
{
    return templateName(path_);
}

AutoTemplateDownloader::AutoTemplateDownloader(std::string type, std::string method,
                                               std::string path, int mode)
    : DownloadConfigBase(std::move(type), std::move(method), std::move(path), mode)
{
    category_ = "autoform";
    packetSize_ = 1024;
}

std::string AutoTemplateDownloader::readFile()
{
    return DownloadBase::readFile();
}

std::string AutoTemplateDownloader::getFileName()
{
    return templateName(path_);
}

}  // namespace ZeltCommon
