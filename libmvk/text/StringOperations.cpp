#include "libmvk/text/StringOperations.h"

namespace mylib {

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    if (from.empty() || from == to || text.size() < from.size()) {
        return text;
    }
    const bool resumeAfter = to.find(from) != std::string::npos;
    // Built in one pass: replacing in place moved the rest of the text at
    // every occurrence.
    std::string result;
    result.reserve(text.size());
    std::string::size_type next = 0;  // first character of text not yet taken
    // The last replacement ends result and may join the text after it.
    bool mayJoin = false;
    for (;;) {
        bool joined = false;
        if (mayJoin) {
            // A match starting inside that replacement and running on into
            // the text, as a search resuming where it was put finds first.
            for (auto start = result.size() - to.size(); start < result.size(); ++start) {
                const auto inResult = result.size() - start;
                const auto inText = from.size() - inResult;
                if (result.compare(start, inResult, from, 0, inResult) == 0 &&
                    text.compare(next, inText, from, inResult, inText) == 0) {
                    result.resize(start);
                    result += to;
                    next += inText;
                    joined = true;
                    break;
                }
            }
        }
        if (joined) {
            continue;
        }
        const auto found = text.find(from, next);
        if (found == std::string::npos) {
            result.append(text, next, std::string::npos);
            return result;
        }
        result.append(text, next, found - next);
        result += to;
        next = found + from.size();
        mayJoin = !resumeAfter && !to.empty();
    }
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
