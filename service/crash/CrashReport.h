#pragma once

#include <windows.h>

#include <string>

// The text crash report of an unhandled exception: the exception, date and
// time, fault address and module, versions and processor, the stack of every
// thread of the process (the crashed one first) and the loaded modules.
// Empty when DbgHelp or one of its functions is missing.
std::string BuildCrashReport(EXCEPTION_POINTERS* pointers);
