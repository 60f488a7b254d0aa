#pragma once

#include "libmvk/text/TypeConversion.h"

#include <string>
#include <type_traits>

// printf-like formatting that is not printf: each argument replaces the
// first "%" specifier of the current text, and the argument's type (not
// the specifier letter) decides its text. Known specifiers: %s %c %d %l %f
// (two characters replaced), %ll %ld %lf (three) and %x (hex text). Flags,
// widths and precisions are not understood: "%02d" matches nothing, so its
// argument and every later one are dropped and the "%" stays. "%%" is no
// escape: "%%s" becomes the value followed by "s". Surplus arguments are
// dropped; missing ones leave their specifiers in the text.

namespace format_detail {

template <typename T>
std::string hexText(const T& value)
{
    if constexpr (std::is_same_v<T, std::string>) {
        return NumToString(value);
    } else {
        return TypeConversion<std::string>(value, true);
    }
}

inline bool windowHas(const std::string& window, const char* pair)
{
    return window.find(pair) != std::string::npos;
}

} // namespace format_detail

// Replaces the first specifier of text by value's text, in place. The
// search always starts at the beginning of text, so a "%" brought in by an
// earlier argument is met first. Throws mylib::StringError("NumToString")
// when a std::string's hex text cannot be made.
template <typename T>
void ReplaceFirstSpecifier(std::string& text, T value)
{
    const auto pos = text.find('%');
    if (pos == std::string::npos || pos + 1 == text.size()) {
        return;
    }
    const std::string window = text.substr(pos, 3);
    using format_detail::windowHas;
    if (windowHas(window, "%s") || windowHas(window, "%c")) {
        text.replace(pos, 2, TypeConversion<std::string>(value));
    } else if (window == "%ll" || window == "%ld" || window == "%lf") {
        text.replace(pos, 3, TypeConversion<std::string>(value));
    } else if (windowHas(window, "%d") || windowHas(window, "%l") || windowHas(window, "%f")) {
        text.replace(pos, 2, TypeConversion<std::string>(value));
    } else if (windowHas(window, "%x")) {
        text.replace(pos, 2, format_detail::hexText(value));
    }
}

// The formatted text; an empty format gives "" whatever the arguments.
// Arguments: std::string, C strings, int, unsigned int, 64-bit int, double,
// bool (and other types the standard streams write).
template <typename... Args>
std::string FormatString(std::string format, Args... args)
{
    if (format.empty()) {
        return format;
    }
    (ReplaceFirstSpecifier(format, args), ...);
    return format;
}
