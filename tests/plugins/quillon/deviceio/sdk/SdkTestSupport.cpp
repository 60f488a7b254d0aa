/*
 * Provides the Windows helpers the SDK tests share: a scratch directory that is the current
 * directory for as long as it lives, file helpers that work on names relative to it, a model file
 * "sdkconfig" written after its bytes pass through config_scramble, and a way to run a helper
 * program with a bounded wait. Create a ScratchDirectory first, since the file helpers and the
 * model-file probe all use relative names.
 */
#include "SdkTestSupport.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "plugins/quillon/deviceio/sdk/ConfigCipher.h"
#include "plugins/quillon/deviceio/sdk/SdkPrinterHandle.h"

namespace sdktest {

namespace {

std::string currentDirectory() {
    char buffer[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, buffer);
    return buffer;
}

// Deletes depth-first, so files and subdirectories are gone before RemoveDirectoryA runs on the
// directory itself. Skipping "." and ".." keeps the walk from climbing out, and failed deletions
// are ignored.
void removeTree(const std::string& dir) {
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA((dir + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") {
                continue;
            }
            const std::string full = dir + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(full);
            } else {
                ::DeleteFileA(full.c_str());
            }
        } while (::FindNextFileA(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryA(dir.c_str());
}

}  // namespace

// previous_ is captured in the initializer list, before SetCurrentDirectoryA changes the current
// directory.
ScratchDirectory::ScratchDirectory() : previous_(currentDirectory()) {
    static std::atomic<int> counter{0};
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    std::ostringstream name;
    // The name joins process id, tick count and a per-process counter, so two directories made in
    // the same millisecond still differ, e.g. sdk-test-4242-1000-0 and sdk-test-4242-1000-1.
    name << temp << "sdk-test-" << ::GetCurrentProcessId() << "-" << ::GetTickCount() << "-"
         << counter++;
    path_ = name.str();
    // CreateDirectoryA also fails when the name already exists, so a reused name throws rather
    // than sharing a directory.
    if (!::CreateDirectoryA(path_.c_str(), nullptr) || !::SetCurrentDirectoryA(path_.c_str())) {
        throw std::runtime_error("cannot make scratch directory " + path_);
    }
}

// Switches back before removing, because Windows refuses to remove a directory that is a process's
// current directory.
ScratchDirectory::~ScratchDirectory() {
    ::SetCurrentDirectoryA(previous_.c_str());
    removeTree(path_);
}

void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state after the write catches both a failed open and a failed write.
    if (!file) {
        throw std::runtime_error("cannot write " + name);
    }
}

std::string readFile(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

bool fileExists(const std::string& name) {
    return ::GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void writeModelFile(const std::string& text) {
    std::vector<unsigned char> bytes(text.begin(), text.end());
    config_scramble(bytes.data(), bytes.size());
    writeFile("sdkconfig", std::string(bytes.begin(), bytes.end()));
}

bool modelFileIsReadAfresh() {
    writeModelFile("[Settings]\n[Models]\n7777,PROBE,FRESH PROBE,PROBE,probe,1,2,3,4,0.5\n");
    SdkPrinterHandle* handle = nullptr;
    if (SdkCreatePrinter(&handle, "FRESH PROBE") != 0) {
        return false;
    }
    // Returns true only when SdkCreatePrinter accepts the model named solely in the file just
    // written; that handle is destroyed at once.
    SdkDestroyPrinter(handle);
    return true;
}

std::string programBeside(const std::string& fileName) {
    char self[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path = self;
    // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so the result is the
    // bare file name.
    return path.substr(0, path.find_last_of("\\/") + 1) + fileName;
}

int runProgram(const std::string& commandLine, const std::string& errorFile) {
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    HANDLE errors = INVALID_HANDLE_VALUE;
    if (!errorFile.empty()) {
        // The handle is inheritable, and handle inheritance is requested only when the error file
        // exists, so only then does the child get a usable standard error.
        SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
        errors = ::CreateFileA(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (errors == INVALID_HANDLE_VALUE) {
            return -1;
        }
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = errors;
    }
    PROCESS_INFORMATION process = {};
    const BOOL started = ::CreateProcessA(nullptr, line.data(), nullptr, nullptr,
                                          errors != INVALID_HANDLE_VALUE, 0, nullptr, nullptr,
                                          &startup, &process);
    if (errors != INVALID_HANDLE_VALUE) {
        ::CloseHandle(errors);
    }
    if (!started) {
        return -1;
    }
    // Starts at -1, so a child still running after 60000 ms is terminated and reported as -1, not
    // as the exit code 1 passed to TerminateProcess.
    DWORD code = static_cast<DWORD>(-1);
    if (::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
        ::GetExitCodeProcess(process.hProcess, &code);
    } else {
        ::TerminateProcess(process.hProcess, 1);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

}  // namespace sdktest
