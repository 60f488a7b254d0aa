// The launcher runs its work object on a thread of its own.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "ServiceTestSupport.h"
#include "qz_printer.h"
#include "service/Launcher.h"

namespace {

// A work object whose run blocks until stop, recording where it ran.
class Work final : public mylib::IService {
public:
    // Init records its calling thread so the test can check that init runs on the thread that
    // calls Start, and initResult lets a test make it fail.
    int init() override
    {
        initThread = GetCurrentThreadId();
        return initResult;
    }
    // Run blocks on the condition variable until stop sets stopped, so run can return only after
    // stop; throwInRun makes it leave at once by an exception.
    void run() override
    {
        runThread = GetCurrentThreadId();
        if (throwInRun)
            throw std::runtime_error("broken");
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [this] { return stopped; });
        runReturned = true;
    }
    void stop() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopped = true;
        wake.notify_all();
    }
    int uninit() override
    {
        // True only when uninit follows a run that returned or threw.
        uninitAfterRun = runReturned || throwInRun;
        return 0;
    }

    int initResult = 0;
    bool throwInRun = false;
    // These are atomic because the run thread writes them while the test thread polls them.
    std::atomic<DWORD> initThread{0};
    std::atomic<DWORD> runThread{0};
    std::atomic<bool> runReturned{false};
    bool uninitAfterRun = false;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
};

// A stop before the worker has taken the run task leaves it unrun, so the
// tests stop a launcher whose work has begun.
void WaitUntilRunning(const Work& work)
{
    // Polls up to 1000 times at 10 ms each, about ten seconds, for run to record its thread.
    for (int i = 0; i < 1000 && work.runThread.load() == 0; ++i)
        Sleep(10);
    ASSERT_NE(0u, work.runThread.load()) << "run did not begin";
}

TEST(Launcher, StartRunsTheWorkOnItsOwnThreadAndStopWaitsForIt)
{
    QZInit(0);
    const logtest::LogMark mark = servicetest::MarkLog();
    Work work;
    mylib::Launcher launcher(&work);
    ASSERT_TRUE(launcher.Start());
    EXPECT_EQ(GetCurrentThreadId(), work.initThread.load());
    // The refused second start writes the "already running" line that the log check below looks
    // for.
    EXPECT_FALSE(launcher.Start()) << "a running launcher refuses a second start";
    WaitUntilRunning(work);
    EXPECT_TRUE(launcher.Stop());
    // Stop has already waited for run to return, so runReturned is true here without further
    // waiting.
    EXPECT_TRUE(work.runReturned);
    EXPECT_NE(0u, work.runThread.load());
    EXPECT_NE(GetCurrentThreadId(), work.runThread.load());
    EXPECT_TRUE(work.uninitAfterRun);
    EXPECT_TRUE(servicetest::Contains(servicetest::LogSince(mark), "Error, Launcher already running..."));
    QZDeInit();
}

TEST(Launcher, FailedInitAndMissingWorkAreRefused)
{
    Work work;
    work.initResult = 1;
    mylib::Launcher failing(&work);
    // A non-zero init result makes Start fail before any run begins, so runThread stays 0.
    EXPECT_FALSE(failing.Start());
    EXPECT_EQ(0u, work.runThread.load());
    mylib::Launcher empty(nullptr);
    EXPECT_FALSE(empty.Start());
    // A launcher with no work object refuses to start, yet its Stop still reports success.
    EXPECT_TRUE(empty.Stop());
}

TEST(Launcher, ExceptionFromRunIsLogged)
{
    QZInit(0);
    const logtest::LogMark mark = servicetest::MarkLog();
    Work work;
    work.throwInRun = true;
    mylib::Launcher launcher(&work);
    ASSERT_TRUE(launcher.Start());
    WaitUntilRunning(work);
    // Stop succeeds even though run ended by an exception, and the log must hold the launcher's
    // exception line.
    EXPECT_TRUE(launcher.Stop());
    EXPECT_TRUE(servicetest::Contains(servicetest::LogSince(mark), "MainThread IO Exception..."));
    QZDeInit();
}

}  // namespace
