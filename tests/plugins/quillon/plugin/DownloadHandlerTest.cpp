// "FileDownLoad", "GetProcess" and "FileDownLoadCancle" against the test
// printer, and the names a request may give the file it carries.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "OpenPrinter.h"
#include "libmvk/text/HexText.h"
#include "libmvk/util/Files.h"
#include "plugins/quillon/plugin/TempFileName.h"
#include "plugins/quillon/printer/LibraryStart.h"
#include "plugins/quillon/printer/LibraryTempFiles.h"
#include "tests/plugins/quillon/printer/PrinterTestSupport.h"

using namespace plugintest;

namespace {

std::string fontRequest(const std::string& path, const std::string& extra)
{
    return R"({"type":"font","method":"bin","desc":"","path":")" + path +
           R"(","reconnectype":"SN","packagesize":"","checkspace":0)" + extra + "}";
}

// A template keeps its name on the printer ("labels", "E_<name>.prn").
std::string templateRequest(const std::string& path, const std::string& filedata)
{
    return R"({"type":"template","method":"file","desc":"","path":")" + path +
           R"(","reconnectype":"SN","packagesize":"","checkspace":0,"filedata":")" + filedata + "\"}";
}

// The paths of the files that downloads were asked to send, in the order
// of the requests, as the operation layer logged them.
std::vector<std::string> requestedPaths(printertest::LibraryLog& log)
{
    const std::string text = log.settle();
    const std::string request = "funcname(FileDownLoad), taskid(t), type(";
    std::vector<std::string> paths;
    for (auto at = text.find(request); at != std::string::npos; at = text.find(request, at + 1)) {
        const auto start = text.find("path(", at) + 5;
        paths.push_back(text.substr(start, text.find("), packagesize(", start) - start));
    }
    return paths;
}

// The directory of a request's own: the level beneath the temporary
// directory that holds the file.
std::string requestDirectory(const std::string& path)
{
    const std::string temp = libraryTempDirectory();
    EXPECT_EQ(0u, path.find(temp)) << path;
    return path.substr(0, path.find('/', temp.size()));
}

// Waits until nothing is at path: the download's clean-up runs just after
// its status has been set.
bool disappears(const std::string& path)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (mylib::FileExists(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !mylib::FileExists(path);
}

}  // namespace

class Downloads : public OpenPrinter {
protected:
    void SetUp() override
    {
        // "init" makes the temporary directory.
        log_ = std::make_unique<printertest::LibraryLog>();
        OpenPrinter::SetUp();
    }
    void TearDown() override
    {
        OpenPrinter::TearDown();
        log_.reset();
    }

    // GetProcess until the download's status is no longer 702/703 (start,
    // progress); the last reply's "custom".
    std::string waitForEnd() { return waitForEnd(id_); }
    std::string waitForEnd(const std::string& id)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::string last;
        while (std::chrono::steady_clock::now() < deadline) {
            value reply(host_.get());
            EXPECT_EQ(0, call(request("GetProcess", id), reply));
            last = host_.write(reply["custom"]);
            const int status = integer(reply["custom"], "code");
            if (status != 702 && status != 703)
                return last;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "download did not end: " << last;
        return last;
    }

    std::unique_ptr<printertest::LibraryLog> log_;
};

