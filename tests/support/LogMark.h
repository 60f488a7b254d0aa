// Reading back just the log lines written after a moment. A process writes
// into the file named by the hour its logging started; files of other hours
// and days (earlier runs, other processes) lie beside it, and a directory
// lists its files in no particular order. So a mark notes the size of every
// file, and what was written since is what each file gained.
#pragma once

#include <windows.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace logtest {

// The path of name in directory, which may end with a separator or not.
inline std::string PathIn(const std::string& directory, const std::string& name)
{
    const bool separated = !directory.empty() && (directory.back() == '\\' || directory.back() == '/');
    return separated ? directory + name : directory + "\\" + name;
}

// The files in directory that match pattern, in name order, with their
// sizes.
inline std::map<std::string, unsigned long long> FileSizes(const std::string& directory, const std::string& pattern)
{
    std::map<std::string, unsigned long long> sizes;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(PathIn(directory, pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return sizes;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            sizes[found.cFileName] = (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return sizes;
}

class LogMark {
public:
    LogMark(std::string directory, std::string pattern)
        : directory_(std::move(directory)), pattern_(std::move(pattern)), sizes_(FileSizes(directory_, pattern_))
    {
    }

    // What the files gained since the mark, file after file in name order: a
    // file made since counts whole, and so does one now shorter than it was
    // (replaced meanwhile). Log directories keep every earlier run's files,
    // so only what lies past the mark is read.
    std::string Since() const
    {
        std::string text;
        for (const auto& [name, size] : FileSizes(directory_, pattern_)) {
            const auto marked = sizes_.find(name);
            const unsigned long long from = marked == sizes_.end() || marked->second > size ? 0 : marked->second;
            if (from == size)
                continue;
            std::ifstream in(PathIn(directory_, name), std::ios::binary);
            in.seekg(static_cast<std::streamoff>(from));
            std::ostringstream bytes;
            bytes << in.rdbuf();
            text += bytes.str();
        }
        return text;
    }

private:
    std::string directory_;
    std::string pattern_;
    std::map<std::string, unsigned long long> sizes_;
};

// The lines of text that the thread logged ("Thread Id: <id>, " in each).
// While a thread lives no other thread of any process has its id, so of the
// lines written meanwhile into a file that other processes share, these are
// the thread's own.
inline std::string LinesOfThread(const std::string& text, DWORD threadId)
{
    const std::string tag = "]  Thread Id: " + std::to_string(threadId) + ", ";
    std::string lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        if (line.find(tag) != std::string::npos)
            lines += line;
        start = end;
    }
    return lines;
}

}  // namespace logtest
