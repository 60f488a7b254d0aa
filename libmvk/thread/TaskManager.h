#pragma once

#include <atomic>
#include <memory>

#include "libmvk/thread/TaskBase.h"
#include "libmvk/thread/ThreadPool.h"

// The worker pool that runs TaskBase objects. Its owner starts it with the
// number of workers it wants (mylib::ThreadPool::Start) and stops it with
// mylib::ThreadPool::Stop.
class CTaskManager : public mylib::ThreadPool {
public:
    CTaskManager();
    // Stops the workers before this object's own members go away.
    ~CTaskManager() override;

    // Queues the task; the queued copy of the pointer keeps the task alive
    // until it has run. Always true.
    bool PostTask(std::shared_ptr<TaskBase> task);

    // Runs one task on the calling thread, marking the manager busy while
    // TaskBase::Run runs. An exception from Run leaves the mark set.
    void RunTask(std::shared_ptr<TaskBase> task);

private:
    // Set while TaskBase::Run runs.
    std::atomic<bool> busy_;
};
