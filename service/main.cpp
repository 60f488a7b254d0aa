// Tarnwick: the service program. With a command it manages its own Windows
// service (see CommandLine.h); without one, as the service control manager
// starts it, it becomes the service process.
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include "libmvk/log/LogTemplates.h"
#include "libmvk/util/ErrorText.h"
#include "service/Application.h"
#include "service/CommandLine.h"
#include "service/IOEngine.h"
#include "service/Launcher.h"
#include "service/ProgramState.h"
#include "service/ServiceEntry.h"

// The program's log: files "r84tSrv_..." beneath the program directory, no
// console echo.
myLogManager theLogManager(false);

namespace {

// The log writer drops what is still queued when the program ends; the
// lines of a command or of the service's end must reach the file.
int EndProgram()
{
    theLogManager.Flush(5000);
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    InitApplication(argc, argv);
    if (HasCommandLineOption("-v", "-version")) {
        std::printf("%s\n", ProgramVersion);
        return 0;
    }

    ServiceDisplayName = "";
    ServiceName = "r84tSrv";
    if (HandleServiceCommand())
        return EndProgram();

    LogInfo("Version:%s", ProgramVersion);
    LogInfo("================== Program starting =====================");
    std::signal(SIGINT, SIG_IGN);

    static mylib::Launcher launcher(&TheIOEngine);
    TheLauncher = &launcher;

    char name[64] = {0};
    ServiceName.copy(name, sizeof name - 1);
    SERVICE_TABLE_ENTRYA table[] = {{name, ServiceMain}, {nullptr, nullptr}};
    if (!StartServiceCtrlDispatcherA(table))
        LogError(mylib::GetLastErrorText());

    LogInfo("================= Service Stop ============================");
    TheLauncher = nullptr;
    LogInfo("====================== Program ending ==========================");
    return EndProgram();
}
