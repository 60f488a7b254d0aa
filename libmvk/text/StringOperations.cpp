#include "libmvk/text/StringOperations.h"

namespace mylib {

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    if (from.empty() || from == to || text.size() < from.size()) {
        return text;
    }
    const bool resumeAfter = to.find(from) != std::string::npos;
    std::string::size_type pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        if (resumeAfter) {
            pos += to.size();
        }
    }
    return text;
}

std::string Trim(std::string text)
{
    static const char blanks[] = " \t";
    text.erase(0, text.find_first_not_of(blanks));
    const auto last = text.find_last_not_of(blanks);
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

std::vector<std::string> SplitString(const std::string& text, const std::string& delimiter,
                                     bool dropEmptyLast)
{
    std::vector<std::string> pieces;
    if (text.empty()) {
        return pieces;
    }
    if (delimiter.empty()) { // nothing to split at
        pieces.push_back(text);
        return pieces;
    }
    std::string::size_type start = 0;
    std::string::size_type found;
    while ((found = text.find(delimiter, start)) != std::string::npos) {
        pieces.push_back(text.substr(start, found - start));
        start = found + delimiter.size();
    }
    std::string last = text.substr(start);
    if (!(dropEmptyLast && last.empty())) {
        pieces.push_back(std::move(last));
    }
    return pieces;
}

} // namespace mylib
