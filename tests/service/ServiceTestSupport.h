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

// Every log line of this program written so far (all its log files), after
// the writer has caught up.
inline std::string LogText()
{
    theLogManager.Flush(10000);
    const std::string directory = ProgramDirectory() + "\\log\\" + mylib::GetExeName(true);
    std::string text;
    for (const std::string& name : FilesIn(directory, "*.log"))
        text += ReadFile(directory + "\\" + name);
    return text;
}

// The log lines written since the mark (the log's length at the start).
inline std::string LogSince(size_t mark)
{
    const std::string text = LogText();
    return mark < text.size() ? text.substr(mark) : "";
}

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace servicetest
