#pragma once

#include <windows.h>

#include <string>

#include "libmvk/thread/TaskManager.h"
#include "service/Launcher.h"

// The service's work object: brings up Brevlin, reads the configuration,
// runs the task workers, and posts a firmware-update task for each printer
// of the maker's product that is attached at start or arrives later.
class IOEngine final : public mylib::IService {
public:
    // QZInit, the configuration, the workers (threadcount in [Base], the
    // machine's hardware concurrency by default, at least one), the scan of
    // attached printers and the USB monitor registration. Always 0.
    int init() override;
    // Blocks until stop has stopped the workers.
    void run() override;
    // Waits for running tasks; queued tasks never run.
    void stop() override;
    // Removes the monitor registration and shuts Brevlin down. Always 0.
    int uninit() override;

private:
    long long monitorId_ = 0;
};

// The one work object and the task workers of the process.
extern IOEngine TheIOEngine;
extern CTaskManager TheTaskManager;

// Console-close: stops the service. Other events are not handled (FALSE).
BOOL WINAPI OnConsoleCtrl(DWORD controlType);

// Posts a task for every attached printer of the maker's product.
void ScanAttachedPrinters();

// The USB monitor's callback: an arriving printer of the maker's product
// gets a task; removals are ignored. Always 0.
int OnUSBPrinterNotify(void* context, const char* deviceId, int removed);
