#include "libmvk/thread/TaskManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto kSoon = 10s;

// What the tasks of a test did, in order, shared with the test thread.
class Journal {
public:
    void Note(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
        cv_.notify_all();
    }
    bool WaitFor(const std::string& event)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, kSoon, [&] {
            for (const std::string& e : events_)
                if (e == event)
                    return true;
            return false;
        });
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::string> events_;
};

class NotingTask final : public TaskBase {
public:
    NotingTask(Journal& journal, std::string name, const CTaskManager* manager = nullptr,
               bool fail = false)
        : journal_(journal), name_(std::move(name)), manager_(manager), fail_(fail)
    {
    }
    ~NotingTask() { journal_.Note(name_ + " destroyed"); }

    void Run() override
    {
        if (manager_ != nullptr)
            journal_.Note(name_ + (manager_->IsBusy() ? " busy" : " idle"));
        journal_.Note(name_ + " run");
        if (fail_)
            throw std::runtime_error("task failed");
    }
    void Stop() override {}

private:
    Journal& journal_;
    std::string name_;
    const CTaskManager* manager_;
    bool fail_;
};

TEST(TaskManager, QueuedTaskOutlivesItsLastOtherOwnerAndDiesAfterRun)
{
    Journal journal;
    CTaskManager manager;
    auto task = std::make_shared<NotingTask>(journal, "a");
    std::weak_ptr<NotingTask> watch = task;

    EXPECT_TRUE(manager.PostTask(task));
    task.reset();
    EXPECT_FALSE(watch.expired()) << "the queued task must keep the task alive";

    manager.Start(1);
    ASSERT_TRUE(journal.WaitFor("a destroyed"));
    manager.Stop();
    EXPECT_EQ(journal.Events(), (std::vector<std::string>{"a run", "a destroyed"}));
}

TEST(TaskManager, BusyWhileRunAndAfterAThrowingRun)
{
    Journal journal;
    CTaskManager manager;
    EXPECT_FALSE(manager.IsBusy());
    manager.Start(1);

    manager.PostTask(std::make_shared<NotingTask>(journal, "ok", &manager));
    ASSERT_TRUE(journal.WaitFor("ok destroyed"));
    EXPECT_FALSE(manager.IsBusy()) << "a task that returned clears the mark";

    manager.PostTask(std::make_shared<NotingTask>(journal, "bad", &manager, true));
    ASSERT_TRUE(journal.WaitFor("bad destroyed"));
    EXPECT_TRUE(manager.IsBusy()) << "a throwing task leaves the mark set";

    manager.PostTask(std::make_shared<NotingTask>(journal, "next", &manager));
    ASSERT_TRUE(journal.WaitFor("next destroyed")) << "a throwing task must not end the worker";
    EXPECT_FALSE(manager.IsBusy());
    manager.Stop();

    EXPECT_EQ(journal.Events(),
              (std::vector<std::string>{"ok busy", "ok run", "ok destroyed", "bad busy", "bad run",
                                        "bad destroyed", "next busy", "next run", "next destroyed"}));
}

TEST(TaskManager, DestroyingAStoppedManagerDropsQueuedTasksUnrun)
{
    Journal journal;
    auto manager = std::make_unique<CTaskManager>();
    manager->PostTask(std::make_shared<NotingTask>(journal, "queued"));
    manager.reset();
    EXPECT_EQ(journal.Events(), (std::vector<std::string>{"queued destroyed"}));
}

}  // namespace
