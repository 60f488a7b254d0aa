#include "libmvk/log/ConsoleLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "../ConsoleTestSupport.h"
#include "../LockTestSupport.h"
#include "libmvk/error/RecursiveLock.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kSoon = 10s;
// Long enough for a thread that is not blocked to get somewhere.
constexpr auto kBlockedFor = 300ms;

// One case: the state before the locks exist is process-wide and ends with
// the first InitConsoleLocks.
TEST(ConsoleLockBeforeInit, NothingIsGuardedAndNoLockIsAdoptedUntilInit)
{
    mylib::RecursiveLock hostLock;
    mylib::SetConsoleLock(&hostLock);  // no registry lock yet: ignored

    mylib::LockConsole();
    EXPECT_TRUE(otherThreadCanTake(hostLock)) << "a lock handed over before the locks existed was taken";
    EXPECT_EQ(TakeConsoleOnAnotherThread().wait_for(kSoon), std::future_status::ready)
        << "the console was guarded before the locks existed";
    mylib::UnlockConsole();

    mylib::InitConsoleLocks();
    std::future<void> other;
    {
        mylib::ConsoleGuard guard;
        EXPECT_TRUE(otherThreadCanTake(hostLock)) << "the default lock must be current, not the host's";
        other = TakeConsoleOnAnotherThread();
        EXPECT_EQ(other.wait_for(kBlockedFor), std::future_status::timeout)
            << "after InitConsoleLocks the console excludes other threads";
    }
    EXPECT_EQ(other.wait_for(kSoon), std::future_status::ready);
}

}  // namespace
