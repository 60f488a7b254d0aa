#pragma once

#include "libmvk/error/StringError.h"

#include <iomanip>
#include <sstream>
#include <string>
#include <type_traits>

// Value <-> text conversions through a fresh string stream per call.

// A text value, left-padded with '0' to at least two characters (the hex
// and upper-case settings do not change text). Throws
// mylib::StringError("NumToString") when the stream fails.
template <typename T>
std::string NumToString(const T& value)
{
    std::stringstream stream(std::ios::in | std::ios::out);
    stream << std::setfill('0') << std::setw(2) << std::hex << std::uppercase << value;
    if (stream.fail()) {
        throw mylib::StringError("NumToString");
    }
    return stream.str();
}

// To = std::string: the stream's text of value. Plain: decimal numbers
// ("-" before negative ones), bool as 1 or 0, texts unchanged. With hex:
// lower-case hex digits, at least two, zero-filled (negative integers show
// their two's complement); texts are left-padded with '0' to two characters.
//
// Any other To: value is written into the stream and a To is read back,
// skipping leading white space and ignoring whatever cannot continue the
// number; throws mylib::StringError("TypeConversion") when nothing can be
// read (empty text, no digits, out of range).
template <typename To, typename From>
To TypeConversion(const From& value, bool hex = false)
{
    std::stringstream stream(std::ios::in | std::ios::out);
    if (hex) {
        stream << std::setfill('0') << std::setw(2) << std::hex;
    }
    stream << value;
    if constexpr (std::is_same_v<To, std::string>) {
        return stream.str();
    } else {
        To result{};
        stream >> result;
        if (stream.fail()) {
            throw mylib::StringError("TypeConversion");
        }
        return result;
    }
}

// Decimal text of an int (thread ids of log lines, YMODEM file sizes).
inline std::string IntToString(int value)
{
    return TypeConversion<std::string>(value);
}

// The int at the start of text; throws mylib::StringError("TypeConversion")
// when there is none.
inline int StringToInt(const std::string& text)
{
    return TypeConversion<int>(text);
}
