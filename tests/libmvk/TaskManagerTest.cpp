/*
 * Tests CTaskManager with tasks that note their run and their destruction in a shared Journal. The
 * tests check that a queued task is kept alive by the queue, that a worker keeps running after a
 * task throws, that RunTask runs on the caller and lets the exception through, and that destroying
 * the manager drops queued tasks unrun. The test thread waits on Journal events with the kSoon
 * bound rather than sleeping.
 */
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
        // The predicate scans every note, so an event noted before the call is found at once; the
        // call returns false only after kSoon passes without the event.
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

// Notes its run and its destruction; tells on which thread it ran.
class NotingTask final : public TaskBase {
public:
    NotingTask(Journal& journal, std::string name, bool fail = false)
        : journal_(journal), name_(std::move(name)), fail_(fail)
    {
    }
    // This note shows when the last shared_ptr to the task, including any held by the manager, was
    // dropped.
    ~NotingTask() { journal_.Note(name_ + " destroyed"); }

    void Run() override
    {
        // Written before the note, which the test thread waits for.
        ranOn_ = std::this_thread::get_id();
        journal_.Note(name_ + " run");
        // The throw comes after the note, so "bad run" is recorded even though the task fails.
        if (fail_)
            throw std::runtime_error("task failed");
    }
    void Stop() override {}

    std::thread::id RanOn() const { return ranOn_; }

private:
    Journal& journal_;
    std::string name_;
    bool fail_;
    std::thread::id ranOn_;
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
    // Waiting for the destruction rather than the run proves the manager gives up its reference
    // once the task has run.
    ASSERT_TRUE(journal.WaitFor("a destroyed"));
    manager.Stop();
    EXPECT_EQ(journal.Events(), (std::vector<std::string>{"a run", "a destroyed"}));
}

TEST(TaskManager, PostedTasksRunOnAWorkerThatOutlivesAThrowingTask)
{
    Journal journal;
    CTaskManager manager;
    manager.Start(1);

    auto ok = std::make_shared<NotingTask>(journal, "ok");
    auto bad = std::make_shared<NotingTask>(journal, "bad", true);
    auto next = std::make_shared<NotingTask>(journal, "next");
    manager.PostTask(ok);
    manager.PostTask(bad);
    manager.PostTask(next);
    ASSERT_TRUE(journal.WaitFor("next run")) << "a throwing task must not end the worker";
    manager.Stop();

    EXPECT_EQ(journal.Events(), (std::vector<std::string>{"ok run", "bad run", "next run"}));
    // The tasks ran off the test thread, all on one thread, so the throw did not end the worker
    // that ran them.
    EXPECT_NE(std::this_thread::get_id(), ok->RanOn());
    EXPECT_EQ(ok->RanOn(), bad->RanOn());
    EXPECT_EQ(ok->RanOn(), next->RanOn());
}

TEST(TaskManager, RunTaskRunsOnTheCallingThreadAndPassesAnExceptionOn)
{
    Journal journal;
    CTaskManager manager;
    auto ok = std::make_shared<NotingTask>(journal, "ok");
    manager.RunTask(ok);
    EXPECT_EQ(std::this_thread::get_id(), ok->RanOn());

    EXPECT_THROW(manager.RunTask(std::make_shared<NotingTask>(journal, "bad", true)),
                 std::runtime_error);
    // The temporary "bad" task is destroyed once the throwing full expression ends, while "ok"
    // survives in its local pointer, so only "bad destroyed" appears.
    EXPECT_EQ(journal.Events(), (std::vector<std::string>{"ok run", "bad run", "bad destroyed"}));
}

TEST(TaskManager, DestroyingAStoppedManagerDropsQueuedTasksUnrun)
{
    Journal journal;
    auto manager = std::make_unique<CTaskManager>();
    manager->PostTask(std::make_shared<NotingTask>(journal, "queued"));
    manager.reset();
    // Start was never called, so the task never ran; resetting the manager released its only
    // owner.
    EXPECT_EQ(journal.Events(), (std::vector<std::string>{"queued destroyed"}));
}

}  // namespace
