/*
 * Wraps the Windows service control manager for the program's install, remove, start, stop and
 * status commands. Each call opens the manager with full access and then the named service, with
 * every handle closed by a scope guard. Any failure is logged with the system error text and gives
 * false. Start and stop send their request and then poll the status up to ten times, half a second
 * apart, returning true once the polling ends.
 */
#include "service/ServiceControl.h"

#include "libmvk/error/MyLambdaGuard.h"
#include "libmvk/log/LogTemplates.h"
#include "libmvk/util/CurrentThread.h"
#include "libmvk/util/ErrorText.h"
#include "libmvk/util/Paths.h"
#include "service/ProgramState.h"

namespace mylib {

namespace {

// These rights cover querying, starting and stopping; removal opens the service with full access
// instead.
const DWORD ServiceAccess = SERVICE_QUERY_STATUS | SERVICE_START | SERVICE_STOP;
// Ten polls 500 ms apart, so start and stop wait at most about 5 s (10 × 500 ms) for the state to
// change.
const int PollCount = 10;
const int PollPauseMs = 500;

// Closes a service-manager or service handle when the scope ends.
class MVK_MyLambda_closeSc : public MVK_MyLambdaBase<void> {
public:
    explicit MVK_MyLambda_closeSc(SC_HANDLE handle) : handle_(handle) {}
    void run() override { CloseServiceHandle(handle_); }

private:
    SC_HANDLE handle_;
};

SC_HANDLE OpenManager()
{
    return OpenSCManagerA(nullptr, SERVICES_ACTIVE_DATABASEA, SC_MANAGER_ALL_ACCESS);
}

// The command the manager runs: the path in quotes, as a path with a blank
// and no quotes would let the manager start a program at the path's first
// part (C:\Program.exe for C:\Program Files\...).
std::string QuotedCommand(const std::string& path)
{
    return "\"" + path + "\"";
}

}  // namespace

bool getServiceStatus(const std::string& name, SERVICE_STATUS* status)
{
    SC_HANDLE manager = OpenManager();
    if (!manager) {
        LogError(std::string("getServiceStatus ::OpenSCManager Failed : ") + GetLastErrorText());
        return false;
    }
    // Each guard is declared after its close task, so the guard is destroyed first while the task
    // still exists; the service guard, declared later, closes the service before the manager.
    MVK_MyLambda_closeSc closeManager(manager);
    MyLambdaGuard managerGuard(&closeManager);

    SC_HANDLE service = OpenServiceA(manager, name.c_str(), ServiceAccess);
    if (!service) {
        LogError("getServiceStatus ::OpenService %s Failed : %s", name, GetLastErrorText());
        return false;
    }
    MVK_MyLambda_closeSc closeService(service);
    MyLambdaGuard serviceGuard(&closeService);

    if (!QueryServiceStatus(service, status)) {
        LogError("getServiceStatus ::QueryServiceStatus %s Failed : %s", name, GetLastErrorText());
        return false;
    }
    return true;
}

bool RegisterService(const std::string& name)
{
    LogInfo(" == RegisterService == ");
    SC_HANDLE manager = OpenManager();
    if (!manager) {
        LogError(std::string("RegisterService ::OpenSCManager Failed : ") + GetLastErrorText());
        return false;
    }
    MVK_MyLambda_closeSc closeManager(manager);
    MyLambdaGuard managerGuard(&closeManager);

    // Created as an own-process, auto-start service, so the manager starts it at boot;
    // ServiceDisplayName must be set before this call.
    const std::string command = QuotedCommand(GetModulePath());
    SC_HANDLE service = CreateServiceA(manager, name.c_str(), ServiceDisplayName.c_str(),
                                       SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                       SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, command.c_str(),
                                       nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!service) {
        LogError(std::string("RegisterService ::CreateService Failed : ") + GetLastErrorText());
        return false;
    }
    CloseServiceHandle(service);
    return true;
}

bool UnRegisterService(const std::string& name)
{
    LogInfo(" == UnRegisterService == ");
    SC_HANDLE manager = OpenManager();
    if (!manager) {
        LogError(std::string("UnRegisterService ::OpenSCManager Failed : ") + GetLastErrorText());
        return false;
    }
    MVK_MyLambda_closeSc closeManager(manager);
    MyLambdaGuard managerGuard(&closeManager);

    // DeleteService needs the DELETE right, which ServiceAccess lacks, so this opens the service
    // with full access.
    SC_HANDLE service = OpenServiceA(manager, name.c_str(), SERVICE_ALL_ACCESS);
    if (!service) {
        LogError("UnRegisterService ::OpenService %s Failed : %s", name, GetLastErrorText());
        return false;
    }
    MVK_MyLambda_closeSc closeService(service);
    MyLambdaGuard serviceGuard(&closeService);

    // Deletion only marks the service; the manager removes it once it is stopped and all its
    // handles are closed, which is why the callers stop it before this call.
    if (!DeleteService(service)) {
        LogError(std::string("UnRegisterService ::DeleteService Failed : ") + GetLastErrorText());
        return false;
    }
    return true;
}

bool StartService_(const std::string& name, bool /*wait*/)
{
    LogInfo(" == StartService_ == ");
    SC_HANDLE manager = OpenManager();
    if (!manager) {
        LogError(std::string("StartService_ ::OpenSCManager Failed : ") + GetLastErrorText());
        return false;
    }
    MVK_MyLambda_closeSc closeManager(manager);
    MyLambdaGuard managerGuard(&closeManager);

    SC_HANDLE service = OpenServiceA(manager, name.c_str(), ServiceAccess);
    if (!service) {
        LogError("StartService_ ::OpenService %s Failed : %s", name, GetLastErrorText());
        return false;
    }
    MVK_MyLambda_closeSc closeService(service);
    MyLambdaGuard serviceGuard(&closeService);

    SERVICE_STATUS status{};
    if (!QueryServiceStatus(service, &status)) {
        LogError("StartService_ ::QueryServiceStatus %s Failed : %s", name, GetLastErrorText());
        return false;
    }
    // Any state other than stopped, including start or stop pending, is refused before a start
    // request is sent.
    if (status.dwCurrentState != SERVICE_STOPPED) {
        LogError("StartService_ Failed, This service has not been stopped. ");
        return false;
    }

    // Each round reads the state again and asks to start only while the service is stopped. For
    // example, the states stopped, start pending, running end the loop at the third read.
    for (int polls = 0; polls < PollCount; ++polls) {
        if (!QueryServiceStatus(service, &status) || status.dwCurrentState == SERVICE_RUNNING)
            break;
        // A failed start request is logged and polling goes on, so the request is sent again next
        // round while the service stays stopped.
        if (status.dwCurrentState == SERVICE_STOPPED && !StartServiceA(service, 0, nullptr))
            LogError("StartService_ ::StartService %s Failed : %s", name, GetLastErrorText());
        SleepMs(PollPauseMs);
    }
    return true;
}

bool StopService(const std::string& name, bool /*wait*/)
{
    LogInfo(" == StopService == ");
    SC_HANDLE manager = OpenManager();
    if (!manager) {
        LogError(std::string("StopService ::OpenSCManager Failed : ") + GetLastErrorText());
        return false;
    }
    MVK_MyLambda_closeSc closeManager(manager);
    MyLambdaGuard managerGuard(&closeManager);

    SC_HANDLE service = OpenServiceA(manager, name.c_str(), ServiceAccess);
    if (!service) {
        LogError("StopService ::OpenService %s Failed : %s", name, GetLastErrorText());
        return false;
    }
    MVK_MyLambda_closeSc closeService(service);
    MyLambdaGuard serviceGuard(&closeService);

    SERVICE_STATUS status{};
    if (!QueryServiceStatus(service, &status)) {
        LogError("StopService ::QueryServiceStatus %s Failed : %s", name, GetLastErrorText());
        return false;
    }

    // Unlike starting, stopping goes on from any state; a service that is already stopped ends the
    // loop at the first read.
    for (int polls = 0; polls < PollCount; ++polls) {
        if (!QueryServiceStatus(service, &status) || status.dwCurrentState == SERVICE_STOPPED)
            break;
        // The stop control is sent only while the service is running; a stop or start in progress
        // is just waited on.
        if (status.dwCurrentState == SERVICE_RUNNING &&
            !ControlService(service, SERVICE_CONTROL_STOP, &status))
            LogError(std::string("StopService ::ControlService Failed : ") + GetLastErrorText());
        SleepMs(PollPauseMs);
    }
    return true;
}

}  // namespace mylib
