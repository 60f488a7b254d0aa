#pragma once

#include <string>
#include <vector>

// The service program's INI-style configuration "TarnwickConfig.ini".
//
//   [Base]
//   threadcount = 4   ; trailing comments are cut
//
// A section runs from its "[" line to the next line beginning with "[";
// lines before the first section are never read. Comment lines begin (after
// blanks and tabs) with "//", ";;", "::", "#" or ";". A setting line begins
// with its key at the first character; keys are case-sensitive.

struct IniSection {
    std::string name;
    std::vector<std::string> lines;  // as in the file, without line ends
};

// Where ReadConfigFile reads; IOEngine sets it to the program directory's
// "TarnwickConfig.ini".
void SetConfigPath(const std::string& path);

// The whole file. Throws mylib::Exception(path, "CAN NOT OPEN FILE") or
// (path, "CAN NOT GET FILE SIZE").
std::string ReadConfigFile();

// Appends the file's sections to the loaded configuration. False for an
// empty or unreadable file (nothing logged).
bool LoadConfig();

// Forgets the loaded configuration (tests load several files).
void ClearConfig();

bool IsCommentLine(const std::string& line);

// The value of the first setting line of key in any section named section
// (file order) that has a value; "" when none. A value is cut at a trailing
// comment and trimmed; a value in double quotes is the text between them,
// comment markers and blanks included.
std::string GetConfigString(const std::string& key, const std::string& section);

// The value read like atoi (no digits give 0), or defaultValue when
// GetConfigString gives "".
int GetConfigInt(const std::string& key, const std::string& section, int defaultValue);
