// Byte texts on a command line: \0 \r \n \t \\ and \xNN (two hex digits)
// stand for the bytes they name; every other character stands for itself.
#pragma once

#include <string>

namespace quillon::testprinter {

// False, with a reason, for a backslash that starts no known escape.
bool decodeEscapes(const std::string& text, std::string* bytes, std::string* error);
// The other way round, for reports: printable ASCII stays, the rest is
// escaped.
std::string encodeEscapes(const std::string& bytes);

}  // namespace quillon::testprinter
