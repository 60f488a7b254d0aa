/*
 * Gives each test a new empty directory under the temp path as the process's current directory. On
 * destruction it goes back to the directory that was current before, deletes the plain files
 * written there, and removes the directory. The constructor throws unless it can both create the
 * directory and enter it.
 */
#include "usb_test_support.h"

#include <atomic>
#include <fstream>
#include <stdexcept>

namespace usb_test {

namespace {

std::string current_directory() {
    char buffer[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, buffer);
    return buffer;
}

}  // namespace

ScratchDirectory::ScratchDirectory() : previous_(current_directory()) {
    // The counter keeps two directories made by one process in the same tick apart, so the second
    // path ends in -1 where the first ends in -0.
    static std::atomic<int> counter{0};
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // Process ids come back: the tick count keeps a directory left by a
    // killed earlier run from being taken for this one's.
    path_ = std::string(temp) + "zelt-usb-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(GetTickCount64()) + "-" + std::to_string(counter++);
    if (!CreateDirectoryA(path_.c_str(), nullptr) || !SetCurrentDirectoryA(path_.c_str()))
        throw std::runtime_error("cannot make " + path_ + " the current directory");
}

ScratchDirectory::~ScratchDirectory() {
    // The directory is left first, because Windows will not remove a directory while it is still
    // the current one.
    SetCurrentDirectoryA(previous_.c_str());
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((path_ + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // Entries with the directory attribute, including '.' and '..', are skipped; only
            // files are deleted before the directory is removed.
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((path_ + "\\" + entry.cFileName).c_str());
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryA(path_.c_str());
}

void ScratchDirectory::write(const char* name, const std::string& content) const {
    std::ofstream out(path_ + "\\" + name, std::ios::binary);
    out << content;
}

}  // namespace usb_test
