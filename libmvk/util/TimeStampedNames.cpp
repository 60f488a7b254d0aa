/*
 * Builds file names from a broken-down time with snprintf, each stamp ending in "." so that the
 * extension follows directly; an empty extension leaves the dot last. The overloads without a time
 * first read the local clock through localNow.
 */
#include "libmvk/util/TimeStampedNames.h"

#include <windows.h>

#include <cstdio>

namespace mylib {

namespace {

std::tm localNow()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Fields left unset (weekday, day of year, daylight flag) stay zero; the name makers read only
    // the six date and time fields.
    std::tm when{};
    when.tm_year = now.wYear - 1900;
    when.tm_mon = now.wMonth - 1;
    when.tm_mday = now.wDay;
    when.tm_hour = now.wHour;
    when.tm_min = now.wMinute;
    when.tm_sec = now.wSecond;
    return when;
}

char separator(bool underscore)
{
    return underscore ? '_' : ' ';
}

} // namespace

std::string MakeDateHourName(const std::tm& when, const std::string& extension, bool underscore)
{
    char stamp[64];
    // For tm_year 124, tm_mon 2, tm_mday 5 and tm_hour 9, with underscore set, the stamp is
    // "2024-03-05_9.".
    std::snprintf(stamp, sizeof stamp, "%d-%02d-%02d%c%d.", when.tm_year + 1900, when.tm_mon + 1,
                  when.tm_mday, separator(underscore), when.tm_hour);
    return stamp + extension;
}

std::string MakeDateTimeName(const std::tm& when, const std::string& extension, bool underscore)
{
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%d-%02d-%02d%c%02d-%02d-%02d.", when.tm_year + 1900,
                  when.tm_mon + 1, when.tm_mday, separator(underscore), when.tm_hour, when.tm_min,
                  when.tm_sec);
    return stamp + extension;
}

std::string MakeDateHourName(const std::string& extension, bool underscore)
{
    return MakeDateHourName(localNow(), extension, underscore);
}

std::string MakeDateTimeName(const std::string& extension, bool underscore)
{
    return MakeDateTimeName(localNow(), extension, underscore);
}

} // namespace mylib
