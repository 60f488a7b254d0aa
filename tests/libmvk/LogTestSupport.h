#pragma once

// Helpers shared by the log tests: where the log files of this test program
// lie, reading them back while the writer still runs, local time, and
// capturing standard output.

#include <windows.h>

#include "tests/support/StdoutCapture.h"

#include <io.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace logtest {

using namespace std::chrono_literals;

constexpr auto kSoon = std::chrono::seconds(10);

// Where the log files of this program go by default.
inline std::string DefaultLogDirectory()
{
    return ExeDirectory() + "\\log\\libmvk_tests\\";
}

inline std::vector<std::string> FilesMatching(const std::string& pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

inline bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The raw bytes of a file, empty when it cannot be read.
inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Waits until the file holds text; returns the content then (or at the end
// of the wait).
inline std::string WaitForContent(const std::string& path, const std::string& text)
{
    const auto deadline = std::chrono::steady_clock::now() + kSoon;
    std::string content = ReadBytes(path);
    while (content.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        content = ReadBytes(path);
    }
    return content;
}

inline std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    return local;
}

// Whether a "YYYY-MM-DD_H" date-hour name (as numbers) is that of one of the
// two moments.
inline bool IsDateHourOf(int year, int month, int day, int hour, const std::tm& a, const std::tm& b)
{
    for (const std::tm* t : {&a, &b}) {
        if (year == t->tm_year + 1900 && month == t->tm_mon + 1 && day == t->tm_mday && hour == t->tm_hour)
            return true;
    }
    return false;
}

// Checks a log file name made between two moments: prefix (may be empty,
// then without "_"), date, "_", hour without leading zero, ".log".
inline bool IsLogFileName(const std::string& name, const std::string& prefix, const std::tm& before,
                          const std::tm& after)
{
    const std::regex form((prefix.empty() ? "" : prefix + "_") +
                          R"((\d{4})-(\d{2})-(\d{2})_([1-9]?\d)\.log)");
    std::smatch m;
    if (!std::regex_match(name, m, form))
        return false;
    return IsDateHourOf(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), before, after);
}

}  // namespace logtest
