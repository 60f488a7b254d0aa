#include "libmvk/text/HexText.h"

#include "libmvk/text/StringOperations.h"

#include <algorithm>
#include <cctype>

namespace mylib {

namespace {

// Expects a lower-case digit; any other character still gives a value.
unsigned hexDigitValue(unsigned char c)
{
    return c > '9' ? c - 'a' + 10u : c - '0';
}

} // namespace

std::string HexToBytes(std::string text)
{
    for (const char* separator : {",", ";", "|", " ", "0x", "\r", "\n"}) {
        text = ReplaceAll(text, separator, "");
    }
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

    std::string bytes;
    bytes.reserve(text.size() / 2);
    for (std::string::size_type i = 0; i + 1 < text.size(); i += 2) {
        const unsigned high = hexDigitValue(static_cast<unsigned char>(text[i]));
        const unsigned low = hexDigitValue(static_cast<unsigned char>(text[i + 1]));
        bytes.push_back(static_cast<char>((high * 16u + low) & 0xFFu));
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
