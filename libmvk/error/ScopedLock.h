#pragma once

#include "libmvk/error/RecursiveLock.h"

#include <mutex>

namespace mylib {

// Holds a RecursiveLock for the lifetime of a scope. Always blocks until it
// owns the lock; a thread that already holds it gets it again at once.
class ScopedLock {
public:
    explicit ScopedLock(RecursiveLock& lock) : lock_(lock) {}

    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    std::lock_guard<RecursiveLock> lock_;
};

} // namespace mylib
