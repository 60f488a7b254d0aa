#include "service/ServiceEntry.h"

#include <mutex>
#include <thread>

#include "libmvk/log/LogTemplates.h"
#include "libmvk/util/ErrorText.h"
#include "service/Launcher.h"
#include "service/ProgramState.h"

namespace {

SERVICE_STATUS status = {SERVICE_WIN32_OWN_PROCESS, SERVICE_START_PENDING,
                         SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN, 0, 0, 0, 0};
SERVICE_STATUS_HANDLE statusHandle = nullptr;
// Orders the status reports and the launcher's Start and Stop: a stop that
// arrives while the service still starts runs after the start.
std::mutex statusMutex;
bool stopping = false;

void Report()
{
    if (!SetServiceStatus(statusHandle, &status))
        LogError(mylib::GetLastErrorText());
}

void SetState(DWORD state)
{
    status.dwCurrentState = state;
    status.dwWin32ExitCode = 0;
    status.dwCheckPoint = 0;
    status.dwWaitHint = 0;
}

// Stops the launcher, then tells the manager the service has stopped; after
// that report the dispatcher call of main returns.
void StopAndReport()
{
    std::lock_guard<std::mutex> lock(statusMutex);
    if (TheLauncher)
        TheLauncher->Stop();
    SetState(SERVICE_STOPPED);
    LogInfo("Service Status : SERVICE_STOPPED");
    Report();
}

}  // namespace

void WINAPI ServiceMain(DWORD /*argc*/, LPSTR* /*argv*/)
{
    LogInfo("================= Service Start ============================");
    std::lock_guard<std::mutex> lock(statusMutex);
    SetState(SERVICE_START_PENDING);
    statusHandle = RegisterServiceCtrlHandlerA(ServiceName.c_str(), ServiceCtrlHandler);
    if (!statusHandle)
        LogError(mylib::GetLastErrorText());
    Report();
    LogInfo("Service Status : SERVICE_START_PENDING");
    if (TheLauncher)
        TheLauncher->Start();
    SetState(SERVICE_RUNNING);
    Report();
    LogInfo("Service Status : SERVICE_RUNNING");
}

void WINAPI ServiceCtrlHandler(DWORD control)
{
    std::unique_lock<std::mutex> lock(statusMutex, std::try_to_lock);
    if ((control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) && !stopping) {
        // The stop may wait for a running firmware download; the manager
        // hears STOPPED when it is over, from the stopping thread, and
        // STOP_PENDING meanwhile, so it sends no further stop controls.
        stopping = true;
        if (lock.owns_lock()) {
            SetState(SERVICE_STOP_PENDING);
            Report();
            lock.unlock();
        }
        std::thread(StopAndReport).detach();
        return;
    }
    // A start still running holds the lock; its RUNNING report follows.
    if (lock.owns_lock())
        Report();
}
