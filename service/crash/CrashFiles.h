#pragma once

#include <cstdint>
#include <string>

// The time stamp of a crash file's name: a word, then year-month-day_
// hour-minute-second ("Crash 2024-03-05_09-05-07.txt" gives
// 20240305090507); 0 for a name without one or digits beyond 64 bits.
std::uint64_t ParseCrashFileTime(const std::string& name);

// With more than ten time-stamped files in directory, deletes the oldest
// one (the first listed of equal stamps). Other files are not counted.
void PruneCrashFiles(const std::string& directory);
