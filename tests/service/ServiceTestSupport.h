// Helpers of the service tests: the program directory, whole files, and the
// log lines the code under test wrote.
#pragma once

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "libmvk/log/LogTemplates.h"
#include "libmvk/util/Paths.h"
#include "tests/support/LogMark.h"

namespace servicetest {

inline std::string ProgramDirectory()
{
    return mylib::GetExeDirectory(false);
}

inline void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline std::vector<std::string> FilesIn(const std::string& directory, const std::string& pattern = "*")
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((directory + "\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// The directory of this program's log files.
inline std::string LogDirectory()
{
    return ProgramDirectory() + "\\log\\" + mylib::GetExeName(true);
}

// A mark in the log, once the writer has caught up: the lines logged before
// it are not the test's.
inline logtest::LogMark MarkLog()
{
    theLogManager.Flush(10000);
    return logtest::LogMark(LogDirectory(), "*.log");
}

// The log lines written since the mark, after the writer has caught up.
inline std::string LogSince(const logtest::LogMark& mark)
{
    theLogManager.Flush(10000);
    return mark.Since();
}

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace servicetest
