#include "libmvk/text/HexText.h"

#include <algorithm>
#include <cctype>

namespace mylib {

namespace {

// Expects a lower-case digit; any other character still gives a value.
unsigned hexDigitValue(unsigned char c)
{
    return c > '9' ? c - 'a' + 10u : c - '0';
}

// Removed wherever they stand, before anything else.
bool isListSeparator(char c)
{
    return c == ',' || c == ';' || c == '|' || c == ' ';
}

} // namespace

// One pass over the text, yet the same bytes as removing ",", ";", "|" and
// " " first, then "0x", then CR and LF: a "0" and an "x" with only the first
// four between them form a separator, while a line break between them keeps
// both. Separator by separator over the whole text cost time quadratic in
// its length.
std::string HexToBytes(std::string text)
{
    const std::string::size_type size = text.size();
    auto nextKept = [&text, size](std::string::size_type i) {
        while (i < size && isListSeparator(text[i])) {
            ++i;
        }
        return i;
    };
    std::string bytes;
    bytes.reserve(size / 2);
    bool haveHigh = false;
    unsigned high = 0;
    for (std::string::size_type i = nextKept(0); i < size; i = nextKept(i + 1)) {
        const char c = text[i];
        if (c == '0') {
            const std::string::size_type after = nextKept(i + 1);
            if (after < size && text[after] == 'x') {
                i = after;
                continue;
            }
        }
        if (c == '\r' || c == '\n') {
            continue;
        }
        const unsigned digit =
            hexDigitValue(static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c))));
        if (!haveHigh) {
            high = digit;
            haveHigh = true;
        } else {
            bytes.push_back(static_cast<char>((high * 16u + digit) & 0xFFu));
            haveHigh = false;
        }
    }
    return bytes;
}

std::string BytesToHex(const std::string& bytes, bool spaced)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::string::size_type i = 0; i < bytes.size(); ++i) {
        if (spaced && i != 0) {
            text.push_back(' ');
        }
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

} // namespace mylib

std::uint16_t HexToUInt16(const std::string& text, bool reverse)
{
    std::string bytes = mylib::HexToBytes(text);
    if (bytes.size() > 2) {
        return 0;
    }
    if (reverse) {
        std::reverse(bytes.begin(), bytes.end());
    }
    std::uint16_t value = 0;
    for (std::string::size_type i = 0; i < bytes.size(); ++i) {
        value = static_cast<std::uint16_t>(value | static_cast<unsigned char>(bytes[i]) << (8 * i));
    }
    return value;
}
