/*
 * Thin wrappers over Windows thread calls: the thread id goes through IntToString as an int, and
 * SleepMs masks its argument to a DWORD.
 */
#include "libmvk/util/CurrentThread.h"

#include "libmvk/text/TypeConversion.h"

#include <windows.h>

namespace mylib {

std::string GetCurrentThreadIdText()
{
    return IntToString(static_cast<int>(GetCurrentThreadId()));
}

void SleepMs(std::int64_t milliseconds)
{
    if (milliseconds < 0) {
        return;
    }
    Sleep(static_cast<DWORD>(static_cast<std::uint64_t>(milliseconds) & 0xFFFFFFFFu));
}

} // namespace mylib
