// The factory's table: which words make which downloader in which mode, and
// which make none.
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "plugins/quillon/printer/download/ApplicationDownloader.h"
#include "plugins/quillon/printer/download/DownloaderFactory.h"
#include "plugins/quillon/printer/download/FirmwareDownloader.h"
#include "plugins/quillon/printer/download/FontDownloader.h"
#include "plugins/quillon/printer/download/TemplateDownloaders.h"
#include "plugins/quillon/printer/download/VectorFontDownloader.h"
#include "plugins/quillon/printer/download/WifiFirmwareDownloader.h"

using namespace ZeltCommon;

namespace {

// One row of the factory table: the request words, the class the factory must build, and the
// values mode() and packetSize() report right after construction, before any transfer.
struct Made {
    const char* type;
    const char* method;
    const char* packagesize;
    const std::type_info& cls;
    int mode;
    std::uint32_t packetSize;  // after construction
};

// For a font, the mode follows the size word: file with "1k", "2k" or "4k" gives modes 1, 2 and 4,
// and bin with "8k" gives 3. The vector font by bin is the only row whose packet size is not 1024.
// The application by file row passes "x" as its size word and still gets mode 2.
const Made kMade[] = {
    {"application", "bin", "", typeid(ApplicationDownloader), 1, 1024},
    {"application", "file", "x", typeid(ApplicationDownloader), 2, 1024},
    {"firmware", "bin", "", typeid(FirmwareDownloader), 1, 1024},
    {"firmware", "dfu-standard", "", typeid(FirmwareDownloader), 2, 1024},
    {"firmware", "ymodem", "", typeid(FirmwareDownloader), 3, 1024},
    {"firmware", "dfu-img", "", typeid(FirmwareDownloader), 4, 1024},
    {"font", "bin", "8k", typeid(FontDownloader), 3, 1024},
    {"font", "file", "1k", typeid(FontDownloader), 1, 1024},
    {"font", "file", "2k", typeid(FontDownloader), 2, 1024},
    {"font", "file", "4k", typeid(FontDownloader), 4, 1024},
    {"vector font", "file", "", typeid(VectorFongDownloader), 3, 1024},
    {"vector font", "bin", "", typeid(VectorFongDownloader), 4, 4096},
    {"wifi firmware", "", "", typeid(WifiFirmwareDownloader), 1, 1024},
    {"wifi firmware", "file", "", typeid(WifiFirmwareDownloader), 1, 1024},
    {"template", "file", "", typeid(TemplateDownloader), 3, 1024},
    {"template", "bin", "", typeid(TemplateDownloader), 4, 1024},
    {"auto template", "file", "", typeid(AutoTemplateDownloader), 3, 1024},
    {"auto template", "bin", "", typeid(AutoTemplateDownloader), 4, 1024},
};

// A request for which createDownloader must return nullptr.
struct None {
    const char* type;
    const char* method;
    const char* packagesize;
};

// Matching is exact in case and spacing: "Template", "template " and "BIN" make nothing. A font by
// file needs one of the listed sizes, so "8k", which bin accepts, and an empty size both make
// nothing. A method that is valid for one type is refused for another, as ymodem is for
// application.
const None kNone[] = {
    {"image", "file", ""},      {"image", "bin", ""},        {"font", "file", "8k"},
    {"font", "file", ""},       {"Template", "file", ""},    {"template ", "file", ""},
    {"firmware", "BIN", ""},    {"firmware", "", ""},        {"application", "ymodem", ""},
    {"vector font", "ota", ""}, {"printer", "bin", ""},      {"", "", ""},
};

// Every row uses the same port string and source path, so rows differ only in their words and
// checkspace. The unique_ptr takes ownership of what the factory returns, or holds nullptr.
std::unique_ptr<DownloadBase> make(const char* type, const char* method, const char* packagesize,
                                   bool checkspace)
{
    return std::unique_ptr<DownloadBase>(createDownloader(type, method, "NET,1.2.3.4,9100",
                                                          "C:/src/a.bin", packagesize, checkspace,
                                                          0.0, false, 0, false, 0, 0));
}

}  // namespace

TEST(DownloaderFactory, EveryListedTypeAndMethodMakesItsClassAndMode)
{
    for (const Made& row : kMade) {
        SCOPED_TRACE(std::string(row.type) + " / " + row.method + " / " + row.packagesize);
        const auto downloader = make(row.type, row.method, row.packagesize, false);
        ASSERT_NE(nullptr, downloader);
        // typeid on the dereferenced DownloadBase gives the dynamic type, so a base or sibling
        // class built for the row fails here.
        EXPECT_EQ(std::string(row.cls.name()), typeid(*downloader).name());
        EXPECT_EQ(row.mode, downloader->mode());
        EXPECT_EQ(row.packetSize, downloader->packetSize());
        EXPECT_EQ("C:/src/a.bin", downloader->getPath());
        const DownloadProgress fresh = downloader->getProgress();
        EXPECT_EQ(0.0, fresh.progress);
        // A downloader that has not run yet reports progress 0 and status 702.
        EXPECT_EQ(702, fresh.status);
    }
}

TEST(DownloaderFactory, ImageUnknownWordsAndUnknownSizesMakeNone)
{
    for (const None& row : kNone) {
        SCOPED_TRACE(std::string("'") + row.type + "' / '" + row.method + "' / " + row.packagesize);
        EXPECT_EQ(nullptr, make(row.type, row.method, row.packagesize, true));
    }
}

// Each call dereferences its result, so every one of these requests must make a downloader. That
// includes wifi firmware by bin, which kMade does not list. Only the template, auto template and
// vector font rows take the flag from the request. Application by file reports true when asked for
// false, and the other kinds report false when asked for true.
TEST(DownloaderFactory, CheckSpaceComesFromTheRequestOnlyForStoredFiles)
{
    EXPECT_FALSE(make("template", "file", "", false)->checkSpace());
    EXPECT_TRUE(make("template", "file", "", true)->checkSpace());
    EXPECT_FALSE(make("auto template", "bin", "", false)->checkSpace());
    EXPECT_TRUE(make("vector font", "file", "", true)->checkSpace());
    EXPECT_TRUE(make("application", "file", "", false)->checkSpace());
    EXPECT_FALSE(make("font", "file", "1k", true)->checkSpace());
    EXPECT_FALSE(make("firmware", "bin", "", true)->checkSpace());
    EXPECT_FALSE(make("wifi firmware", "bin", "", true)->checkSpace());
}
