// The service tests read back their own log lines through a mark. Log files
// of earlier runs, of other hours of the day and of the day before, lie
// beside this process's file, and the directory may list some of them after
// it. The text since the mark must be this test's lines and nothing else.
#include <gtest/gtest.h>

#include <windows.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "ServiceTestSupport.h"
#include "libmvk/util/TimeStampedNames.h"
#include "qz_printer.h"

namespace {

// A log file of another hour holding lines of another run. Afterwards the
// file is as it was: one that existed keeps just its old content.
class PlantedLog {
public:
    PlantedLog(const std::string& path, const std::string& lines) : path_(path)
    {
        WIN32_FILE_ATTRIBUTE_DATA data;
        existed_ = GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) != 0;
        oldSize_ = existed_ ? data.nFileSizeLow : 0;
        const HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_ALWAYS, 0, nullptr);
        EXPECT_NE(INVALID_HANDLE_VALUE, file) << path;
        DWORD written = 0;
        WriteFile(file, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
        CloseHandle(file);
    }
    ~PlantedLog()
    {
        if (!existed_) {
            DeleteFileA(path_.c_str());
            return;
        }
        const HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        SetFilePointer(file, static_cast<LONG>(oldSize_), nullptr, FILE_BEGIN);
        SetEndOfFile(file);
        CloseHandle(file);
    }
    PlantedLog(const PlantedLog&) = delete;
    PlantedLog& operator=(const PlantedLog&) = delete;

private:
    std::string path_;
    bool existed_ = false;
    DWORD oldSize_ = 0;
};

// Each line's text after its time stamp and thread id.
std::vector<std::string> Bodies(const std::string& text)
{
    std::vector<std::string> bodies;
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const size_t body = text.find(", ", text.find("Thread Id: ", start));
        bodies.push_back(body < end ? text.substr(body + 2, end - body - 2) : text.substr(start, end - start));
    }
    return bodies;
}

class ServiceLog : public ::testing::Test {
protected:
    void TearDown() override { QZDeInit(); }

    // A file named as the log of prefix for the given day (now, moved by
    // whole days) and hour, holding two lines in the log's own layout.
    void Plant(const std::string& prefix, int daysBack, int hour)
    {
        const std::time_t when = std::time(nullptr) - daysBack * 24 * 60 * 60;
        std::tm day{};
        localtime_s(&day, &when);
        day.tm_hour = hour;
        const std::string name = prefix + "_" + mylib::MakeDateHourName(day, "log", true);
        std::string lines;
        for (const char* text : {"a line of another run", "another line of that run"})
            lines += "[01/01/2001 00:00:00.000]  Thread Id: " + std::to_string(GetCurrentThreadId()) +
                     ", LLInfo\t\t:" + text + " (" + name + ")\r\n";
        planted_.push_back(std::make_unique<PlantedLog>(servicetest::LogDirectory() + "\\" + name, lines));
    }

    // Other hours of today than the current one, single and double digits.
    std::vector<int> OtherHoursOfToday(std::vector<int> hours)
    {
        const std::time_t now = std::time(nullptr);
        std::tm today{};
        localtime_s(&today, &now);
        std::vector<int> others;
        for (int hour : hours) {
            if (hour != today.tm_hour)
                others.push_back(hour);
        }
        return others;
    }

    std::vector<std::unique_ptr<PlantedLog>> planted_;
};

TEST_F(ServiceLog, ReadsExactlyItsOwnLinesBesideFilesOfOtherHoursAndDays)
{
    ASSERT_EQ(0, QZInit(0));
    LogInfo("a line of this process before the mark");
    // Both programs' prefixes, so that whatever the hour some files list
    // after this process's own.
    for (const char* prefix : {"Quillon", "r84tSrv"}) {
        for (int hour : OtherHoursOfToday({0, 2, 9, 10, 22}))
            Plant(prefix, 0, hour);
        Plant(prefix, 1, 5);
        Plant(prefix, 1, 23);
    }

    const logtest::LogMark mark = servicetest::MarkLog();
    LogInfo("first line of the test");
    LogWarning("second line of the test");

    const std::string since = servicetest::LogSince(mark);
    EXPECT_EQ(Bodies(since), (std::vector<std::string>{"LLInfo\t\t:first line of the test",
                                                       "LLWarnings\t:second line of the test"}))
        << since;
}

}  // namespace
