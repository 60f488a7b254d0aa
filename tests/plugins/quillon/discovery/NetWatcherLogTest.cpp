/*
 * Starts the log manager under a unique prefix at LLAll, runs a NetWatcher through Start, two
 * Stops and its destructor, then writes a marker line. Once the marker shows in the one matching
 * log file, logging is stopped and the text must hold one start line, one stop line and no mention
 * of WSAStartup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libmvk/log/LogTemplates.h"
#include "plugins/quillon/printer/discovery/NetWatcher.h"
#include "tests/libmvk/LogTestSupport.h"

namespace {

// Counts overlapping matches too, because the search resumes one past each hit: "aa" in "aaa"
// counts 2.
std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

}  // namespace

TEST(NetWatcherLog, StartAndStopAreLoggedAndASecondStopIsNot)
{
    const std::string prefix = logtest::Unique("NetWatcher");
    theLogManager.SetFileNamePrefix(prefix);
    theLogManager.SetLevel(LLAll);
    theLogManager.Start();
    {
        NetWatcher watcher;
        watcher.Start();
        watcher.Stop();
        watcher.Stop();
    }  // the destructor stops again: already stopped
    LogInfo("end of NetWatcher lines");

    const std::string directory = logtest::ExeDirectory() + "\\log\\discovery_tests\\";
    const std::vector<std::string> files = logtest::FilesMatching(directory + prefix + "*");
    ASSERT_EQ(1u, files.size());
    const std::string log = logtest::WaitForContent(directory + files[0], "end of NetWatcher lines");
    theLogManager.Stop();
    theLogManager.SetLevel(LLOFF);

    EXPECT_EQ(1u, count(log, "LLInfo\t\t:NetWatcher Start Success.")) << log;
    EXPECT_EQ(1u, count(log, "LLInfo\t\t:NetWatcher Stop Success.")) << log;
    EXPECT_EQ(0u, count(log, "WSAStartup")) << log;
}
