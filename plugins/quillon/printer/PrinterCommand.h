// The printers' command line: ESC FS "&" blank, "V1", blank, a verb and its
// arguments, CR LF. Key, value and argument texts go in byte for byte,
// without escaping.
#pragma once

#include <string>

// do <arguments> CR LF
std::string buildDoCommand(const std::string& arguments);
// do "<argument>" CR LF
std::string buildQuotedDoCommand(const std::string& argument);
// getval "<key>" CR LF
std::string buildGetValCommand(const std::string& key);
// setval "<key>" "<value>" CR LF
std::string buildSetValCommand(const std::string& key, const std::string& value);
