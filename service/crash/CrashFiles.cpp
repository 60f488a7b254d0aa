/*
 * Keeps the crash directory from growing. ParseCrashFileTime turns the date and time in a file
 * name into one comparable number, and PruneCrashFiles counts the files whose names yield one and
 * removes the oldest of them.
 */
#include "service/crash/CrashFiles.h"

#include <cctype>
#include <vector>

#include "util/platform.h"

namespace {

const int KeptCrashFiles = 10;

// Runs of letters, runs of digits, or single other characters; blanks,
// tabs and line ends between them are skipped.
std::vector<std::string> Tokens(const std::string& text)
{
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        // Any other character becomes a one-character token: "ab12-x" gives "ab", "12", "-", "x".
        size_t end = i + 1;
        if (std::isalpha(c)) {
            while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end])))
                ++end;
        } else if (std::isdigit(c)) {
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
                ++end;
        }
        tokens.push_back(text.substr(i, end - i));
        i = end;
    }
    return tokens;
}

bool IsDigits(const std::string& token)
{
    return !token.empty() && std::isdigit(static_cast<unsigned char>(token[0]));
}

}  // namespace

std::uint64_t ParseCrashFileTime(const std::string& name)
{
    const std::vector<std::string> t = Tokens(name);
    // Twelve tokens cover the leading word and the six numbers with their five separators, and the
    // word must start with a letter.
    if (t.size() < 12 || !std::isalpha(static_cast<unsigned char>(t[0][0])))
        return 0;
    static const char* const separators[] = {"-", "-", "_", "-", "-"};
    std::string digits;
    for (int part = 0; part < 6; ++part) {
        // Numbers sit at indexes 1, 3 up to 11 and separators at 2, 4 up to 10. In "2024-03
        // 05_..." the blank is skipped, so "05" lands where "-" is expected and the name gives 0.
        const std::string& number = t[1 + part * 2];
        if (!IsDigits(number))
            return 0;
        if (part < 5 && t[2 + part * 2] != separators[part])
            return 0;
        digits += number;
    }
    std::uint64_t value = 0;
    for (char d : digits) {
        const std::uint64_t digit = static_cast<std::uint64_t>(d - '0');
        // Checks, before multiplying, that value*10+digit still fits in 64 bits; a longer run of
        // digits gives 0 rather than a wrapped value.
        if (value > (UINT64_MAX - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return value;
}

void PruneCrashFiles(const std::string& directory)
{
    os_dir_t* dir = os_opendir(directory.c_str());
    if (!dir)
        return;
    int counted = 0;
    std::uint64_t oldest = 0;
    std::string oldestName;
    while (struct os_dirent* entry = os_readdir(dir)) {
        // Subdirectories and names starting with a dot are never counted or deleted.
        if (entry->directory || entry->d_name[0] == '.')
            continue;
        const std::uint64_t stamp = ParseCrashFileTime(entry->d_name);
        if (stamp == 0)
            continue;
        ++counted;
        if (oldestName.empty() || stamp < oldest) {
            oldest = stamp;
            oldestName = entry->d_name;
        }
    }
    os_closedir(dir);
    // At most one file goes per call: with twelve stamped files, one is deleted and eleven remain.
    if (counted > KeptCrashFiles)
        os_unlink((directory + "/" + oldestName).c_str());
}
