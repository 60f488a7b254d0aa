#include "libmvk/log/LogTemplates.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LogTestSupport.h"

// This test program's one log manager, echoing like Brevlin's.
myLogManager theLogManager(true);

namespace {

using logtest::DefaultLogDirectory;
using logtest::ReadBytes;
using logtest::Unique;
using logtest::WaitForContent;

class LogTemplates : public ::testing::Test {
protected:
    void SetUp() override
    {
        prefix_ = Unique("LogTemplates");
        theLogManager.SetFileNamePrefix(prefix_);
        // The file stays open for the whole process: when several cases run
        // in one process, each reads only what was written after its start.
        alreadyWritten_ = ReadBytes(LogPath()).size();
    }
    void TearDown() override
    {
        theLogManager.Stop();
        capture_.Restore();
        // This test's own file is still open (the manager lives until the
        // process ends), so remove the files of earlier runs instead; those
        // of test processes still running are open and stay.
        for (const std::string& file : logtest::FilesMatching(DefaultLogDirectory() + "LogTemplates*_*.log"))
            DeleteFileA((DefaultLogDirectory() + file).c_str());
    }
    // The one file of this test's prefix (checked after the capture ends).
    std::string LogPath()
    {
        const std::vector<std::string> files = logtest::FilesMatching(DefaultLogDirectory() + prefix_ + "_*.log");
        return files.size() == 1 ? DefaultLogDirectory() + files[0] : std::string();
    }
    // Each line this case wrote to the file, without its time stamp:
    // "Thread Id: <id>, ...".
    std::vector<std::string> Bodies(const std::string& fileContent)
    {
        const std::string content = fileContent.substr(std::min(alreadyWritten_, fileContent.size()));
        std::vector<std::string> bodies;
        for (size_t start = 0, end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2) {
            const size_t body = content.find("]  ", start);
            bodies.push_back(body < end ? content.substr(body + 3, end - body - 3) : content.substr(start, end - start));
        }
        return bodies;
    }

    // Keeps the echo out of the test report; each test ends it before its
    // assertions, whose messages go to standard output too.
    logtest::StdoutCapture capture_;
    std::string prefix_;
    size_t alreadyWritten_ = 0;
};

TEST_F(LogTemplates, FormatOnlyWithArgumentsAndLogAtTheirLevels)
{
    theLogManager.SetLevel(LLAll);
    theLogManager.Start();
    LogInfo("Version:%s", "1.0.1.12");
    LogWarning("code(%d), msg(%s)", 715, std::string("x"));
    LogError("left as it is: %d and 100%");
    LogError("%s", "end");

    const std::string content = WaitForContent(LogPath(), ":end\r\n");
    capture_.Restore();
    const std::string thread = "Thread Id: " + std::to_string(GetCurrentThreadId()) + ", ";
    EXPECT_EQ(Bodies(content), (std::vector<std::string>{
                                   thread + "LLInfo\t\t:Version:1.0.1.12",
                                   thread + "LLWarnings\t:code(715), msg(x)",
                                   thread + "LLError\t\t:left as it is: %d and 100%",
                                   thread + "LLError\t\t:end",
                               }));
}

TEST_F(LogTemplates, InitialThresholdDropsEverythingAndThresholdThreeDropsWarnings)
{
    // The threshold after loading (a new manager's is checked with the
    // manager itself); set here so that the case does not depend on others
    // run before it in the same process.
    theLogManager.SetLevel(LLOFF);
    theLogManager.Start();
    LogError("error at LLOFF");
    LogInfo("info at LLOFF");
    // Levels are numbers: LLInfo (8) is not below LLError (3), LLWarnings (2) is.
    theLogManager.SetLevel(LLError);
    LogWarning("warning at LLError");
    LogInfo("info at LLError");
    LogError("error at %s", "LLError");

    const std::string content = WaitForContent(LogPath(), ":error at LLError\r\n");
    capture_.Restore();
    const std::string thread = "Thread Id: " + std::to_string(GetCurrentThreadId()) + ", ";
    EXPECT_EQ(Bodies(content), (std::vector<std::string>{
                                   thread + "LLInfo\t\t:info at LLError",
                                   thread + "LLError\t\t:error at LLError",
                               }));
}

}  // namespace
