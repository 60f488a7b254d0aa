#pragma once

#include <cstdint>
#include <string>

namespace mylib {

// The calling thread's Windows thread id in decimal (the id of log lines).
std::string GetCurrentThreadIdText();

// Sleeps the calling thread for the low 32 bits of milliseconds. A negative
// value (a caller's wait gone wrong) does not sleep: its low bits would
// otherwise mean "forever".
void SleepMs(std::int64_t milliseconds);

} // namespace mylib
