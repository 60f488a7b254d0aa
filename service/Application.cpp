/*
 * Prepares the process for either role: it creates the program's tmp directory, starts file
 * logging with GBK source and target encoding, records the arguments for the command-line checks,
 * installs the error handlers, creates the crash directory if needed and installs crash handling,
 * then turns off critical-error dialogs.
 */
#include "service/Application.h"

#include <windows.h>

#include "libmvk/log/LogTemplates.h"
#include "libmvk/util/Files.h"
#include "libmvk/util/Paths.h"
#include "service/ProgramState.h"
#include "service/crash/CrashHandler.h"
#include "service/crash/CrashPaths.h"
#include "service/crash/ErrorHandlers.h"
#include "util/platform.h"

bool InitApplication(int argc, char* argv[])
{
    mylib::CreateDirectories(mylib::GetExeDirectory(false) + "/tmp", true);

    theLogManager.SetFileNamePrefix("r84tSrv");
    theLogManager.SetLevel(LLAll);
    theLogManager.Start();
    theLogManager.SetSourceEncoding(EncodingGbk);
    theLogManager.SetTargetEncoding(EncodingGbk);

    // HasCommandLineOption reads only these copies, and it matches no option until the flag below
    // is set.
    SavedArguments.assign(argv, argv + argc);
    ArgumentsSaved = true;

    InstallErrorHandlers();

    const std::string crashDirectory = GetCrashDirectory();
    if (!os_file_exists(crashDirectory.c_str()))
        mylib::CreateDirectories(crashDirectory, true);
    InstallCrashHandling();
    // A missing disk or a failed device open must not wait for a system
    // dialog nobody sees in a service.
    SetErrorMode(SEM_FAILCRITICALERRORS);
    return true;
}
