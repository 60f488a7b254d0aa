// The library's temporary directory: <host executable's directory>/tmp/,
// where files that arrive inside a request are written and deleted after
// their download.
#pragma once

#include <string>

// "<exe directory>/tmp/" with "/" separators.
std::string libraryTempDirectory();
// Whether path names a file inside that directory: both are made absolute
// (".." resolved), separators unified and letters compared without case,
// and the path must begin with the directory. A path that merely contains
// the directory's text elsewhere is not inside.
bool isLibraryTempFile(const std::string& path);
// Removes the directories that hold path inside the temporary directory
// (its parts before each "/"), innermost first, while they are empty; the
// temporary directory stays.
void removeEmptyTempDirectories(const std::string& path);
