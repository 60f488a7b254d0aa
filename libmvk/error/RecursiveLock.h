#pragma once

#include <mutex>

namespace mylib {

// A recursive mutex: the holding thread may lock it again and releases it
// after as many unlocks as locks. The console lock's address crosses the
// deliverable boundary (the 64-bit argument of QZInit), so the run time's
// recursive mutex must stay the first and only member.
class RecursiveLock {
public:
    RecursiveLock() = default;
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    void lock() { mutex_.lock(); }
    bool try_lock() { return mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

} // namespace mylib
