#pragma once

#include <cstdint>
#include <string>

namespace mylib {

// Bytes (carried in a std::string) from hex text. The separators ",", ";",
// "|", " ", "0x", CR and LF are removed (in that order, before lower-casing,
// so "0X" is not a separator), then the characters are read in pairs; a last
// single character is ignored. There is no validation: a character that is
// not a hex digit still yields a byte, and nothing is reported.
std::string HexToBytes(std::string text);

// Upper-case hex pairs of the bytes; with spaced, one blank between
// neighbouring pairs ("1B 1C 26"), otherwise none. No bytes give "".
std::string BytesToHex(const std::string& bytes, bool spaced);

} // namespace mylib

// Up to two bytes of hex text read as a little-endian 16-bit value (byte
// order reversed first when reverse is set): "1B 1C" gives 0x1C1B, or
// 0x1B1C reversed. More than two bytes, or none, give 0.
std::uint16_t HexToUInt16(const std::string& text, bool reverse);
