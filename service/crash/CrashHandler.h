#pragma once

#include <windows.h>

#include <cstdarg>

// What happens to an exception nothing catches: a minidump and a text
// report in the crash directory, a question to the user whether to copy the
// report to the clipboard, and the end of the process (exit code -1).

// The unhandled-exception filter. Under a debugger, and for a second crash
// while one is handled, it leaves the exception to the system.
LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pointers);

// Writes a normal minidump of the process into the crash directory.
bool WriteMiniDump(EXCEPTION_POINTERS* pointers);

// The crash handler the filter hands the report to: prunes old crash
// files, saves the report, asks the question, ends the process.
[[noreturn]] void OnCrash(const char* format, va_list arguments, void* parameter);

// Registers OnCrash and WriteMiniDump with libobs and installs CrashFilter,
// once per process.
void InstallCrashHandling();
