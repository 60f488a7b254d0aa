/*
 * Checks that RecursiveLock can be taken again by its holder, that another thread waits until
 * every lock is matched by an unlock, and that the object is laid out as a std::recursive_mutex.
 */
#include "libmvk/error/RecursiveLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "LockTestSupport.h"

TEST(RecursiveLock, HolderMayLockAgainAndReleasesAfterAsManyUnlocks)
{
    mylib::RecursiveLock lock;
    lock.lock();
    lock.lock();
    EXPECT_FALSE(otherThreadCanTake(lock));
    lock.unlock();
    // One unlock of two still leaves the lock held.
    EXPECT_FALSE(otherThreadCanTake(lock));
    lock.unlock();
    EXPECT_TRUE(otherThreadCanTake(lock));
}

TEST(RecursiveLock, OtherThreadBlocksInLockUntilReleased)
{
    mylib::RecursiveLock lock;
    std::atomic<bool> acquired{false};
    lock.lock();
    std::thread other([&] {
        lock.lock();
        acquired = true;
        lock.unlock();
    });
    // The sleep gives the other thread time to reach lock(); acquired still being false afterwards
    // is taken to mean that thread is blocked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(acquired.load());
    lock.unlock();
    other.join();
    EXPECT_TRUE(acquired.load());
}

TEST(RecursiveLock, IsTheRunTimeRecursiveMutexAtTheStartOfTheObject)
{
    // A host passes the address of its own lock across the DLL boundary;
    // the library treats it as the run time's recursive mutex.
    mylib::RecursiveLock lock;
    // The lock is taken through the std::recursive_mutex view and released through RecursiveLock,
    // so both must act on the same state; the sizeof check shows the object holds nothing more.
    auto& asMutex = *reinterpret_cast<std::recursive_mutex*>(&lock);
    asMutex.lock();
    EXPECT_FALSE(otherThreadCanTake(lock));
    lock.unlock();
    EXPECT_TRUE(otherThreadCanTake(lock));
    EXPECT_EQ(sizeof(mylib::RecursiveLock), sizeof(std::recursive_mutex));
}
