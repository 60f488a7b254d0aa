/*
 * Tests mylib::ThreadPool's life cycle and task running. Start and Stop can be repeated, and tasks
 * queued before Start or after Stop wait for a later Start. Workers survive throwing tasks, one
 * worker keeps push order, and several workers run tasks at once. Stop waits for running tasks but
 * leaves queued ones, and destruction discards the queue. Gate and Counter let the test thread
 * wait, within kSoon, for tasks to reach a point or finish, instead of sleeping fixed times.
 */
#include "libmvk/thread/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Generous bound for anything that should happen "soon" on a loaded machine.
constexpr auto kSoon = 10s;

// A gate tasks block on until the test opens it.
class Gate {
public:
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    bool WaitOpen()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Returns false when the gate is not opened within kSoon, so a stuck task ends instead of
        // hanging the test; the tasks here ignore the result.
        return cv_.wait_for(lock, kSoon, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

// Counts finished tasks and lets the test wait for a number of them.
class Counter {
public:
    void Add()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++count_;
        cv_.notify_all();
    }
    bool WaitFor(int n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Uses >= rather than ==, so waiting for fewer tasks than have already finished returns
        // true at once.
        return cv_.wait_for(lock, kSoon, [&] { return count_ >= n; });
    }
    int Get()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int count_ = 0;
};

TEST(ThreadPool, StopWithoutStartAndSecondStopReturnAtOnce)
{
    mylib::ThreadPool pool;
    EXPECT_FALSE(pool.IsRunning());
    pool.Stop();
    pool.Stop();
    EXPECT_FALSE(pool.IsRunning());

    pool.Start(1);
    EXPECT_TRUE(pool.IsRunning());
    pool.Stop();
    EXPECT_FALSE(pool.IsRunning());
    pool.Stop();
    EXPECT_FALSE(pool.IsRunning());
}

TEST(ThreadPool, TaskPushedBeforeStartRunsOnceStarted)
{
    mylib::ThreadPool pool;
    Counter done;
    pool.PushTask([&] { done.Add(); });
    // The sleep would let a worker run the task if one existed; no run shows that PushTask alone
    // starts no worker.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(done.Get(), 0) << "no worker exists before Start";

    pool.Start(1);
    ASSERT_TRUE(done.WaitFor(1));
    pool.Stop();
    EXPECT_EQ(done.Get(), 1);
}

TEST(ThreadPool, AddTaskBindsCallableAndArguments)
{
    mylib::ThreadPool pool;
    std::promise<int> sum;
    // 40 plus the size of "ab" gives 42, showing both bound arguments reached the call in order.
    pool.AddTask([&sum](int a, const std::string& b) { sum.set_value(a + static_cast<int>(b.size())); },
                 40, std::string("ab"));
    pool.Start(1);
    std::future<int> result = sum.get_future();
    ASSERT_EQ(result.wait_for(kSoon), std::future_status::ready);
    EXPECT_EQ(result.get(), 42);
}

TEST(ThreadPool, ThrowingTaskDoesNotEndItsWorker)
{
    mylib::ThreadPool pool;
    std::vector<std::thread::id> ranOn;
    std::mutex ranOnMutex;
    Counter done;
    auto record = [&] {
        {
            std::lock_guard<std::mutex> lock(ranOnMutex);
            ranOn.push_back(std::this_thread::get_id());
        }
        done.Add();
    };

    pool.PushTask(record);
    pool.PushTask([&] {
        record();
        throw std::runtime_error("task failed");
    });
    pool.PushTask([&] {
        record();
        throw 7;  // not even an exception class
    });
    // Calling an empty std::function throws std::bad_function_call, a third kind of failure the
    // worker must outlive.
    pool.PushTask(std::function<void()>());  // calling it throws
    pool.PushTask(record);
    pool.Start(1);

    // Four calls to record: the two clean tasks and the two that record before throwing; the empty
    // function records nothing.
    ASSERT_TRUE(done.WaitFor(4));
    pool.Stop();
    ASSERT_EQ(ranOn.size(), 4u);
    for (const std::thread::id& id : ranOn)
        EXPECT_EQ(id, ranOn.front()) << "every task ran on the one worker";
    EXPECT_NE(ranOn.front(), std::this_thread::get_id());
}

TEST(ThreadPool, OneWorkerRunsTasksInPushOrder)
{
    mylib::ThreadPool pool;
    std::vector<int> order;
    Counter done;
    pool.Start(1);
    constexpr int kTasks = 200;
    for (int i = 0; i < kTasks; ++i) {
        pool.AddTask([&order, &done](int n) {
            order.push_back(n);  // one worker: no other writer
            done.Add();
        }, i);
    }
    ASSERT_TRUE(done.WaitFor(kTasks));
    pool.Stop();
    ASSERT_EQ(order.size(), static_cast<size_t>(kTasks));
    for (int i = 0; i < kTasks; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(ThreadPool, WorkersRunTasksConcurrently)
{
    mylib::ThreadPool pool;
    constexpr int kWorkers = 3;
    Counter arrived;
    Gate release;
    Counter done;
    for (int i = 0; i < kWorkers; ++i) {
        pool.PushTask([&] {
            arrived.Add();
            // Each task holds its worker until the gate opens, so arrived reaches three only when
            // three workers run at the same time.
            release.WaitOpen();
            done.Add();
        });
    }
    pool.Start(kWorkers);
    // All three tasks are inside at the same time before any may leave.
    EXPECT_TRUE(arrived.WaitFor(kWorkers));
    release.Open();
    EXPECT_TRUE(done.WaitFor(kWorkers));
    pool.Stop();
}

TEST(ThreadPool, SecondStartOnARunningPoolAddsWorkers)
{
    mylib::ThreadPool pool;
    Counter arrived;
    Gate release;
    Counter done;
    pool.Start(1);
    pool.Start(1);
    EXPECT_TRUE(pool.IsRunning());
    for (int i = 0; i < 2; ++i) {
        pool.PushTask([&] {
            arrived.Add();
            release.WaitOpen();
            done.Add();
        });
    }
    // Only two workers can hold both tasks at once.
    EXPECT_TRUE(arrived.WaitFor(2)) << "the second Start must add a worker to the first";
    release.Open();
    EXPECT_TRUE(done.WaitFor(2));
    pool.Stop();
    EXPECT_FALSE(pool.IsRunning());
}

TEST(ThreadPool, StopWaitsForRunningTaskAndLeavesQueuedTasks)
{
    Counter started;
    Gate release;
    std::atomic<bool> firstReturned{false};
    std::atomic<bool> queuedRan{false};
    auto sentinel = std::make_shared<int>(1);
    std::weak_ptr<int> queuedTaskState = sentinel;

    auto pool = std::make_unique<mylib::ThreadPool>();
    pool->Start(1);
    pool->PushTask([&] {
        started.Add();
        release.WaitOpen();
        // The pause after the gate opens widens the window in which a Stop that did not wait would
        // return before firstReturned is set.
        std::this_thread::sleep_for(50ms);
        firstReturned = true;
    });
    ASSERT_TRUE(started.WaitFor(1));
    // The lambda holds a copy of sentinel, so once the local is reset the queued task is its only
    // owner and queuedTaskState follows that task's lifetime.
    pool->PushTask([&queuedRan, sentinel] { queuedRan = true; });
    sentinel.reset();

    auto stopped = std::async(std::launch::async, [&] {
        pool->Stop();
        return firstReturned.load();
    });
    EXPECT_EQ(stopped.wait_for(300ms), std::future_status::timeout)
        << "Stop returned while a task was still running";
    release.Open();
    ASSERT_EQ(stopped.wait_for(kSoon), std::future_status::ready);
    EXPECT_TRUE(stopped.get()) << "Stop returned before the running task did";
    EXPECT_FALSE(pool->IsRunning());

    EXPECT_FALSE(queuedRan);
    EXPECT_FALSE(queuedTaskState.expired()) << "a stopped pool keeps its queue";
    pool.reset();
    EXPECT_FALSE(queuedRan) << "destruction must drop queued tasks unrun";
    EXPECT_TRUE(queuedTaskState.expired()) << "destruction must destroy queued tasks";
}

TEST(ThreadPool, LaterStartRunsTasksLeftQueuedByStop)
{
    mylib::ThreadPool pool;
    Counter done;
    pool.Start(1);
    pool.Stop();
    pool.PushTask([&] { done.Add(); });
    // Stop ended the workers, so the task pushed afterwards stays queued until the next Start.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(done.Get(), 0);
    pool.Start(1);
    EXPECT_TRUE(done.WaitFor(1));
    pool.Stop();
}

TEST(ThreadPool, WaitOnAnotherThreadReturnsAfterStop)
{
    mylib::ThreadPool pool;
    pool.Start(2);
    // Wait runs on its own thread so that the test thread stays free to call Stop, which is what
    // lets Wait return.
    auto waiting = std::async(std::launch::async, [&] { pool.Wait(); });
    EXPECT_EQ(waiting.wait_for(300ms), std::future_status::timeout)
        << "Wait must block while the workers run";
    pool.Stop();
    EXPECT_EQ(waiting.wait_for(kSoon), std::future_status::ready);
    EXPECT_FALSE(pool.IsRunning());
}

}  // namespace
