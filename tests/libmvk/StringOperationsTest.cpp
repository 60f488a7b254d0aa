#include "libmvk/text/StringOperations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ReplaceAll, ReplacesEveryOccurrence)
{
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    };
    const Case cases[] = {
        {"\\\\a", "\\", "/", "//a"},
        {"C:\\Tools\\app", "\\", "/", "C:/Tools/app"},
        {"1b,1c,", ",", "", "1b1c"},
        {"same", "s", "s", "same"},
        {"ab", "abc", "", "ab"},  // text shorter than from
        {"", "x", "y", ""},
        // The search resumes where the replacement was put, so the
        // replacement can join the text after it into a new match.
        {"aaaa", "aa", "a", "a"},
        {"//////", "///", "\\", "\\\\"},
        // A replacement holding from still ends.
        {"a.b", ".", "..", "a..b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mylib::ReplaceAll(c.text, c.from, c.to), c.expected)
            << c.text << " [" << c.from << "->" << c.to << "]";
    }
}

// Every occurrence of a long text: replacing each in place moved the rest of
// the text every time, which took far longer than the test may run.
TEST(ReplaceAll, ReplacesTheOccurrencesOfALongText)
{
    std::string text;
    std::string expected;
    for (int i = 0; i < 4 * 1024 * 1024; ++i) {
        text += i % 3 == 0 ? "\\a" : "\\";
        expected += i % 3 == 0 ? "/a" : "/";
    }
    EXPECT_EQ(mylib::ReplaceAll(text, "\\", "/"), expected);
    EXPECT_EQ(mylib::ReplaceAll(text, "\\", ""), std::string((4 * 1024 * 1024 + 2) / 3, 'a'));
}

TEST(Trim, RemovesBlanksAndTabsAtBothEndsOnly)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"  a b\t", "a b"},       {"\t\t", ""},    {"", ""},
        {"x", "x"},               {" text\r\n", "text\r\n"},
        {"\nkeep\n", "\nkeep\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mylib::Trim(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(SplitString, KeepsEmptyPiecesExceptAnEmptyLastOneWhenAsked)
{
    using Pieces = std::vector<std::string>;
    struct Case {
        const char* text;
        const char* delimiter;
        bool dropEmptyLast;
        Pieces expected;
    };
    const Case cases[] = {
        {"", ";", true, {}},
        {"", ";", false, {}},
        {";", ";", true, {""}},
        {";", ";", false, {"", ""}},
        {"a;;b;", ";", true, {"a", "", "b"}},
        {"a;;b;", ";", false, {"a", "", "b", ""}},
        {";a", ";", true, {"", "a"}},
        {"abc", ";", true, {"abc"}},
        {"C:\\a\\b\\", "\\", true, {"C:", "a", "b"}},
        {"x::y", "::", false, {"x", "y"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mylib::SplitString(c.text, c.delimiter, c.dropEmptyLast), c.expected)
            << '"' << c.text << "\" drop " << c.dropEmptyLast;
    }
}
