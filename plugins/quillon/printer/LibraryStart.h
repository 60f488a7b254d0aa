// Start and stop of the library's logging and USB monitor, on request of the
// host (QZInit / QZDeInit, the plug-in's init / deinit). Printer operations
// work without them; only nothing is logged and no USB change reported.
#pragma once

#include <cstdint>

// stdoutMutex: the address of the host's console lock (a
// mylib::RecursiveLock) widened to 64 bits, or 0 to keep the current one.
// Creates "<exe directory>/tmp", starts logging ("Quillon" files, every
// level), marks discovery started and starts the USB monitor. Returns 0.
int Init(std::int64_t stdoutMutex);
// Stops the USB monitor (dropping its registrations) and logging. Open
// printers stay open. Returns 0.
int DeInit();

void initLibraryLog();
void uninitLibraryLog();
