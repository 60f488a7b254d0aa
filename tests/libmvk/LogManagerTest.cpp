/*
 * Tests myLogManager, which is built with a flag that turns console echo on or off. The fixture
 * sets a unique file-name prefix and the LLAll threshold, reads the clock around Start, then finds
 * the single file Start opened in the default log directory and deletes it afterwards. Log builds
 * a line from a time stamp, the calling thread's id, the tag, the level name and the message, and
 * a writer puts it into the file after Log has returned. Tests therefore poll with WaitForContent
 * for a last line, and sleep for kQuiet before checking that something was not written.
 */
#include "libmvk/log/LogManager.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "LogTestSupport.h"
#include "libmvk/log/ConsoleLock.h"

namespace {

using namespace std::chrono_literals;
using logtest::DefaultLogDirectory;
using logtest::LocalNow;
using logtest::ReadBytes;
using logtest::Unique;
using logtest::WaitForContent;

// Long enough for an unblocked writer to get a line out.
constexpr auto kQuiet = 300ms;

// Puts a backslash before each regex special character, "$&" being the whole match in the
// replacement, so "1.0" becomes "1\.0" and message text is matched literally.
std::string RegexEscape(const std::string& text)
{
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

// A manager writing into a fresh file of its own in the default log
// directory, started with every level let through.
class LogManagerTest : public ::testing::Test {
protected:
    // Start opens the file named by the current hour, so the clock is read around it for LogPath
    // to check the name. The threshold goes down to LLAll so that every named level is written.
    void StartManager(myLogManager& manager, const std::string& name)
    {
        prefix_ = Unique(name);
        manager.SetFileNamePrefix(prefix_);
        manager.SetLevel(LLAll);
        before_ = LocalNow();
        manager.Start();
        after_ = LocalNow();
    }

    // The one file that the manager opened.
    std::string LogPath()
    {
        // The file name is the prefix, an underscore, the date and hour, then .log, and exactly
        // one file may match.
        const std::vector<std::string> files =
            logtest::FilesMatching(DefaultLogDirectory() + prefix_ + "_*.log");
        EXPECT_EQ(files.size(), 1u) << "files of prefix " << prefix_;
        // Returning a path that cannot exist lets the later reads fail as assertions instead of
        // indexing an empty vector.
        if (files.empty())
            return DefaultLogDirectory() + prefix_ + "-missing";
        EXPECT_TRUE(logtest::IsLogFileName(files[0], prefix_, before_, after_)) << files[0];
        return DefaultLogDirectory() + files[0];
    }

    void TearDown() override
    {
        // gtest runs this after each test. The console-echo test also calls it directly, because
        // it starts managers under more than one prefix.
        for (const std::string& file : logtest::FilesMatching(DefaultLogDirectory() + prefix_ + "_*.log"))
            DeleteFileA((DefaultLogDirectory() + file).c_str());
    }

    std::string prefix_;
    std::tm before_{};
    std::tm after_{};
};

// Milliseconds since the epoch, truncated as in a time stamp.
long long NowMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Seconds since the epoch of a local calendar time.
std::time_t AsTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A value of -1 lets mktime work out whether daylight saving is in force at that local time.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST_F(LogManagerTest, LineLayoutWithTimeStampThreadIdTagAndLevelName)
{
    myLogManager manager(false);
    StartManager(manager, "LogLayout");
    const long long from = NowMillis();
    manager.Log(LLInfo, "", "Version:1.0.1.12");
    // The tag is printed before the level name. "%d" must come out literally, so the message is
    // never used as a format. The two high bytes pass through unchanged under the default
    // encodings.
    manager.Log(LLError, "tag ", "100%d \xD6\xD0 done");
    const long long to = NowMillis();

    const std::string content = WaitForContent(LogPath(), "done\r\n");
    // Groups 1 to 7 are month, day, year, hour, minute, second and milliseconds, in the order the
    // AsTime call below reads them.
    const std::string head = R"(\[(\d\d)/(\d\d)/(\d{4}) (\d\d):(\d\d):(\d\d)\.(\d{3})\]  Thread Id: )" +
                             std::to_string(GetCurrentThreadId()) + ", ";
    const std::regex layout(head + "LLInfo\t\t:Version:1\\.0\\.1\\.12\r\n" + head + "tag LLError\t\t:" +
                            RegexEscape("100%d \xD6\xD0 done") + "\r\n");
    std::smatch m;
    // regex_match has to cover the whole content, so the file holds exactly these two lines and
    // nothing else.
    ASSERT_TRUE(std::regex_match(content, m, layout)) << content;

    // Down to the millisecond, each stamp lies between the clock readings
    // taken around the calls.
    for (int line = 0; line < 2; ++line) {
        const int at = 1 + line * 7;
        const long long stamp = AsTime(std::stoi(m[at + 2]), std::stoi(m[at]), std::stoi(m[at + 1]),
                                       std::stoi(m[at + 3]), std::stoi(m[at + 4]), std::stoi(m[at + 5])) *
                                    1000LL +
                                std::stoi(m[at + 6]);
        EXPECT_GE(stamp, from);
        EXPECT_LE(stamp, to);
    }
}

TEST_F(LogManagerTest, EveryLevelCarriesItsNameWithTabs)
{
    struct Case {
        int level;
        const char* name;
    };
    // Each name is followed by one to three tabs: LLAll and LLOFF get three, LLWarnings,
    // LLCritical and LLTraceOut one, the others two.
    const Case cases[] = {
        {0, "LLAll\t\t\t"},  {1, "LLDebug\t\t"},   {2, "LLWarnings\t"}, {3, "LLError\t\t"},
        {4, "LLCritical\t"}, {5, "LLFatal\t\t"},   {6, "LLTraceIn\t\t"}, {7, "LLTraceOut\t"},
        {8, "LLInfo\t\t"},   {9, "LLOFF\t\t\t"},
    };
    myLogManager manager(false);
    StartManager(manager, "LogNames");
    // 10 and -1 lie outside the named levels 0 to 9, so even the LLAll threshold drops them.
    manager.Log(10, "", "above the table");
    manager.Log(-1, "", "below the table");
    for (const Case& c : cases)
        manager.Log(c.level, "", "level " + std::to_string(c.level));

    const std::string content = WaitForContent(LogPath(), "level 9\r\n");
    size_t previous = 0;
    for (const Case& c : cases) {
        const std::string expected =
            ", " + std::string(c.name) + ":level " + std::to_string(c.level) + "\r\n";
        const size_t at = content.find(expected);
        EXPECT_NE(at, std::string::npos) << "level " << c.level;
        // find returns the first match, so each expected line must come at or after the one before
        // it.
        EXPECT_GE(at, previous) << "lines out of order at level " << c.level;
        previous = at;
    }
    EXPECT_EQ(content.find("the table"), std::string::npos) << "levels without a name are dropped";
}

TEST_F(LogManagerTest, ThresholdDropsLowerLevels)
{
    struct Case {
        int threshold;
        int level;
        bool written;
    };
    // A line is written only when its level is one of the named levels 0 to 9 and not below the
    // threshold. Level 8 passes threshold 3 but not threshold 9, and -1 or 10 fails even against
    // -5.
    const Case cases[] = {
        {LLError, LLInfo, true},     {LLError, LLError, true}, {LLError, LLWarnings, false},
        {LLOFF, LLInfo, false},      {LLOFF, LLOFF, true},     {LLAll, LLAll, true},
        {LLAll, -1, false},          {-5, -1, false},          {-5, 10, false},
        {LLInfo, LLTraceOut, false},
    };
    myLogManager manager(false);
    StartManager(manager, "LogLevel");
    for (size_t i = 0; i < std::size(cases); ++i) {
        manager.SetLevel(cases[i].threshold);
        // The log templates skip formatting on this answer: it must match
        // what Log itself keeps.
        EXPECT_EQ(manager.Drops(cases[i].level), !cases[i].written)
            << "threshold " << cases[i].threshold << ", level " << cases[i].level;
        // The trailing "." and the CRLF keep one case number from matching inside the text of
        // another line.
        manager.Log(cases[i].level, "", "case " + std::to_string(i) + ".");
    }
    // The threshold goes back to LLAll so that "end" is written. Because lines arrive in order,
    // its presence means each earlier line has had its turn.
    manager.SetLevel(LLAll);
    manager.Log(LLInfo, "", "end");

    const std::string content = WaitForContent(LogPath(), ":end\r\n");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const bool found = content.find(":case " + std::to_string(i) + ".\r\n") != std::string::npos;
        EXPECT_EQ(found, cases[i].written) << "threshold " << cases[i].threshold << ", level " << cases[i].level;
    }
}

TEST_F(LogManagerTest, NothingIsWrittenWithoutTheWriter)
{
    myLogManager manager(false);
    prefix_ = Unique("LogIdle");
    manager.SetFileNamePrefix(prefix_);
    // Level 9 passes the initial threshold, but there is no writer yet.
    manager.Log(LLOFF, "", "before start");
    // Log before Start neither writes a line nor opens a file.
    EXPECT_TRUE(logtest::FilesMatching(DefaultLogDirectory() + prefix_ + "_*.log").empty());

    before_ = LocalNow();
    manager.Start();
    after_ = LocalNow();
    // Start does not lower the threshold, so level 8 is still dropped here.
    manager.Log(LLInfo, "", "dropped by the initial threshold");
    manager.Log(LLOFF, "", "started");
    const std::string path = LogPath();
    WaitForContent(path, ":started\r\n");
    manager.Stop();
    manager.Log(LLOFF, "", "after stop");
    // Gives a line logged after Stop time to show up, in case the writer were still running.
    std::this_thread::sleep_for(kQuiet);

    const std::string content = ReadBytes(path);
    EXPECT_NE(content.find(":started\r\n"), std::string::npos);
    EXPECT_EQ(content.find("before start"), std::string::npos);
    EXPECT_EQ(content.find("initial threshold"), std::string::npos);
    EXPECT_EQ(content.find("after stop"), std::string::npos);
}

TEST_F(LogManagerTest, OneWriterStopDropsQueuedLinesAndRestartKeepsTheFile)
{
    logtest::StdoutCapture capture;  // the echo is not the point here
    myLogManager manager(true);
    StartManager(manager, "LogStop");
    manager.Start();  // a second start must not add a writer

    std::string path;
    std::string whileBlocked;
    std::future_status stopWhileBlocked;
    std::future<void> stopped;
    {
        // The writer gets stuck in its console echo of the first line.
        mylib::ConsoleGuard console;
        manager.Log(LLInfo, "", "one");
        manager.Log(LLInfo, "", "two");
        manager.Log(LLInfo, "", "three");
        // Even with the writer stuck in the echo, ":one" already reaches the file, and after
        // kQuiet it must still be the only line there.
        path = LogPath();
        WaitForContent(path, ":one\r\n");
        std::this_thread::sleep_for(kQuiet);
        whileBlocked = ReadBytes(path);
        // Stop runs on another thread because it is expected to block until the writer finishes
        // its current line.
        stopped = std::async(std::launch::async, [&] { manager.Stop(); });
        stopWhileBlocked = stopped.wait_for(kQuiet);
    }
    // Leaving the block above releases the console, and after that Stop must end within kSoon.
    const std::future_status stopAfterRelease = stopped.wait_for(logtest::kSoon);

    // A new prefix before the restart shows that the restarted manager keeps its open file instead
    // of naming a new one.
    manager.SetFileNamePrefix(Unique("LogStopOther"));
    manager.Start();
    manager.Log(LLInfo, "", "four");
    const std::string content = WaitForContent(path, ":four\r\n");
    manager.Stop();
    capture.Restore();

    EXPECT_NE(whileBlocked.find(":one\r\n"), std::string::npos);
    EXPECT_EQ(whileBlocked.find(":two\r\n"), std::string::npos) << "a second writer took the next line";
    EXPECT_EQ(stopWhileBlocked, std::future_status::timeout) << "Stop must wait for the line being written";
    EXPECT_EQ(stopAfterRelease, std::future_status::ready);
    EXPECT_NE(content.find(":one\r\n"), std::string::npos);
    EXPECT_EQ(content.find(":two\r\n"), std::string::npos) << "queued lines must be dropped by Stop";
    EXPECT_EQ(content.find(":three\r\n"), std::string::npos);
    EXPECT_NE(content.find(":four\r\n"), std::string::npos) << "a restart writes into the same file";
    EXPECT_TRUE(logtest::FilesMatching(DefaultLogDirectory() + Unique("LogStopOther") + "*").empty());
}

TEST_F(LogManagerTest, DestructionWithoutStopEndsTheWriterAndClosesTheFile)
{
    constexpr int kLines = 200;
    std::string path;
    {
        myLogManager manager(false);
        StartManager(manager, "LogDestroy");
        manager.Log(LLInfo, "", "line 0");
        path = LogPath();
        WaitForContent(path, ":line 0\r\n");
        // Destroyed while the writer still has lines to go, as at unload.
        for (int i = 1; i < kLines; ++i)
            manager.Log(LLInfo, "", "line " + std::to_string(i));
    }
    // Opening with no sharing fails while any other handle to the file is open, so success shows
    // that the manager's destructor closed it.
    HANDLE alone = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(alone, INVALID_HANDLE_VALUE) << "the file must be closed with its manager";
    if (alone != INVALID_HANDLE_VALUE)
        CloseHandle(alone);

    // Whatever the writer got to is there in whole lines and in order.
    const std::string content = ReadBytes(path);
    int next = 0;
    for (size_t start = 0, end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string expected = ":line " + std::to_string(next);
        EXPECT_EQ(content.compare(end - expected.size(), expected.size(), expected), 0)
            << content.substr(start, end - start);
        ++next;
    }
    EXPECT_GE(next, 1);
    EXPECT_TRUE(content.size() >= 2 && content.compare(content.size() - 2, 2, "\r\n") == 0)
        << "the last line must be whole";
}

TEST_F(LogManagerTest, ConsoleEchoShowsEachLineFollowedByAnEmptyLine)
{
    // The same two lines are logged once with echo on and once with it off, each round under its
    // own prefix.
    for (const bool echo : {true, false}) {
        SCOPED_TRACE(echo ? "echo on" : "echo off");
        std::string content;
        std::string shown;
        {
            logtest::StdoutCapture capture;
            myLogManager manager(echo);
            StartManager(manager, echo ? "LogEcho" : "LogQuiet");
            manager.Log(LLInfo, "", "shown one");
            manager.Log(LLWarnings, "", "shown two");
            content = WaitForContent(LogPath(), ":shown two\r\n");
            // Both lines are in the file, so the writer has taken both; Stop
            // waits until it has finished the last, echo included.
            manager.Stop();
            capture.Restore();
            shown = ReadBytes(capture.Path());
        }
        // The next round's StartManager replaces prefix_, so this round's file is removed now
        // instead of being left for the final TearDown.
        TearDown();

        ASSERT_NE(content.find(":shown two\r\n"), std::string::npos);
        EXPECT_EQ(content.find("\r\n\r\n"), std::string::npos) << "the file has no empty lines";
        std::string doubled;
        // The echo shows each file line followed by an empty line, so "x\r\n" in the file appears
        // as "x\r\n\r\n" on the console.
        for (char c : content) {
            doubled += c;
            if (c == '\n')
                doubled += "\r\n";
        }
        EXPECT_EQ(shown, echo ? doubled : std::string());
    }
}

TEST_F(LogManagerTest, MessagesAreReEncodedBetweenGbkAndUtf8)
{
    struct Case {
        int source;
        int target;
        std::string message;
        std::string written;
    };
    const std::string gbk = "\xD6\xD0\xCE\xC4";           // two Chinese characters
    const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87";  // the same in UTF-8
    // A target that is neither encoding, such as 1, leaves the message unchanged. Bytes that are
    // invalid in the source leave an empty message, but the line is still written.
    const Case cases[] = {
        {EncodingGbk, EncodingUtf8, "a " + gbk, "a " + utf8},
        {EncodingUtf8, EncodingGbk, "b " + utf8, "b " + gbk},
        {EncodingGbk, EncodingGbk, "c " + gbk, "c " + gbk},
        {EncodingUtf8, EncodingUtf8, "d " + utf8, "d " + utf8},
        {EncodingGbk, 1, "e " + gbk, "e " + gbk},
        {EncodingGbk, EncodingUtf8, "f \x81", ""},  // not GBK: nothing is left
    };
    myLogManager manager(false);
    StartManager(manager, "LogEncoding");
    for (const Case& c : cases) {
        manager.SetSourceEncoding(c.source);
        manager.SetTargetEncoding(c.target);
        manager.Log(LLInfo, "", c.message);
    }
    manager.SetSourceEncoding(EncodingGbk);
    manager.SetTargetEncoding(EncodingGbk);
    manager.Log(LLInfo, "", "end");

    const std::string content = WaitForContent(LogPath(), ":end\r\n");
    std::vector<std::string> messages;
    for (size_t start = 0; start < content.size();) {
        const size_t end = content.find("\r\n", start);
        const size_t colon = content.find("LLInfo\t\t:", start);
        ASSERT_NE(end, std::string::npos);
        ASSERT_LT(colon, end);
        // "LLInfo\t\t:" is 9 characters long, so the message starts 9 characters past its
        // position.
        messages.push_back(content.substr(colon + 9, end - colon - 9));
        start = end + 2;
    }
    // Each case gives one line, plus one for "end", even the case whose message came out empty.
    ASSERT_EQ(messages.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(messages[i], cases[i].written) << "case " << i;
}

TEST_F(LogManagerTest, LinesFromManyThreadsArriveWholeWithTheirThreadIds)
{
    constexpr int kThreads = 4;
    constexpr int kLines = 50;
    myLogManager manager(false);
    StartManager(manager, "LogThreads");

    // Each thread records its own id so that a line's Thread Id can be matched to the thread that
    // logged it.
    std::vector<DWORD> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ids[t] = GetCurrentThreadId();
            for (int i = 0; i < kLines; ++i)
                manager.Log(LLInfo, "", "t" + std::to_string(t) + " n" + std::to_string(i));
        });
    }
    // Joining first makes "end" the last line handed over, so once it arrives every thread's lines
    // are in.
    for (std::thread& thread : threads)
        thread.join();
    manager.Log(LLInfo, "", "end");

    const std::string content = WaitForContent(LogPath(), ":end\r\n");
    const std::regex line(R"(\[\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\.\d{3}\]  Thread Id: (\d+), LLInfo\t\t:t(\d) n(\d+))");
    std::vector<int> next(kThreads, 0);
    size_t start = 0;
    int count = 0;
    for (size_t end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string text = content.substr(start, end - start);
        if (text.find(":end") != std::string::npos)
            break;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, line)) << text;
        const int t = std::stoi(m[2]);
        EXPECT_EQ(std::stoul(m[1]), ids[t]);
        // Lines of different threads may interleave, but within one thread n must rise one step at
        // a time.
        EXPECT_EQ(std::stoi(m[3]), next[t]) << "lines of one thread out of order";
        next[t] = std::stoi(m[3]) + 1;
        ++count;
    }
    // 4 threads of 50 lines give 200 lines, and none may be missing.
    EXPECT_EQ(count, kThreads * kLines);
}

}  // namespace
