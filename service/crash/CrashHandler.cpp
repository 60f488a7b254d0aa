/*
 * Routes an unhandled exception into a crash record. InstallCrashHandling registers OnCrash and
 * MiniDumpCallback and sets CrashFilter. The filter builds the text report and passes it through
 * bcrash to OnCrash, which prunes, saves, asks and terminates. The atomic crashing flag lets only
 * the first crashing thread through.
 */
#include "service/crash/CrashHandler.h"

#include <dbghelp.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

#include "libmvk/util/TimeStampedNames.h"
#include "service/crash/CrashFiles.h"
#include "service/crash/CrashPaths.h"
#include "service/crash/CrashQuestion.h"
#include "service/crash/CrashReport.h"
#include "service/json/crash_handler2.h"
#include "util/base.h"

namespace {

const size_t ReportBufferSize = 153600;
std::atomic<bool> crashing{false};

int MiniDumpCallback(EXCEPTION_POINTERS* pointers)
{
    return WriteMiniDump(pointers) ? 1 : 0;
}

}  // namespace

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pointers)
{
    // exchange sets the flag and returns its old value, so a second exception on any thread finds
    // it true and is left to the system.
    if (IsDebuggerPresent() || crashing.exchange(true))
        return EXCEPTION_CONTINUE_SEARCH;
    if (crash_exception_callback callback = base_get_crash_callback())
        callback(pointers);
    const std::string report = BuildCrashReport(pointers);
    // Passing the report as the "%s" argument keeps percent signs in it from being read as format
    // directives.
    bcrash("%s", report.c_str());
    return EXCEPTION_CONTINUE_SEARCH;  // not reached: OnCrash ends the process
}

bool WriteMiniDump(EXCEPTION_POINTERS* pointers)
{
    const std::string path =
        GetCrashDirectory() + "\\" + GetProgramName() + mylib::MakeDateTimeName("dmp", true);
    // With share mode 0, no other handle can open the file while the dump is written;
    // CREATE_ALWAYS replaces a file of the same name.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;

    bool written = false;
    if (HMODULE dbghelp = LoadLibraryA("DbgHelp")) {
        auto write = reinterpret_cast<decltype(&MiniDumpWriteDump)>(
            reinterpret_cast<void*>(GetProcAddress(dbghelp, "MiniDumpWriteDump")));
        MINIDUMP_EXCEPTION_INFORMATION exception = {GetCurrentThreadId(), pointers, FALSE};
        // A missing entry point leaves written false; with null pointers the dump carries no
        // exception record.
        written = write && write(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal,
                                 pointers ? &exception : nullptr, nullptr, nullptr);
    }
    CloseHandle(file);
    return written;
}

void OnCrash(const char* format, va_list arguments, void* /*parameter*/)
{
    std::vector<char> text(ReportBufferSize, '\0');
    std::vsnprintf(text.data(), ReportBufferSize, format, arguments);
    // vsnprintf truncates longer reports, and the last byte stays zero either way.
    text.back() = '\0';
    const std::string report = text.data();

    const std::string directory = GetCrashDirectory();
    // Pruning runs before the new file is written, so the new file is not counted.
    PruneCrashFiles(directory);

    const std::string path = directory + "\\Crash " + mylib::MakeDateTimeName("txt", true);
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(report.data(), 1, report.size(), file);
        std::fclose(file);
    }

    if (AskToCopyCrashReport(GetProgramName()))
        CopyToClipboard(report);
    // Nothing of the broken process runs again: no exit handlers.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(-1));
    // The loop keeps the function from returning, as [[noreturn]] requires.
    for (;;)
        Sleep(INFINITE);
}

void InstallCrashHandling()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        base_set_crash_handler2(OnCrash, nullptr, MiniDumpCallback);
        SetUnhandledExceptionFilter(CrashFilter);
    });
}
