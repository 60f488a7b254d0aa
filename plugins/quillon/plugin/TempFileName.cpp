/*
 * Accepts a request's file name only if it stays inside the directory it is joined to. Characters
 * are checked first, then parts, after every backslash is turned into a slash so both separators
 * are judged alike. A part passes only if it is neither empty nor made of dots and blanks, does
 * not end in a dot or blank, and is not a device name.
 */
#include "plugins/quillon/plugin/TempFileName.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "libmvk/text/StringOperations.h"

namespace plugin {

namespace {

bool isDeviceName(std::string part)
{
    // Only the text before the first dot counts, with trailing blanks cut and letters upper-cased,
    // so "nul .txt" becomes "NUL" and matches.
    part = part.substr(0, part.find('.'));
    while (!part.empty() && part.back() == ' ')
        part.pop_back();
    std::transform(part.begin(), part.end(), part.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (part == device)
            return true;
    }
    if (part.size() < 4 || (part.compare(0, 3, "COM") != 0 && part.compare(0, 3, "LPT") != 0))
        return false;
    const std::string number = part.substr(3);
    // COM1 to COM9 and LPT1 to LPT9, also with superscript 1, 2 and 3 (UTF-8).
    return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

bool isSafePart(const std::string& part)
{
    if (part.empty() || part.find_first_not_of(". ") == std::string::npos)
        return false;
    if (part.back() == '.' || part.back() == ' ')
        return false;
    return !isDeviceName(part);
}

}  // namespace

bool isTempFileName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr(":<>\"|?*", c) != nullptr)
            return false;
    }
    std::string unified = name;
    std::replace(unified.begin(), unified.end(), '\\', '/');
    // isSafePart refuses an empty part, for example one between two slashes, as well as "." and
    // "..".
    for (const std::string& part : mylib::SplitString(unified, "/", false)) {
        if (!isSafePart(part))
            return false;
    }
    return true;
}

}  // namespace plugin
