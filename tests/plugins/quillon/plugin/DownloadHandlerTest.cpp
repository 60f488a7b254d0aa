// "FileDownLoad", "GetProcess" and "FileDownLoadCancle" against the test
// printer, and the names a request may give the file it carries.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "OpenPrinter.h"
#include "libmvk/text/HexText.h"
#include "libmvk/util/Files.h"
#include "plugins/quillon/plugin/TempFileName.h"
#include "plugins/quillon/printer/LibraryStart.h"
#include "plugins/quillon/printer/LibraryTempFiles.h"

using namespace plugintest;

namespace {

std::string fontRequest(const std::string& path, const std::string& extra)
{
    return R"({"type":"font","method":"bin","desc":"","path":")" + path +
           R"(","reconnectype":"SN","packagesize":"","checkspace":0)" + extra + "}";
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The files directly in the temporary directory.
int tempFileCount()
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((libraryTempDirectory() + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int files = 0;
    do {
        files += (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ? 1 : 0;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return files;
}

}  // namespace

class Downloads : public OpenPrinter {
protected:
    void SetUp() override
    {
        // "init" makes the temporary directory.
        Init(0);
        OpenPrinter::SetUp();
    }
    void TearDown() override
    {
        OpenPrinter::TearDown();
        DeInit();
    }

    // GetProcess until the download's status is no longer 702/703 (start,
    // progress); the last reply's "custom".
    std::string waitForEnd()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::string last;
        while (std::chrono::steady_clock::now() < deadline) {
            value reply(host_.get());
            EXPECT_EQ(0, call(request("GetProcess", id_), reply));
            last = host_.write(reply["custom"]);
            const int status = integer(reply["custom"], "code");
            if (status != 702 && status != 703)
                return last;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "download did not end: " << last;
        return last;
    }
};

TEST_F(Downloads, FileDataIsSentAndItsTemporaryFileRemoved)
{
    std::string bytes;
    for (int i = 0; i < 3000; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    const std::string path = libraryTempDirectory() + "plugin-font.bin";
    value reply(host_.get());
    ASSERT_EQ(0, call(request("FileDownLoad", id_,
                              fontRequest("plugin-font.bin",
                                          R"(,"filedata":")" + mylib::BytesToHex(bytes, true) + "\"")),
                      reply));
    EXPECT_EQ(0, integer(reply, "code")) << host_.write(reply);
    EXPECT_EQ("SUCCESS", text(reply, "msg"));
    EXPECT_EQ(R"({"name":"GetProcess","value":"100","code":0,"msg":"CODE_SUCCESS"})", waitForEnd());
    EXPECT_EQ(bytes, device_->font());
    EXPECT_FALSE(mylib::FileExists(path));
}

TEST_F(Downloads, WithoutFileDataTheLibraryReadsThePath)
{
    // A file beside the host program, named by its full path.
    const std::string path = libraryTempDirectory() + "../plugin-own-font.bin";
    mylib::WriteWholeFile(path, "own font bytes");
    value absolute(host_.get());
    const std::string json = path;
    ASSERT_EQ(0, call(request("FileDownLoad", id_, fontRequest(json, "")), absolute));
    EXPECT_EQ(0, integer(absolute, "code"));
    EXPECT_EQ(R"({"name":"GetProcess","value":"100","code":0,"msg":"CODE_SUCCESS"})", waitForEnd());
    EXPECT_EQ("own font bytes", device_->font());
    EXPECT_TRUE(mylib::FileExists(path)) << "a file outside the temporary directory stays";
    DeleteFileA(path.c_str());
}

TEST_F(Downloads, GetProcessOfAPrinterWithoutDownloadAndOfNoPrinter)
{
    value reply(host_.get());
    ASSERT_EQ(0, call(request("GetProcess", id_), reply));
    EXPECT_EQ(0, integer(reply, "code"));
    EXPECT_EQ(R"({"name":"GetProcess","value":"0","code":702,"msg":"ERROR_CUSTOM_Start"})",
              host_.write(reply["custom"]));
    value none(host_.get());
    ASSERT_EQ(0, call(request("GetProcess", "not open"), none));
    EXPECT_EQ(716, integer(none, "code"));
    EXPECT_EQ(R"({"name":"GetProcess","value":"0","code":0,"msg":"CODE_SUCCESS"})",
              host_.write(none["custom"]));
}

TEST_F(Downloads, CancelAnswers0AlsoForNoPrinter)
{
    for (const std::string& id : {id_, std::string("not open")}) {
        value reply(host_.get());
        ASSERT_EQ(0, call(request("FileDownLoadCancle", id), reply));
        EXPECT_EQ(0, integer(reply, "code"));
        EXPECT_EQ("SUCCESS", text(reply, "msg"));
    }
}

TEST_F(Downloads, AnUnknownTypeIsRefusedByTheRequestAndItsFileStays)
{
    const std::string path = libraryTempDirectory() + "plugin-image.bin";
    value reply(host_.get());
    ASSERT_EQ(0, call(request("FileDownLoad", id_,
                              R"({"type":"image","method":"bin","desc":"","path":"plugin-image.bin",)"
                              R"("reconnectype":"","packagesize":"","checkspace":0,"filedata":"01 02"})"),
                      reply));
    EXPECT_EQ(607, integer(reply, "code"));
    EXPECT_EQ(std::string("\x01\x02"), fileBytes(path));
    DeleteFileA(path.c_str());
}

// Every form of a name that would lead out of the temporary directory is
// refused with 607, and no file is written anywhere.
TEST_F(Downloads, FileDataNamesThatLeaveTheTemporaryDirectoryAreRefused)
{
    const int before = tempFileCount();
    for (const char* name :
         {"../escape.bin", "..\\\\escape.bin", "sub/../../escape.bin", "C:escape.bin", "C:/escape.bin",
          "c:\\\\windows\\\\escape.bin", "/escape.bin", "\\\\escape.bin", "\\\\\\\\server\\\\share\\\\escape.bin",
          "//server/share/escape.bin", "\\\\\\\\?\\\\C:\\\\escape.bin", "\\\\\\\\.\\\\COM1", "CON", "nul.bin",
          "Com1.txt", "lpt9", "AUX .bin", "conout$", "sub/PRN.x", "..", ".", "", "a.bin.", "a.bin ",
          "a.bin:stream", "a?.bin", "a*.bin", "a|b", "a<b", "a>b", "a\\\"b", "sub//a.bin", "sub/./a.bin",
          "\\u0001a.bin"}) {
        SCOPED_TRACE(name);
        value reply(host_.get());
        EXPECT_EQ(607, call(request("FileDownLoad", id_, fontRequest(name, R"(,"filedata":"41 42")")), reply));
        EXPECT_EQ(607, integer(reply, "code"));
        EXPECT_EQ("sub parameter path leaves the temporary directory", text(reply, "msg"));
    }
    EXPECT_EQ(before, tempFileCount());
    EXPECT_FALSE(mylib::FileExists(libraryTempDirectory() + "../escape.bin"));
    EXPECT_EQ("", device_->font());
}

TEST(TempFileName, AcceptsPlainAndNestedNames)
{
    for (const char* name : {"a.bin", "font 1.bin", "sub/a.bin", "sub\\a.bin", "..a", "a..b", ".hidden",
                             "console.bin", "com10", "lpt", "\xE5\xAD\x97.bin"})
        EXPECT_TRUE(plugin::isTempFileName(name)) << name;
}

TEST_F(Downloads, APathThatIsNotUtf8IsRefused)
{
    for (const std::string& path : {std::string("\xFF\xFE.bin"), std::string("a\xC3.bin"),
                                     std::string("\xF0\x9F\x98\x80.bin")}) {
        value request_(host_.get());
        request_ = host_.parse(request("FileDownLoad", id_, fontRequest("x", R"(,"filedata":"41")")));
        request_["params"]["path"] = path;
        value reply(host_.get());
        EXPECT_EQ(607, metaCall(request_, &reply));
        EXPECT_EQ("sub parameter path is not UTF-8 text", text(reply, "msg"));
    }
    EXPECT_EQ("", device_->font());
}

TEST_F(Downloads, FlagsAndNumbersOfTheOptionalParametersDoNotStopTheRequest)
{
    value reply(host_.get());
    ASSERT_EQ(0, call(request("FileDownLoad", id_,
                              fontRequest("plugin-flags.bin",
                                          R"(,"multiple":"2","mixedwhite":1,"halfton":"3x","reserve":"true",)"
                                          R"("walign":{},"halign":[],"filedata":"41 42 43")")),
                      reply));
    EXPECT_EQ(0, integer(reply, "code"));
    waitForEnd();
    EXPECT_EQ("ABC", device_->font());
}
