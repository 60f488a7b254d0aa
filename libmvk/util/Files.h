#pragma once

#include <string>

namespace mylib {

// Whether a file or directory exists at path (false for "").
bool FileExists(const std::string& path);

// Whether path names a directory (false for "").
bool IsDirectory(const std::string& path);

// Creates the directory path when it is not one yet; failures are not
// reported. With levels, path is split at "\" only and each level is
// created in turn, so "C:\a\b\c" creates a, b and c as needed; a path
// written with "/" is one level, whose parent must exist.
void CreateDirectories(const std::string& path, bool levels);

// Replaces the file's content by content, byte for byte (no line-end
// translation), sharing the file with other readers and writers. A file
// that cannot be opened is left alone; nothing is reported.
void WriteWholeFile(const std::string& path, const std::string& content);

} // namespace mylib
