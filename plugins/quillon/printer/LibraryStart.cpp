/*
 * Starts and stops the library's global services in a fixed order. Init sets the console lock,
 * pins the module, starts logging, then discovery and the USB monitor. DeInit stops the USB
 * monitor, then logging, and unpins last, so the module's own reference is held until everything
 * DeInit stops has stopped.
 */
#include "plugins/quillon/printer/LibraryStart.h"

#include <cstdint>

#include "libmvk/log/ConsoleLock.h"
#include "libmvk/log/LogTemplates.h"
#include "libmvk/util/Files.h"
#include "libmvk/util/Paths.h"
#include "plugins/quillon/deviceio/usbmon/USBMonitor.h"
#include "plugins/quillon/printer/LibraryPin.h"
#include "plugins/quillon/printer/PrinterOperations.h"
#include "plugins/quillon/printer/discovery/NetWatcher.h"

void initLibraryLog()
{
    mylib::CreateDirectories(mylib::GetExeDirectory(false) + "/tmp", true);
    theLogManager.SetFileNamePrefix("Quillon");
    theLogManager.SetLevel(LLAll);
    theLogManager.Start();
    theLogManager.SetSourceEncoding(EncodingGbk);
    theLogManager.SetTargetEncoding(EncodingGbk);
    LogInfo("Quillon================== init =====================");
    LogInfo("Version:%s", kLibraryVersion);
}

void uninitLibraryLog()
{
    LogInfo("Quillon================== UnInit =====================");
    theLogManager.Stop();
}

int Init(std::int64_t stdoutMutex)
{
    // The existing lock is kept when 0 is passed. For example, 0xFFFFFFFF00401000 becomes the
    // address 0x00401000.
    if (stdoutMutex != 0) {
        // The address of a 32-bit process: its low 32 bits.
        const auto address = static_cast<std::uintptr_t>(static_cast<std::uint32_t>(stdoutMutex));
        mylib::SetConsoleLock(reinterpret_cast<void*>(address));
    }
    // Pinned before logging, discovery or the USB monitor start anything.
    pinLibrary();
    initLibraryLog();
    netWatcher().Start();
    usbMonitorStart();
    return 0;
}

int DeInit()
{
    usbMonitorStop();
    uninitLibraryLog();
    // Comes after the monitor and the log have stopped.
    unpinLibrary();
    return 0;
}
