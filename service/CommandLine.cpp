/*
 * Treats the saved arguments as service-management commands and runs them through the mylib
 * service-control calls, each on ServiceName. HandleServiceCommand checks the commands in a fixed
 * order and acts on the first one present. Its result tells the caller whether a command was
 * handled. InitApplication must save the arguments first, or no option matches.
 */
#include "service/CommandLine.h"

#include <windows.h>

#include "libmvk/log/LogTemplates.h"
#include "service/ProgramState.h"
#include "service/ServiceControl.h"

namespace {

// Installed means the service manager could open and query the service; getServiceStatus logs any
// failure itself.
bool IsInstalled()
{
    SERVICE_STATUS status{};
    return mylib::getServiceStatus(ServiceName, &status);
}

}  // namespace

bool HasCommandLineOption(const std::string& shortForm, const std::string& longForm)
{
    if (!ArgumentsSaved)
        return false;
    for (const std::string& argument : SavedArguments) {
        if ((!shortForm.empty() && argument == shortForm) || (!longForm.empty() && argument == longForm))
            return true;
    }
    return false;
}

bool InstallAndStartService(const std::string& name)
{
    if (!IsInstalled() && !mylib::RegisterService(name))
        return false;
    return mylib::StartService_(name, true);
}

bool HandleServiceCommand()
{
    if (HasCommandLineOption("-i", "-install")) {
        // An installed service is stopped and deleted, so the registration below records the
        // current module path.
        if (IsInstalled()) {
            mylib::StopService(ServiceName, true);
            mylib::UnRegisterService(ServiceName);
        }
        // If the service still opens after the deletion, registration is skipped and the existing
        // entry is started instead.
        if (IsInstalled() || mylib::RegisterService(ServiceName))
            mylib::StartService_(ServiceName, true);
        return true;
    }
    if (HasCommandLineOption("-uni", "-uninstall")) {
        if (IsInstalled()) {
            mylib::StopService(ServiceName, true);
            mylib::UnRegisterService(ServiceName);
        }
        return true;
    }
    if (HasCommandLineOption("", "-start"))
        return mylib::StartService_(ServiceName, true);
    if (HasCommandLineOption("", "-istart")) {
        InstallAndStartService(ServiceName);
        return true;
    }
    if (HasCommandLineOption("", "-stop"))
        return mylib::StopService(ServiceName, true);
    if (HasCommandLineOption("", "-restart")) {
        LogInfo(" == ReStartService == ");
        const bool stopped = mylib::StopService(ServiceName, true);
        const bool started = mylib::StartService_(ServiceName, true);
        return stopped && started;
    }
    return false;
}
