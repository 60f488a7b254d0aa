#pragma once

#include "libmvk/thread/ThreadPool.h"

namespace mylib {

// What the service entry asks of the launcher.
class IServiceNotify {
public:
    virtual bool Start() = 0;
    virtual bool Stop() = 0;

protected:
    IServiceNotify() = default;
    IServiceNotify(const IServiceNotify&) = default;
    IServiceNotify& operator=(const IServiceNotify&) = default;
    ~IServiceNotify() = default;
};

// The service's work object. init returns 0 on success; run blocks while the
// service works and must return once stop has been called.
class IService {
public:
    virtual int init() = 0;
    virtual void run() = 0;
    virtual void stop() = 0;
    virtual int uninit() = 0;

protected:
    IService() = default;
    IService(const IService&) = default;
    IService& operator=(const IService&) = default;
    ~IService() = default;
};

// Initialises the work object on the caller's thread and runs it on a
// thread of its own (a pool of one worker); Stop stops it and waits for
// that thread.
class Launcher : public IServiceNotify, public ThreadPool {
public:
    explicit Launcher(IService* service);

    // False when already running (logged), without a work object, or when
    // the work object's init fails.
    bool Start() override;
    // Stops the work object, waits for its run to return, uninitialises it.
    // Always true.
    bool Stop() override;
    // The one task of the pool: the work object's run; an exception from
    // it is logged and ends the task.
    void MainThread();

private:
    IService* service_;
};

}  // namespace mylib
