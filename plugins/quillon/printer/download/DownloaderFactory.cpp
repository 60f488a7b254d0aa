/*
 * Builds the downloader a request names. The type word picks the class, and the method word (for
 * fonts also the package size) picks the numeric mode that the class's enterMode and download
 * switch on. Vector fonts, templates and auto templates share storedFile, which maps the method
 * and applies the checkspace flag, while firmware also receives the reconnection text. An unknown
 * word returns null before anything is allocated, and the picture settings are ignored.
 */
#include "plugins/quillon/printer/download/DownloaderFactory.h"

#include "plugins/quillon/printer/download/ApplicationDownloader.h"
#include "plugins/quillon/printer/download/FirmwareDownloader.h"
#include "plugins/quillon/printer/download/FontDownloader.h"
#include "plugins/quillon/printer/download/TemplateDownloaders.h"
#include "plugins/quillon/printer/download/VectorFontDownloader.h"
#include "plugins/quillon/printer/download/WifiFirmwareDownloader.h"

using namespace ZeltCommon;

namespace {

// "file" gives 3, "bin" 4, anything else 0 (no downloader).
int storedFileMode(const std::string& method)
{
    return method == "file" ? 3 : method == "bin" ? 4 : 0;
}

// The mode is checked before new, so an unknown method allocates nothing; setCheckSpace runs after
// construction and overrides the value the constructor chose.
template <typename Downloader>
DownloadBase* storedFile(const std::string& type, const std::string& method,
                         const std::string& path, bool checkspace)
{
    const int mode = storedFileMode(method);
    if (mode == 0)
        return nullptr;
    DownloadBase* downloader = new Downloader(type, method, path, mode);
    downloader->setCheckSpace(checkspace);
    return downloader;
}

}  // namespace

DownloadBase* createDownloader(std::string type, std::string method, std::string desc,
                               std::string path, std::string packagesize, bool checkspace,
                               double /*multiple*/, bool /*mixedwhite*/, int /*halfton*/,
                               bool /*reserve*/, int /*align_w*/, int /*align_h*/)
{
    // Mode numbers belong to each class, so the same number means different transfers in different
    // downloaders.
    if (type == "application") {
        if (method == "bin")
            return new ApplicationDownloader(type, method, path, 1);
        if (method == "file")
            return new ApplicationDownloader(type, method, path, 2);
        return nullptr;
    }
    if (type == "firmware") {
        // "dfu-standard" still builds a downloader; its download only stores the no-support
        // status.
        int mode = 0;
        if (method == "bin")
            mode = 1;
        else if (method == "dfu-standard")
            mode = 2;
        else if (method == "ymodem")
            mode = 3;
        else if (method == "dfu-img")
            mode = 4;
        if (mode == 0)
            return nullptr;
        auto* downloader = new FirmwareDownloader(type, method, path, mode);
        downloader->setReconnectDesc(desc);
        return downloader;
    }
    if (type == "font") {
        // Font "bin" is mode 3, the packet transfer. "file" needs a package size of exactly "1k",
        // "2k" or "4k", which become modes 1, 2 and 4 (frames of 1024, 2048 and 4096 bytes).
        if (method == "bin")
            return new FontDownloader(type, method, path, 3);
        if (method != "file")
            return nullptr;
        if (packagesize == "1k")
            return new FontDownloader(type, method, path, 1);
        if (packagesize == "2k")
            return new FontDownloader(type, method, path, 2);
        if (packagesize == "4k")
            return new FontDownloader(type, method, path, 4);
        return nullptr;
    }
    if (type == "vector font")
        return storedFile<VectorFongDownloader>(type, method, path, checkspace);
    // Wifi firmware ignores the method and gets no mode argument.
    if (type == "wifi firmware")
        return new WifiFirmwareDownloader(type, method, path);
    if (type == "template")
        return storedFile<TemplateDownloader>(type, method, path, checkspace);
    if (type == "auto template")
        return storedFile<AutoTemplateDownloader>(type, method, path, checkspace);
    // "image" has no downloader, like every other word.
    return nullptr;
}
