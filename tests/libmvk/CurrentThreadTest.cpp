/*
 * Checks GetCurrentThreadIdText against the Windows thread id on two threads, and SleepMs's timing
 * with wide bounds (at least 150 ms, under 5 s) so that scheduler jitter does not fail the cases.
 */
#include "libmvk/util/CurrentThread.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

long long elapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                  - since)
        .count();
}

} // namespace

TEST(CurrentThread, ThreadIdTextIsTheWindowsThreadIdOfTheCaller)
{
    const std::string mine = mylib::GetCurrentThreadIdText();
    EXPECT_EQ(mine, std::to_string(GetCurrentThreadId()));

    std::string other;
    DWORD otherId = 0;
    // The worker's text and id are read only after join, so the shared variables need no lock.
    std::thread worker([&] {
        other = mylib::GetCurrentThreadIdText();
        otherId = GetCurrentThreadId();
    });
    worker.join();
    EXPECT_EQ(other, std::to_string(otherId));
    EXPECT_NE(other, mine);
}

TEST(CurrentThread, SleepMsSleepsForTheGivenTime)
{
    const auto start = std::chrono::steady_clock::now();
    mylib::SleepMs(200);
    const long long took = elapsedMs(start);
    EXPECT_GE(took, 150);
    EXPECT_LT(took, 5000);
}

TEST(CurrentThread, SleepMsUsesTheLowThirtyTwoBits)
{
    const auto start = std::chrono::steady_clock::now();
    // 2^32 + 200: only the low 32 bits, 200, take effect, so the call sleeps about 200 ms instead
    // of tens of days.
    mylib::SleepMs((std::int64_t{1} << 32) + 200);
    const long long took = elapsedMs(start);
    EXPECT_GE(took, 150);
    EXPECT_LT(took, 5000);
}

TEST(CurrentThread, SleepMsWithANegativeValueReturnsAtOnce)
{
    const auto start = std::chrono::steady_clock::now();
    mylib::SleepMs(-1); // its low bits would mean "forever"
    EXPECT_LT(elapsedMs(start), 5000);
}
