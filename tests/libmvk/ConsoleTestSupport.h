// Runs LockConsole/UnlockConsole on a new thread; the future is ready once
// that thread got the console and let it go.
#pragma once

#include <future>

#include "libmvk/log/ConsoleLock.h"

inline std::future<void> TakeConsoleOnAnotherThread()
{
    return std::async(std::launch::async, [] { mylib::ConsoleGuard guard; });
}
