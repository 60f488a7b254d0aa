/*
 * Path tests go through the shell library and writes through the C run time. CreateDirectories
 * with levels calls itself without levels for each growing prefix, so each prefix is created only
 * when IsDirectory finds none.
 */
#include "libmvk/util/Files.h"

#include "libmvk/text/StringOperations.h"

#include <windows.h>
#include <shlwapi.h>

#include <cstdio>
#include <direct.h>
#include <share.h>

namespace mylib {

bool FileExists(const std::string& path)
{
    return !path.empty() && PathFileExistsA(path.c_str()) != FALSE;
}

bool IsDirectory(const std::string& path)
{
    return !path.empty() && PathIsDirectoryA(path.c_str()) != FALSE;
}

void CreateDirectories(const std::string& path, bool levels)
{
    if (path.empty()) {
        return;
    }
    if (!levels) {
        if (!IsDirectory(path)) {
            _mkdir(path.c_str());
        }
        return;
    }
    std::string accumulated;
    // A trailing "\" gives no empty last level: "C:\a\" tries "C:", then "C:\a".
    for (const auto& level : SplitString(path, "\\", true)) {
        accumulated += level;
        CreateDirectories(accumulated, false);
        accumulated += "\\";
    }
}

void WriteWholeFile(const std::string& path, const std::string& content)
{
    FILE* file = _fsopen(path.c_str(), "wb", _SH_DENYNO);
    if (!file) {
        return;
    }
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
}

} // namespace mylib
