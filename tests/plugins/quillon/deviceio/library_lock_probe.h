// Whether the library holds references, seen from outside: the library
// lock excludes another thread only while it does (without references it is
// not set up and taking it does nothing).
#pragma once

#include <windows.h>

#include <atomic>
#include <thread>

#include "plugins/quillon/deviceio/io_driver.h"

// Takes the library lock and lets another thread try for up to wait_ms.
inline bool library_lock_is_live(DWORD wait_ms = 1000) {
    std::atomic<bool> entered(false);
    io_lock();
    std::thread other([&entered] {
        io_lock();
        entered = true;
        io_unlock();
    });
    const DWORD start = GetTickCount();
    while (!entered && GetTickCount() - start < wait_ms) Sleep(10);
    const bool excluded = !entered;
    io_unlock();
    other.join();
    return excluded;
}
