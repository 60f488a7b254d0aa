/*
 * Decides whether a path lies under the library's temporary directory by comparing normalised
 * absolute forms. It also prunes the empty parent directories of a temporary file, walking upward
 * only while each parent is still inside that directory and can be removed.
 */
#include "plugins/quillon/printer/LibraryTempFiles.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "libmvk/util/Paths.h"

namespace {

// Absolute, "/" separators, lower case; "" when it cannot be resolved.
std::string normalised(const std::string& path)
{
    // With a zero-sized buffer, the call returns the length needed, including the terminator.
    const DWORD needed = ::GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return std::string();
    std::vector<char> full(needed + 1, '\0');
    const DWORD length = ::GetFullPathNameA(path.c_str(), needed + 1, full.data(), nullptr);
    // A length above needed means the buffer was too small on the second call; that is treated as
    // unresolvable.
    if (length == 0 || length > needed)
        return std::string();
    std::string text(full.data(), length);
    for (char& c : text)
        c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::string libraryTempDirectory()
{
    return mylib::GetExeDirectory(false) + "/tmp/";
}

bool isLibraryTempFile(const std::string& path)
{
    if (path.empty())
        return false;
    std::string directory = normalised(libraryTempDirectory());
    const std::string file = normalised(path);
    if (directory.empty() || file.empty())
        return false;
    // The prefix must end at a separator, so "c:/app/tmpx/a" does not count as inside
    // "c:/app/tmp/".
    if (directory.back() != '/')
        directory += '/';
    // The path must be strictly longer, so the directory itself is not inside itself. This is what
    // keeps removeEmptyTempDirectories from deleting tmp.
    return file.size() > directory.size() && file.compare(0, directory.size(), directory) == 0;
}

void removeEmptyTempDirectories(const std::string& path)
{
    // Split at "/" alone: the library makes its directories with it, and a
    // "\" may be the second byte of a code page 936 character.
    for (auto end = path.rfind('/'); end != std::string::npos && end > 0;
         end = path.rfind('/', end - 1)) {
        // For example, "C:/app/tmp/a/b/f.bin" tries "C:/app/tmp/a/b", then "C:/app/tmp/a". It then
        // stops at "C:/app/tmp", which is not inside itself.
        const std::string directory = path.substr(0, end);
        // RemoveDirectoryA fails on a directory that is not empty, and that ends the walk.
        if (!isLibraryTempFile(directory) || !::RemoveDirectoryA(directory.c_str()))
            return;
    }
}
