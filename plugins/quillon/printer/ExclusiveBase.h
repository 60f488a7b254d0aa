// Root of every printer object: its printer id, its state and the use lock
// through which callers share or own the printer.
#pragma once

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <string>

class ExclusiveBase {
public:
    ExclusiveBase() = default;
    virtual ~ExclusiveBase() = default;
    ExclusiveBase(const ExclusiveBase&) = delete;
    ExclusiveBase& operator=(const ExclusiveBase&) = delete;

    // Exclusive use (I/O, close, reconnect, delay time). Never waits: false
    // while any other holder, shared or exclusive, has the lock. On success
    // the state becomes working.
    bool tryLock();
    // Shared use (a running download, progress and cancel). Never waits:
    // false while an exclusive holder has the lock. On success the state
    // becomes working.
    bool tryLockShared();
    // Each successful try ends with exactly one matching release, which sets
    // the state to ready first (also while other shared holders remain).
    void unlock();
    void unlockShared();

    void setId(const std::string& id);
    std::string getId() const;

    int state() const { return state_.load(); }
    void setState(int state) { state_.store(state); }

protected:
    // Guards the identity texts here and in derived classes. Held only while
    // such a text is copied or replaced, never across I/O, so a snapshot of a
    // printer in use is taken at once.
    mutable std::mutex infoLock_;
    std::string id_;  // under infoLock_

private:
    // Written by every holder, also by several shared holders at once.
    std::atomic<int> state_{0};
    std::shared_mutex useLock_;
};
