// Init starts the library's log: files of its own name prefix, every level
// let through, the banner and the version first.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "libmvk/log/LogTemplates.h"
#include "libmvk/util/Paths.h"
#include "plugins/quillon/printer/LibraryStart.h"
#include "tests/libmvk/LogTestSupport.h"

namespace {

std::string logDirectory()
{
    return mylib::GetExeDirectory(true) + "\\log\\" + mylib::GetExeName(true) + "\\";
}

}  // namespace

TEST(LibraryStart, InitLogsEveryLevelToQuillonFilesAfterBannerAndVersion)
{
    logtest::StdoutCapture capture;  // the log's echo stays out of the test output
    const std::string marker = logtest::Unique("line at the lowest level");
    ASSERT_EQ(0, Init(0));
    theLogManager.Log(LLAll, "", marker);
    ASSERT_TRUE(theLogManager.Flush(20000));
    DeInit();
    capture.Restore();

    // Programs that run at the same time may share a file of the same name:
    // ours is the one with the marker.
    std::string log;
    for (const std::string& name : logtest::FilesMatching(logDirectory() + "Quillon_*.log")) {
        const std::string text = logtest::ReadBytes(logDirectory() + name);
        if (text.find(marker) != std::string::npos)
            log = text;
    }
    ASSERT_NE("", log) << "no Quillon_*.log in " << logDirectory() << " holds the marker";
    const auto banner = log.find("LLInfo\t\t:Quillon================== init =====================\r\n");
    const auto version = log.find("LLInfo\t\t:Version:1.0.1.12\r\n");
    const auto lowest = log.find("LLAll\t\t\t:" + marker);
    ASSERT_NE(std::string::npos, banner);
    ASSERT_NE(std::string::npos, version);
    ASSERT_NE(std::string::npos, lowest);
    EXPECT_LT(banner, version);
    EXPECT_LT(version, lowest);

    const DWORD tmp = GetFileAttributesA((mylib::GetExeDirectory(true) + "\\tmp").c_str());
    EXPECT_TRUE(tmp != INVALID_FILE_ATTRIBUTES && (tmp & FILE_ATTRIBUTE_DIRECTORY) != 0);
}
