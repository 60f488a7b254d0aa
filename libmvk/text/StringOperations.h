#pragma once

#include <string>
#include <vector>

namespace mylib {

// Replaces every occurrence of from by to. After each replacement the search
// resumes where the replacement was put, so a replacement can join with the
// text after it ("aaaa" with "aa" -> "a" gives "a"). from must not be
// empty; when to contains from the search resumes after the replacement, as
// it would otherwise never end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

// Removes blanks and tabs from both ends; line breaks stay.
std::string Trim(std::string text);

// Splits text at each delimiter (which is dropped). Empty pieces are kept,
// except that with dropEmptyLast an empty last piece (the text ended with
// the delimiter) is dropped. An empty text gives no pieces.
std::vector<std::string> SplitString(const std::string& text, const std::string& delimiter,
                                     bool dropEmptyLast);

} // namespace mylib
