/*
 * Reads the application-data folder and the program name once, as namespace-scope constants set
 * during static initialisation, and builds the crash directory from them.
 */
#include "service/crash/CrashPaths.h"

#include <windows.h>

#include <shlobj.h>

#include "libmvk/util/Paths.h"

namespace {

std::string InitAppDataPath()
{
    char path[MAX_PATH] = {0};
    // On failure the path is empty, and the crash directory becomes "\" + name + "\crash".
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
        return "";
    return path;
}

std::string InitProgramName()
{
    return mylib::GetExeName(true);
}

const std::string appDataPath = InitAppDataPath();
const std::string programName = InitProgramName();

}  // namespace

std::string GetAppDataPath()
{
    return appDataPath;
}

std::string GetProgramName()
{
    return programName;
}

std::string GetCrashDirectory()
{
    return appDataPath + "\\" + programName + "\\crash";
}
