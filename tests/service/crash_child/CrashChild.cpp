// Sets the service program's start-up up (logging, error handlers, crash
// directory, crash handling, error mode) and then does what its argument
// asks. Its program name, CrashChild, names its crash directory and
// minidumps.
//   (none)        an access violation that nothing catches
//   worker-alloc  a task-manager task whose allocation fails, then a second
//                 task; exit code 0 when the worker caught the failure and
//                 ran the second task, 1 when it did not, 2 when the
//                 allocation returned
//   alloc         an allocation failure that nothing catches
//   pure-call     a call of a pure virtual function
//   error-mode    exit code: the process error mode after the start-up
#include <windows.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "libmvk/thread/TaskManager.h"
#include "service/Application.h"

namespace {

// Larger than a 32-bit process can ever hold.
volatile size_t ImpossibleSize = 0xFFFFFF00u;
// Where the allocations go, so that the compiler cannot leave them out.
char* volatile kept = nullptr;

class Task final : public TaskBase {
public:
    explicit Task(void (*work)()) : work_(work) {}
    void Run() override { work_(); }
    void Stop() override {}

private:
    void (*work_)();
};

std::atomic<bool> allocationReturned{false};
HANDLE secondTaskRan = CreateEventA(nullptr, TRUE, FALSE, nullptr);

int FailAllocationOnWorker()
{
    CTaskManager tasks;
    tasks.Start(1);
    tasks.PostTask(std::make_shared<Task>([] {
        kept = new char[ImpossibleSize];
        allocationReturned = true;
    }));
    tasks.PostTask(std::make_shared<Task>([] { SetEvent(secondTaskRan); }));
    const bool ran = WaitForSingleObject(secondTaskRan, 60000) == WAIT_OBJECT_0;
    tasks.Stop();
    return allocationReturned ? 2 : ran ? 0 : 1;
}

}  // namespace

// The base's constructor calls the pure function through the object's table
// while the object is still a Base. The classes have external linkage and
// the call sits in a function the compiler must not look through, or it
// would resolve or leave out the call.
struct Base {
    Base();
    virtual ~Base() = default;
    virtual void Act() = 0;
};
__attribute__((noipa)) void CallAct(Base* object)
{
    object->Act();
}
Base::Base()
{
    CallAct(this);
}
struct Derived : Base {
    void Act() override {}
};

int main(int argc, char* argv[])
{
    SetErrorMode(0);
    InitApplication(argc, argv);
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "worker-alloc") == 0)
        return FailAllocationOnWorker();
    if (std::strcmp(mode, "error-mode") == 0)
        return static_cast<int>(GetErrorMode());
    // A second thread, so that the report shows more than the crashed one.
    std::thread idle([] { Sleep(INFINITE); });
    idle.detach();
    Sleep(100);
    if (std::strcmp(mode, "alloc") == 0) {
        kept = new char[ImpossibleSize];
        return 0;
    }
    if (std::strcmp(mode, "pure-call") == 0) {
        Derived derived;
        return 0;
    }
    volatile int* nowhere = nullptr;
    *nowhere = 42;
    return 0;
}
