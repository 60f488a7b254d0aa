#pragma once

#include <ctime>
#include <string>

namespace mylib {

// Names from the local time of the current second; the separator between
// date and time is "_" when underscore is set, a blank otherwise.

// "2024-03-05_9.log": year-month-day, separator, hour (not zero-padded).
std::string MakeDateHourName(const std::string& extension, bool underscore);

// "2024-03-05 09-05-07.txt": year-month-day, separator, hour-minute-second.
std::string MakeDateTimeName(const std::string& extension, bool underscore);

// The same names for a given broken-down time (std::tm conventions).
std::string MakeDateHourName(const std::tm& when, const std::string& extension, bool underscore);
std::string MakeDateTimeName(const std::tm& when, const std::string& extension, bool underscore);

} // namespace mylib
