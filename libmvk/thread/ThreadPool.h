#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace mylib {

// A fixed set of worker threads taking callables from one first-in
// first-out queue.
//
// Life cycle: constructed stopped; Start(n) adds n workers and runs queued
// tasks; Stop() lets every worker finish the task it is running, joins them
// and leaves tasks still queued in the queue (a later Start runs them, the
// destructor drops them unrun).
//
// A task that throws never ends its worker: the exception is discarded and
// the worker takes the next task.
//
// Stop and Wait must not be called from one of the pool's own workers.
class ThreadPool {
public:
    ThreadPool();
    // Stops the pool (see Stop); queued tasks are destroyed without running.
    virtual ~ThreadPool();

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Creates n more workers (a second Start on a running pool adds to those
    // already running; callers that may start twice test IsRunning first).
    void Start(int n);

    // True from Start until a Stop begins.
    bool IsRunning() const;

    // Binds a callable and its arguments into one task and queues it.
    template <class F, class... Args>
    void AddTask(F&& f, Args&&... args)
    {
        PushTask(std::bind(std::forward<F>(f), std::forward<Args>(args)...));
    }

    // Queues a task at the back and wakes one worker.
    void PushTask(std::function<void()> task);

    // Returns at once when stopped or stopping; otherwise waits until every
    // worker has finished its current task and left.
    void Stop();

    // Joins every worker; returns once all have left their loops, that is
    // after another thread's Stop.
    void Wait();

private:
    enum State { Running = 1, Stopped = 2, Stopping = 3 };

    void WorkerLoop();
    // Under the queue mutex: whether a worker should wake up.
    bool HasWork() const;

    std::deque<std::function<void()>> tasks_;
    std::mutex queueMutex_;
    std::mutex workersMutex_;
    std::vector<std::thread> workers_;
    std::condition_variable wakeUp_;
    std::atomic<int> state_;
};

}  // namespace mylib
