/*
 * Converts between readable byte notation and raw bytes. encodeEscapes only produces forms that
 * decodeEscapes accepts, so decoding an encoded string gives back the original bytes.
 */
#include "ByteEscapes.h"

#include <cctype>
#include <cstdio>

namespace quillon::testprinter {

namespace {

// Returns the value of one hex digit in either case, or -1 for anything else, which callers treat
// as a malformed escape.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool decodeEscapes(const std::string& text, std::string* bytes, std::string* error) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash at the very end sees NUL here, which matches no case and is reported as an
        // unknown escape.
        const char kind = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (kind) {
            case '0': out += '\0'; break;
            case 'r': out += '\r'; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case '\\': out += '\\'; break;
            case 'x': {
                const int high = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
                const int low = i + 3 < text.size() ? hexDigit(text[i + 3]) : -1;
                if (high < 0 || low < 0) {
                    *error = "\\x needs two hex digits at offset " + std::to_string(i);
                    return false;
                }
                out += static_cast<char>(high * 16 + low);
                // Together with the ++i below and the loop's own increment, \xNN consumes four
                // characters: A\x41B decodes to AAB.
                i += 2;
                break;
            }
            default:
                *error = "unknown escape at offset " + std::to_string(i);
                return false;
        }
        ++i;
    }
    *bytes = out;
    return true;
}

std::string encodeEscapes(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else {
            // Tab has no short form here and becomes \x09. Hex digits are upper-case, so byte 0xFF
            // gives \xFF.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        }
    }
    return out;
}

}  // namespace quillon::testprinter
