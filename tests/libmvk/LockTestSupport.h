// Asks another thread whether it can take a lock right now.
#pragma once

#include <thread>

#include "libmvk/error/RecursiveLock.h"

inline bool otherThreadCanTake(mylib::RecursiveLock& lock)
{
    bool taken = false;
    std::thread other([&] {
        taken = lock.try_lock();
        if (taken) {
            lock.unlock();
        }
    });
    other.join();
    return taken;
}