// The bytes go to a directory of the request's own beneath the temporary
// directory, under the name the request gives; the download's end removes
// the file and that directory.
TEST_F(Downloads, FileDataIsSentAndItsTemporaryFileAndDirectoryRemoved)
{
    std::string bytes;
    for (int i = 0; i < 3000; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    struct Case {
        const char* name;
        const char* file;    // the path's end beneath the request's directory
        const char* stored;  // the name the printer stores
    };
    const Case cases[] = {
        {"plugin-label.lbl", "/plugin-label.lbl", "E_plugin-label.prn"},
        {"sub\\\\dir/plugin-nested.lbl", "/sub/dir/plugin-nested.lbl", "E_plugin-nested.prn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sent = bytes + c.name;
        value reply(host_.get());
        ASSERT_EQ(0, call(request("FileDownLoad", id_, templateRequest(c.name, mylib::BytesToHex(sent, true))),
                          reply));
        EXPECT_EQ(0, integer(reply, "code")) << host_.write(reply);
        EXPECT_EQ("SUCCESS", text(reply, "msg"));
        EXPECT_EQ(R"({"name":"GetProcess","value":"100","code":0,"msg":"CODE_SUCCESS"})", waitForEnd());
        EXPECT_TRUE(device_->storedFile("labels", c.stored) == sent);
        const std::string path = requestedPaths(*log_).back();
        const std::string directory = requestDirectory(path);
        EXPECT_EQ(directory + c.file, path);
        EXPECT_TRUE(disappears(directory)) << directory;
    }
}

// Two printers, one file name, back to back: each printer gets the bytes of
// its own request, and neither download's end deletes the other's file.
TEST_F(Downloads, TwoRequestsNamingOneFileSendEachItsOwnBytes)
{
    quillon::testprinter::Config config;
    config.tcpPort = 0;
    quillon::testprinter::TestPrinter second(config);
    ASSERT_TRUE(second.start()) << second.lastError();
    value opened(host_.get());
    ASSERT_EQ(0, call(request("PrinterOpen", "",
                              R"({"desc":"NET,127.0.0.1,)" + std::to_string(second.tcpPort()) +
                                  R"(","model":"ANY"})"),
                      opened));
    ASSERT_EQ(0, integer(opened, "code"));
    const std::string secondId = text(opened, "printerid");

    const std::string first(20000, 'A');
    const std::string other(20000, 'B');
    for (const auto& [id, bytes] : {std::make_pair(id_, first), std::make_pair(secondId, other)}) {
        value reply(host_.get());
        ASSERT_EQ(0, call(request("FileDownLoad", id, templateRequest("Box.lbl", mylib::BytesToHex(bytes, true))),
                          reply));
        EXPECT_EQ(0, integer(reply, "code")) << host_.write(reply);
    }
    EXPECT_EQ(R"({"name":"GetProcess","value":"100","code":0,"msg":"CODE_SUCCESS"})", waitForEnd(id_));
    EXPECT_EQ(R"({"name":"GetProcess","value":"100","code":0,"msg":"CODE_SUCCESS"})", waitForEnd(secondId));
    EXPECT_TRUE(device_->storedFile("labels", "E_Box.prn") == first);
    EXPECT_TRUE(second.storedFile("labels", "E_Box.prn") == other);
    const std::vector<std::string> paths = requestedPaths(*log_);
    ASSERT_EQ(2u, paths.size());
    EXPECT_NE(requestDirectory(paths[0]), requestDirectory(paths[1]));
    for (const std::string& path : paths) {
        EXPECT_EQ(requestDirectory(path) + "/Box.lbl", path);
        EXPECT_TRUE(disappears(requestDirectory(path))) << path;
    }

    value closed(host_.get());
    call(request("PrinterClose", secondId), closed);
}

