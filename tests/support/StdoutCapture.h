// Sends the test process's standard output into a file for a while, so a
// test can read what the process (or a library inside it) wrote there.
#pragma once

#include <windows.h>

#include <io.h>

#include <cstdio>
#include <string>

namespace logtest {

// The directory of this test program, with backslashes, from Windows itself.
inline std::string ExeDirectory()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string text(path);
    return text.substr(0, text.find_last_of('\\'));
}

// A name no other test process uses, now or in an earlier run: process ids
// come back soon under Wine, and a log file stays open, so undeleted, until
// its process ends. The same for every call in one process.
inline std::string Unique(const std::string& name)
{
    static const std::string run =
        std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64());
    return name + run;
}

// Sends this process's standard output into a file while it lives; Path()
// names the file.
class StdoutCapture {
public:
    StdoutCapture() : path_(ExeDirectory() + "\\" + Unique("stdout") + ".txt")
    {
        std::fflush(stdout);
        saved_ = _dup(1);
        FILE* file = std::fopen(path_.c_str(), "w");
        _dup2(_fileno(file), 1);
        std::fclose(file);
    }
    ~StdoutCapture()
    {
        Restore();
        std::remove(path_.c_str());
    }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    void Restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stdout);
        _dup2(saved_, 1);
        _close(saved_);
        saved_ = -1;
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int saved_ = -1;
};

}  // namespace logtest
