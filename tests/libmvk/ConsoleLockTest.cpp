/*
 * Checks the console lock: ConsoleGuard and LockConsole/UnlockConsole nest on one thread, keep
 * other threads out, and, once SetConsoleLock installs a host's RecursiveLock, take that lock as
 * well. Blocking is shown by waiting kBlockedFor and expecting a timeout, and release by waiting
 * up to kSoon and expecting the future to be ready, with TakeConsoleOnAnotherThread and
 * otherThreadCanTake probing from other threads. Each case that installs a host lock removes it
 * with SetConsoleLock(nullptr) before it ends.
 */
#include "libmvk/log/ConsoleLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ConsoleTestSupport.h"
#include "LockTestSupport.h"
#include "libmvk/error/RecursiveLock.h"

namespace {

using namespace std::chrono_literals;

// A generous upper bound for something that should finish, so a timeout against it means a
// deadlock rather than a slow machine.
constexpr auto kSoon = 10s;
// Long enough for a thread that is not blocked to get somewhere.
constexpr auto kBlockedFor = 300ms;

// Each case is its own process, but the lock set-up is process-wide: every
// case starts from the default lock.
class ConsoleLock : public ::testing::Test {
protected:
    void SetUp() override { mylib::InitConsoleLocks(); }
};

TEST_F(ConsoleLock, GuardsNestOnOneThread)
{
    // Run on its own thread so that a guard blocking its own holder shows up as a timeout instead
    // of hanging the whole test.
    auto nested = std::async(std::launch::async, [] {
        mylib::ConsoleGuard outer;
        mylib::ConsoleGuard inner;
        mylib::LockConsole();
        mylib::UnlockConsole();
    });
    ASSERT_EQ(nested.wait_for(kSoon), std::future_status::ready) << "nested guards blocked their own thread";
    // Everything nested was released: another thread gets the console.
    EXPECT_EQ(TakeConsoleOnAnotherThread().wait_for(kSoon), std::future_status::ready);
}

TEST_F(ConsoleLock, ExcludesOtherThreadsUntilReleased)
{
    std::future<void> other;
    {
        mylib::ConsoleGuard guard;
        // Started while the guard is held, so the probe thread has to wait until this block ends.
        other = TakeConsoleOnAnotherThread();
        EXPECT_EQ(other.wait_for(kBlockedFor), std::future_status::timeout)
            << "another thread got the console while this one held it";
    }
    EXPECT_EQ(other.wait_for(kSoon), std::future_status::ready);
}

TEST_F(ConsoleLock, WritersThroughGuardsNeverInterleave)
{
    // Each writer puts out whole lines one character at a time, yielding in
    // between, as a slow console would.
    std::string out;
    // out itself has no lock of its own; only the guards keep a's and b's pushes apart, so a
    // broken lock shows up as a mixed line or a wrong size.
    auto writer = [&out](char c) {
        for (int line = 0; line < 20; ++line) {
            mylib::ConsoleGuard guard;
            for (int i = 0; i < 10; ++i) {
                out.push_back(c);
                std::this_thread::yield();
            }
            out.push_back('\n');
        }
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();

    // Two writers times 20 lines times 10 characters plus a line break gives 440 characters, then
    // checked in 11-character slices.
    ASSERT_EQ(out.size(), 2u * 20 * 11);
    for (size_t pos = 0; pos < out.size(); pos += 11) {
        const std::string line = out.substr(pos, 11);
        EXPECT_TRUE(line == "aaaaaaaaaa\n" || line == "bbbbbbbbbb\n") << "mixed line: " << line;
    }
}

TEST_F(ConsoleLock, HostLockHeldByHostKeepsLibraryWriterWaiting)
{
    mylib::RecursiveLock hostLock;
    mylib::SetConsoleLock(&hostLock);

    std::future<void> writer;
    {
        // The host takes its own lock directly, as it would when writing to the console itself.
        std::lock_guard<mylib::RecursiveLock> hostWrites(hostLock);
        writer = TakeConsoleOnAnotherThread();
        EXPECT_EQ(writer.wait_for(kBlockedFor), std::future_status::timeout)
            << "the library wrote while the host held its console lock";
    }
    EXPECT_EQ(writer.wait_for(kSoon), std::future_status::ready);

    // And the library holds the host's lock while it writes.
    {
        mylib::ConsoleGuard guard;
        // Another thread cannot take the host's lock while the guard is held, which shows that the
        // guard locks it too.
        EXPECT_FALSE(otherThreadCanTake(hostLock));
    }
    EXPECT_TRUE(otherThreadCanTake(hostLock));
    mylib::SetConsoleLock(nullptr);
}

TEST_F(ConsoleLock, SetConsoleLockWaitsForHolderWhoUnlocksWhatItLocked)
{
    mylib::RecursiveLock first;
    mylib::RecursiveLock second;
    mylib::SetConsoleLock(&first);

    std::promise<void> holding;
    std::promise<void> release;
    // Holds the console across the exchange so that SetConsoleLock must wait for it; its
    // UnlockConsole then has to release first, the lock that its LockConsole took.
    std::thread holder([&] {
        mylib::LockConsole();
        holding.set_value();
        release.get_future().wait();
        mylib::UnlockConsole();
    });
    holding.get_future().wait();
    EXPECT_FALSE(otherThreadCanTake(first));

    // Run asynchronously because this call is expected to block until the holder lets go.
    auto exchange = std::async(std::launch::async, [&] { mylib::SetConsoleLock(&second); });
    EXPECT_EQ(exchange.wait_for(kBlockedFor), std::future_status::timeout)
        << "the console lock was exchanged while a thread held the console";
    release.set_value();
    EXPECT_EQ(exchange.wait_for(kSoon), std::future_status::ready);
    holder.join();

    EXPECT_TRUE(otherThreadCanTake(first)) << "the holder must release the lock it took";
    EXPECT_TRUE(otherThreadCanTake(second));
    {
        mylib::ConsoleGuard guard;
        EXPECT_FALSE(otherThreadCanTake(second)) << "the new lock is current";
        // The old lock is no longer taken by a guard once the exchange is done.
        EXPECT_TRUE(otherThreadCanTake(first));
    }
    mylib::SetConsoleLock(nullptr);
}

TEST_F(ConsoleLock, NullLockLeavesOnlyTheRegistryLock)
{
    mylib::RecursiveLock hostLock;
    mylib::SetConsoleLock(&hostLock);
    // Installing and then removing a host lock checks that null really detaches it, rather than
    // only never having set one.
    mylib::SetConsoleLock(nullptr);

    std::lock_guard<mylib::RecursiveLock> hostWrites(hostLock);
    EXPECT_EQ(TakeConsoleOnAnotherThread().wait_for(kSoon), std::future_status::ready)
        << "with a null lock the host's lock is no longer taken";

    // The registry lock alone still serialises the library's own writers.
    std::future<void> other;
    {
        mylib::ConsoleGuard guard;
        other = TakeConsoleOnAnotherThread();
        EXPECT_EQ(other.wait_for(kBlockedFor), std::future_status::timeout);
    }
    EXPECT_EQ(other.wait_for(kSoon), std::future_status::ready);
}

TEST_F(ConsoleLock, LaterInitKeepsTheHostLock)
{
    mylib::RecursiveLock hostLock;
    mylib::SetConsoleLock(&hostLock);
    // A later InitConsoleLocks must not drop an installed host lock: the guard below still takes
    // it.
    mylib::InitConsoleLocks();
    {
        mylib::ConsoleGuard guard;
        EXPECT_FALSE(otherThreadCanTake(hostLock));
    }
    mylib::SetConsoleLock(nullptr);
}

}  // namespace
