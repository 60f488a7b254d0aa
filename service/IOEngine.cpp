/*
 * Defines the process's one work object and task manager, and links USB printer discovery to
 * firmware-update tasks. init sets up in order: the console handler, QZInit, the configuration,
 * the workers, a scan of printers already attached, and then the USB monitor. Both the scan and
 * the monitor callback filter by ServicedVidPid and hand matches to PostUpdateTask, which queues
 * one task per printer. run and stop only wait on or stop the manager, and uninit undoes the
 * monitor and QZInit.
 */
#include "service/IOEngine.h"

#include <memory>
#include <thread>

#include "libmvk/log/LogTemplates.h"
#include "libmvk/util/CurrentThread.h"
#include "libmvk/util/Paths.h"
#include "qz_printer.h"
#include "service/ConfigFile.h"
#include "service/ProgramState.h"
#include "service/ServiceControl.h"
#include "service/TaskUpdateFirewareVersion.h"
#include "service/USBPrinterList.h"

CTaskManager TheTaskManager;
IOEngine TheIOEngine;

namespace {

void PostUpdateTask(const USBPrinterInfo& printer)
{
    LogInfo("Post Join Task sn(%s)", printer.sn);
    TheTaskManager.PostTask(std::make_shared<TaskUpdateFirewareVersion>(printer));
}

}  // namespace

int IOEngine::init()
{
    SetConsoleCtrlHandler(OnConsoleCtrl, TRUE);
    QZInit(0);

    SetConfigPath(mylib::GetExeDirectory(false) + "/TarnwickConfig.ini");
    LoadConfig();
    // hardware_concurrency may report 0; the clamp below turns that into one worker, as it does a
    // zero or negative threadcount.
    int workers = GetConfigInt("threadcount", "Base", static_cast<int>(std::thread::hardware_concurrency()));
    LogInfo("task thread count = %d", workers);
    if (workers <= 0)
        workers = 1;
    TheTaskManager.Start(workers);

    ScanAttachedPrinters();
    monitorId_ = QZAddUSBMonitor(OnUSBPrinterNotify, nullptr);
    return 0;
}

void IOEngine::run()
{
    TheTaskManager.Wait();
}

void IOEngine::stop()
{
    TheTaskManager.Stop();
}

int IOEngine::uninit()
{
    QZRemoveUSBMonitor(monitorId_);
    QZDeInit();
    return 0;
}

BOOL WINAPI OnConsoleCtrl(DWORD controlType)
{
    if (controlType != CTRL_CLOSE_EVENT)
        return FALSE;
    mylib::StopService(ServiceName, true);
    return TRUE;
}

void ScanAttachedPrinters()
{
    for (const USBPrinterInfo& printer : QueryUSBPrinterList()) {
        if (printer.vidPid.find(ServicedVidPid) != std::string::npos)
            PostUpdateTask(printer);
    }
}

int OnUSBPrinterNotify(void* /*context*/, const char* deviceId, int removed)
{
    if (!deviceId || !*deviceId || removed != 0)
        return 0;
    mylib::SleepMs(100);
    const USBPrinterInfo printer = FindUSBPrinter(deviceId);
    // An arrival whose serial number is not found in the printer list is dropped without a task.
    if (printer.sn.empty())
        return 0;
    if (printer.vidPid.find(ServicedVidPid) == std::string::npos) {
        LogWarning("Invalid vid/pid %s", printer.vidPid);
        return 0;
    }
    PostUpdateTask(printer);
    return 0;
}
