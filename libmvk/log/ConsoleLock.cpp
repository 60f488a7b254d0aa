#include "libmvk/log/ConsoleLock.h"

#include <atomic>

#include "libmvk/error/RecursiveLock.h"
#include "libmvk/error/ScopedLock.h"

namespace mylib {

namespace {

// Constant-initialised, so they read null before any static constructor of
// the deliverable has run.
std::atomic<RecursiveLock*> registryLock{nullptr};
// Guarded by the registry lock.
RecursiveLock* currentConsoleLock = nullptr;

// Built once on first use, destroyed at process end, after the log manager
// whose constructor first asked for them.
RecursiveLock& LibraryRegistryLock()
{
    static RecursiveLock lock;
    return lock;
}

RecursiveLock& LibraryDefaultConsoleLock()
{
    static RecursiveLock lock;
    return lock;
}

}  // namespace

void InitConsoleLocks()
{
    RecursiveLock* expected = nullptr;
    registryLock.compare_exchange_strong(expected, &LibraryRegistryLock());

    ScopedLock hold(*registryLock.load());
    RecursiveLock& defaultLock = LibraryDefaultConsoleLock();
    if (currentConsoleLock == nullptr)
        currentConsoleLock = &defaultLock;
}

void SetConsoleLock(void* lock)
{
    RecursiveLock* registry = registryLock.load();
    if (registry == nullptr)
        return;
    ScopedLock hold(*registry);
    currentConsoleLock = static_cast<RecursiveLock*>(lock);
}

void LockConsole()
{
    RecursiveLock* registry = registryLock.load();
    if (registry == nullptr)
        return;
    registry->lock();
    if (currentConsoleLock != nullptr)
        currentConsoleLock->lock();
}

void UnlockConsole()
{
    RecursiveLock* registry = registryLock.load();
    if (registry == nullptr)
        return;
    // The lock to release is the one taken in LockConsole: note it while the
    // registry lock still keeps SetConsoleLock from exchanging it.
    RecursiveLock* taken = currentConsoleLock;
    registry->unlock();
    if (taken != nullptr)
        taken->unlock();
}

}  // namespace mylib
