/*
 * Tests that ScopedLock holds a RecursiveLock for exactly its scope, that a thread already holding
 * the lock can take it again without blocking, and that another thread waits in the constructor
 * until the lock is released.
 */
#include "libmvk/error/ScopedLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "LockTestSupport.h"

TEST(ScopedLock, HoldsTheLockForItsScope)
{
    mylib::RecursiveLock lock;
    {
        mylib::ScopedLock scoped(lock);
        EXPECT_FALSE(otherThreadCanTake(lock));
    }
    EXPECT_TRUE(otherThreadCanTake(lock));
}

TEST(ScopedLock, HolderTakesItAgainWithoutBlockingAndStillHoldsItOnceAfter)
{
    mylib::RecursiveLock lock;
    lock.lock();
    {
        mylib::ScopedLock scoped(lock); // would dead-lock if not recursive
        EXPECT_FALSE(otherThreadCanTake(lock));
    }
    // After the inner scope only the outer lock() remains, so the lock stays held until the unlock
    // below.
    EXPECT_FALSE(otherThreadCanTake(lock));
    lock.unlock();
    EXPECT_TRUE(otherThreadCanTake(lock));
}

TEST(ScopedLock, BlocksUntilAnotherThreadReleases)
{
    mylib::RecursiveLock lock;
    std::atomic<bool> acquired{false};
    lock.lock();
    std::thread other([&] {
        mylib::ScopedLock scoped(lock);
        acquired = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(acquired.load());
    lock.unlock();
    other.join();
    EXPECT_TRUE(acquired.load());
}
