#pragma once

#include <string>

namespace mylib {

// Full path of the process's executable (not of a DLL that asks), GBK.
std::string GetModulePath();

// The text after the last "/" or "\" ("" for a path that is exactly "/" or
// "\"); the first character is not taken as a separator, so "/abc" and a
// path without separators are returned whole. With stripExtension the
// name is cut before its last ".": "a/b/c.txt" gives "c", ".cfg" gives "".
std::string GetFileName(const std::string& path, bool stripExtension);

// The text before the last "/" or "\" ("" for a path that is exactly "/"
// or "\"; the whole path when there is no separator after its first
// character); keepSeparator includes the separator itself.
std::string GetDirectoryName(const std::string& path, bool keepSeparator);

// The executable's directory without a trailing separator, written with
// "/" (C:/Tools), or with "\" when backslashes is set (C:\Tools).
std::string GetExeDirectory(bool backslashes);

// The executable's file name, optionally without its extension.
std::string GetExeName(bool stripExtension);

// GetExeDirectory's rewriting of a given executable path: C:\app.exe gives
// C:, \\server\share\app.exe gives /server/share.
std::string ExeDirectoryOf(const std::string& modulePath, bool backslashes);

} // namespace mylib