// Names are checked as characters: 億 and 乗 hold "|" and "\" only as the
// second byte of their code page 936 forms.
TEST_F(Downloads, NamesWhoseGbkBytesHoldSeparatorsAreTaken)
{
    for (const char* name : {"\u5104.bin", "\u4e57.bin"}) {
        SCOPED_TRACE(name);
        value reply(host_.get());
        ASSERT_EQ(0, call(request("FileDownLoad", id_, fontRequest(name, R"(,"filedata":"41 42")")), reply));
        EXPECT_EQ(0, integer(reply, "code")) << host_.write(reply);
        EXPECT_EQ("SUCCESS", text(reply, "msg"));
        waitForEnd();
        EXPECT_TRUE(disappears(requestDirectory(requestedPaths(*log_).back())));
    }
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

TEST_F(Downloads, AnUnknownTypeIsRefusedAndItsFileAndDirectoryGo)
{
    value reply(host_.get());
    ASSERT_EQ(0, call(request("FileDownLoad", id_,
                              R"({"type":"image","method":"bin","desc":"","path":"plugin-image.bin",)"
                              R"("reconnectype":"","packagesize":"","checkspace":0,"filedata":"01 02"})"),
                      reply));
    EXPECT_EQ(607, integer(reply, "code"));
    const std::string path = requestedPaths(*log_).back();
    EXPECT_FALSE(mylib::FileExists(path)) << path;
    EXPECT_FALSE(mylib::FileExists(requestDirectory(path))) << "no download will ever delete it";
    EXPECT_TRUE(mylib::FileExists(libraryTempDirectory())) << "the temporary directory stays";
}

namespace {

// Every path beneath dir (all levels when deep) whose name holds text.
std::vector<std::string> entriesNamedWith(const std::string& dir, const std::string& text, bool deep)
{
    std::vector<std::string> hits;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return hits;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        if (name.find(text) != std::string::npos)
            hits.push_back(dir + name);
        if (deep && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            const auto below = entriesNamedWith(dir + name + "/", text, true);
            hits.insert(hits.end(), below.begin(), below.end());
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return hits;
}

}  // namespace

// Every form of a name that would lead out of the temporary directory is
// refused with 607, and no file is written anywhere. The names carry a mark
// of this process ("@"), so that a search for it sees no other test's
// files; device names stay as they are.
TEST_F(Downloads, FileDataNamesThatLeaveTheTemporaryDirectoryAreRefused)
{
    const std::string mark = "escape" + std::to_string(GetCurrentProcessId()) + "x" +
                             std::to_string(GetTickCount());
    for (std::string name :
         {"../@.bin", "..\\\\@.bin", "sub/../../@.bin", "C:@.bin", "C:/@.bin",
          "c:\\\\windows\\\\@.bin", "/@.bin", "\\\\@.bin", "\\\\\\\\server\\\\share\\\\@.bin",
          "//server/share/@.bin", "\\\\\\\\?\\\\C:\\\\@.bin", "\\\\\\\\.\\\\COM1", "CON", "nul.bin",
          "Com1.txt", "lpt9", "AUX .bin", "conout$", "sub/PRN.x", "..", ".", "", "@.bin.", "@.bin ",
          "@.bin:stream", "@?.bin", "@*.bin", "@|b", "@<b", "@>b", "@\\\"b", "sub//@.bin", "sub/./@.bin",
          "\\u0001@.bin"}) {
        if (const auto at = name.find('@'); at != std::string::npos)
            name.replace(at, 1, mark);
        SCOPED_TRACE(name);
        value reply(host_.get());
        EXPECT_EQ(607, call(request("FileDownLoad", id_, fontRequest(name, R"(,"filedata":"41 42")")), reply));
        EXPECT_EQ(607, integer(reply, "code"));
        EXPECT_EQ("sub parameter path leaves the temporary directory", text(reply, "msg"));
    }
    // The file is written just before its download is asked for.
    EXPECT_TRUE(requestedPaths(*log_).empty());
    // Where the names lead: the program's directory and all beneath it (the
    // temporary directory among them), the working directory, the root of
    // the drive and the Windows directory.
    const std::string program = libraryTempDirectory() + "../";
    for (const auto& [dir, deep] : {std::pair<std::string, bool>{program, true}, {"./", false},
                                    {"/", false}, {"C:/", false}, {"C:/windows/", false}})
        EXPECT_EQ(std::vector<std::string>{}, entriesNamedWith(dir, mark, deep)) << dir;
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

// A YMODEM header carries the file's whole path in 128 bytes, so the
// request's own directory adds little to it: a name that leaves room for a
// directory of a few characters fits.
TEST_F(Downloads, YmodemFirmwareFromFileDataKeepsRoomForItsName)
{
    const std::string bytes(1500, '\x5A');
    // Room in 128 bytes: the path, a zero byte and the size text "1500".
    const std::size_t room = 128 - 1 - 4;
    const std::size_t taken = libraryTempDirectory().size() + 12;  // "<dir of 8>/" and spare
    ASSERT_LT(taken + 8, room) << "the program directory is too long for this test";
    const std::string name = std::string(room - taken - 4, 'f') + ".bin";
    value reply(host_.get());
    ASSERT_EQ(0, call(request("FileDownLoad", id_,
                              R"({"type":"firmware","method":"ymodem","desc":"","path":")" + name +
                                  R"(","reconnectype":"SN","packagesize":"","checkspace":0,"filedata":")" +
                                  mylib::BytesToHex(bytes, true) + "\"}"),
                      reply));
    EXPECT_EQ(0, integer(reply, "code")) << host_.write(reply);
    EXPECT_EQ(R"({"name":"GetProcess","value":"100","code":0,"msg":"CODE_SUCCESS"})", waitForEnd());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (device_->firmware() != bytes && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(device_->firmware() == bytes);
}
