/*
 * Splits paths at their last "/" or "\" and derives the executable's directory and name from
 * GetModuleFileNameA. ExeDirectoryOf turns every separator into "/" with ReplaceAll passes, drops
 * a trailing one, then optionally turns the slashes back into "\".
 */
#include "libmvk/util/Paths.h"

#include "libmvk/text/StringOperations.h"

#include <windows.h>

namespace mylib {

namespace {

bool isRootOnly(const std::string& path)
{
    return path == "/" || path == "\\";
}

// Position of the last separator after the first character, or npos.
std::string::size_type lastSeparator(const std::string& path)
{
    const auto pos = path.find_last_of("/\\");
    return pos == 0 ? std::string::npos : pos;
}

} // namespace

std::string GetModulePath()
{
    char buffer[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    // A failing call returns 0 and so gives ""; a length of MAX_PATH or more keeps at most
    // MAX_PATH characters of the buffer.
    return std::string(buffer, length < MAX_PATH ? length : MAX_PATH);
}

std::string GetFileName(const std::string& path, bool stripExtension)
{
    if (isRootOnly(path)) {
        return {};
    }
    const auto separator = lastSeparator(path);
    std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    if (stripExtension) {
        const auto dot = name.rfind('.');
        if (dot != std::string::npos) {
            name.erase(dot);
        }
    }
    return name;
}

std::string GetDirectoryName(const std::string& path, bool keepSeparator)
{
    if (isRootOnly(path)) {
        return {};
    }
    const auto separator = lastSeparator(path);
    if (separator == std::string::npos) {
        return path;
    }
    return path.substr(0, keepSeparator ? separator + 1 : separator);
}

std::string ExeDirectoryOf(const std::string& modulePath, bool backslashes)
{
    std::string directory = GetDirectoryName(modulePath, true);
    // "\\server\share\app.exe" becomes "\\server\share\" above, then "/server\share\" here, then
    // "/server/share/" and, after the trailing slash goes, "/server/share"; "C:\app.exe" ends as
    // "C:".
    directory = ReplaceAll(directory, "\\\\", "/");
    directory = ReplaceAll(directory, "\\", "/");
    if (!directory.empty() && directory.back() == '/') {
        directory.pop_back();
    }
    // Runs of three or two slashes each become one "\" before single ones are replaced: "C:/a//b"
    // gives "C:\a\b", and "/server/share" gives "\server\share".
    if (backslashes) {
        directory = ReplaceAll(directory, "///", "\\");
        directory = ReplaceAll(directory, "//", "\\");
        directory = ReplaceAll(directory, "/", "\\");
    }
    return directory;
}

std::string GetExeDirectory(bool backslashes)
{
    return ExeDirectoryOf(GetModulePath(), backslashes);
}

std::string GetExeName(bool stripExtension)
{
    return GetFileName(GetModulePath(), stripExtension);
}

} // namespace mylib
