#pragma once

// One unit of work for CTaskManager.
//
// Tasks are created as their concrete class and owned by a std::shared_ptr
// made from that concrete pointer, which destroys them through the right
// destructor; the destructor is therefore protected and not virtual, so a
// task cannot be deleted through this interface by mistake.
class TaskBase {
public:
    // Does the task's whole work, on a task-manager worker.
    virtual void Run() = 0;
    // Part of the interface every task implements; the task manager never
    // calls it.
    virtual void Stop() = 0;

protected:
    TaskBase() = default;
    TaskBase(const TaskBase&) = default;
    TaskBase& operator=(const TaskBase&) = default;
    ~TaskBase() = default;
};
