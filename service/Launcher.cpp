/*
 * Adapts an IService to the start and stop requests of the service entry, running its blocking run
 * as the single task of a one-thread pool.
 */
#include "service/Launcher.h"

#include "libmvk/log/LogTemplates.h"

namespace mylib {

Launcher::Launcher(IService* service) : service_(service) {}

bool Launcher::Start()
{
    if (IsRunning()) {
        LogError("Error, Launcher already running...");
        return false;
    }
    if (!service_)
        return false;
    // init runs before the pool starts, so a failed init starts no thread.
    if (service_->init() != 0)
        return false;
    ThreadPool::Start(1);
    AddTask(&Launcher::MainThread, this);
    return true;
}

bool Launcher::Stop()
{
    if (service_)
        service_->stop();
    ThreadPool::Stop();
    if (service_)
        service_->uninit();
    return true;
}

void Launcher::MainThread()
{
    if (!service_)
        return;
    try {
        service_->run();
    } catch (...) {
        LogError("MainThread IO Exception...");
    }
}

}  // namespace mylib
