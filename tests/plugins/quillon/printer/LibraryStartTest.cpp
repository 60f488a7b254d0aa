// Init starts the library's log: files of its own name prefix, every level
// let through, the banner and the version first.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libmvk/log/LogTemplates.h"
#include "libmvk/util/Paths.h"
#include "plugins/quillon/printer/LibraryStart.h"
#include "tests/libmvk/LogTestSupport.h"
#include "tests/support/LogMark.h"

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
    const logtest::LogMark mark(logDirectory(), "Quillon_*.log");
    ASSERT_EQ(0, Init(0));
    theLogManager.Log(LLAll, "", marker);
    ASSERT_TRUE(theLogManager.Flush(20000));
    DeInit();
    capture.Restore();

    // Other processes of this test program log into the same hour's file
    // meanwhile: this thread's lines since the mark are this test's.
    const std::string log = logtest::LinesOfThread(mark.Since(), GetCurrentThreadId());
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(log.substr(at, end - at));
    const auto endsWith = [](const std::string& line, const std::string& tail) {
        return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    };
    ASSERT_GE(lines.size(), 3u) << log;
    EXPECT_TRUE(endsWith(lines[0], "LLInfo\t\t:Quillon================== init =====================")) << log;
    EXPECT_TRUE(endsWith(lines[1], "LLInfo\t\t:Version:1.0.1.12")) << log;
    EXPECT_NE(std::string::npos, log.find("LLAll\t\t\t:" + marker + "\r\n"))
        << "no Quillon_*.log in " << logDirectory() << " holds the marker:\n" << log;

    const DWORD tmp = GetFileAttributesA((mylib::GetExeDirectory(true) + "\\tmp").c_str());
    EXPECT_TRUE(tmp != INVALID_FILE_ATTRIBUTES && (tmp & FILE_ATTRIBUTE_DIRECTORY) != 0);
}
