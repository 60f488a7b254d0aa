#include "libmvk/thread/ThreadPool.h"

#include <chrono>

namespace mylib {

namespace {
// Workers also wake up on their own this often, so a missed notification
// never leaves one asleep for long.
constexpr std::chrono::milliseconds kWakeUpInterval(2000);
}  // namespace

ThreadPool::ThreadPool() : state_(Stopped) {}

ThreadPool::~ThreadPool()
{
    Stop();
}

void ThreadPool::Start(int n)
{
    {
        std::lock_guard<std::mutex> lock(workersMutex_);
        if (n > 0)
            workers_.reserve(workers_.size() + static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            workers_.emplace_back(&ThreadPool::WorkerLoop, this);
    }
    {
        // The state changes under the queue mutex so that no worker misses
        // the wake-up between its test and its wait.
        std::lock_guard<std::mutex> lock(queueMutex_);
        state_ = Running;
    }
    wakeUp_.notify_all();
}

bool ThreadPool::IsRunning() const
{
    return state_ == Running;
}

void ThreadPool::PushTask(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        tasks_.push_back(std::move(task));
    }
    wakeUp_.notify_one();
}

void ThreadPool::Stop()
{
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        int running = Running;
        if (!state_.compare_exchange_strong(running, Stopping))
            return;
    }
    wakeUp_.notify_all();
    Wait();
    state_ = Stopped;
    std::lock_guard<std::mutex> lock(workersMutex_);
    workers_.clear();
}

void ThreadPool::Wait()
{
    std::lock_guard<std::mutex> lock(workersMutex_);
    for (std::thread& worker : workers_) {
        if (worker.joinable())
            worker.join();
    }
}

bool ThreadPool::HasWork() const
{
    return (!tasks_.empty() && state_ == Running) || state_ == Stopping;
}

void ThreadPool::WorkerLoop()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(queueMutex_);
            if (!wakeUp_.wait_for(lock, kWakeUpInterval, [this] { return HasWork(); }))
                continue;
            if (state_ == Stopping)
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        try {
            task();
        } catch (...) {
            // A failing task must not end the worker; nobody waits for its
            // outcome.
        }
    }
}

}  // namespace mylib
