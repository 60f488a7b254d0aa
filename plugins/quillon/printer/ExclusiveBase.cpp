/*
 * Implements the use lock and the id. Each try sets the state to working only once the
 * shared_mutex is held. Each release sets it to ready before handing the mutex back. The id is
 * copied under infoLock_, apart from the use lock.
 */
#include "plugins/quillon/printer/ExclusiveBase.h"

#include "plugins/quillon/printer/PrinterState.h"

bool ExclusiveBase::tryLock()
{
    if (!useLock_.try_lock())
        return false;
    state_ = PrinterWorking;
    return true;
}

bool ExclusiveBase::tryLockShared()
{
    if (!useLock_.try_lock_shared())
        return false;
    state_ = PrinterWorking;
    return true;
}

void ExclusiveBase::unlock()
{
    // Written before the release, so a new holder's "working", which it stores after taking the
    // lock, cannot be overwritten by this "ready".
    state_ = PrinterReady;
    useLock_.unlock();
}

void ExclusiveBase::unlockShared()
{
    state_ = PrinterReady;
    useLock_.unlock_shared();
}

void ExclusiveBase::setId(const std::string& id)
{
    std::lock_guard<std::mutex> hold(infoLock_);
    id_ = id;
}

std::string ExclusiveBase::getId() const
{
    std::lock_guard<std::mutex> hold(infoLock_);
    return id_;
}
