/*
 * Checks the two file-name builders, which join a std::tm's date with either its hour or its full
 * time and then add the extension. The flag chooses an underscore or a space between the date and
 * the time. The overloads without a moment are compared with the C run time's local time, read
 * just before and just after the call.
 */
#include "libmvk/util/TimeStampedNames.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

// Turns calendar numbers into a std::tm: tm_year counts from 1900 and tm_mon from 0, so at(2024,
// 3, ...) stores 124 and 2. Fields not set here stay zero.
std::tm at(int year, int month, int day, int hour, int minute, int second)
{
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    return when;
}

// Copies the shared static result of std::localtime at once, so a later localtime call cannot
// change the value returned.
std::tm localNowFromCrt()
{
    const std::time_t now = std::time(nullptr);
    return *std::localtime(&now);
}

} // namespace

TEST(TimeStampedNames, FormatGivenMoments)
{
    const std::tm morning = at(2024, 3, 5, 9, 5, 7);
    // The hour name does not zero-pad the hour, so 9 gives "_9". The full time name pads each part
    // to two digits, as in "09-05-07".
    EXPECT_EQ(mylib::MakeDateHourName(morning, "log", true), "2024-03-05_9.log");
    EXPECT_EQ(mylib::MakeDateHourName(morning, "log", false), "2024-03-05 9.log");
    EXPECT_EQ(mylib::MakeDateTimeName(morning, "txt", false), "2024-03-05 09-05-07.txt");
    EXPECT_EQ(mylib::MakeDateTimeName(morning, "dmp", true), "2024-03-05_09-05-07.dmp");

    const std::tm evening = at(2025, 12, 31, 23, 59, 58);
    EXPECT_EQ(mylib::MakeDateHourName(evening, "log", true), "2025-12-31_23.log");
    EXPECT_EQ(mylib::MakeDateTimeName(evening, "txt", true), "2025-12-31_23-59-58.txt");
}

TEST(TimeStampedNames, UseTheLocalTimeOfTheCurrentSecond)
{
    // Compared with the C run time's local time taken around the call.
    const std::tm before = localNowFromCrt();
    const std::string hourName = mylib::MakeDateHourName("log", true);
    const std::string timeName = mylib::MakeDateTimeName("txt", false);
    const std::tm after = localNowFromCrt();

    // The hour can roll over between the two readings, so a match with either reading passes.
    EXPECT_TRUE(hourName == mylib::MakeDateHourName(before, "log", true)
                || hourName == mylib::MakeDateHourName(after, "log", true))
        << hourName;
    // Names of whole seconds sort as their times do: a stalled call may
    // have taken a second between the two readings.
    EXPECT_LE(mylib::MakeDateTimeName(before, "txt", false), timeName);
    EXPECT_LE(timeName, mylib::MakeDateTimeName(after, "txt", false));
}
