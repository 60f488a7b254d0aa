/*
 * Table tests for FormatString, plus one test for ReplaceFirstSpecifier. Each row pairs a format
 * with a lambda that passes typed arguments, so a single parameterised test covers many
 * combinations of argument types, and the expected texts pin down what the functions give for
 * them. The rows are named by index, and a failing row prints as its format text.
 */
#include "libmvk/text/FormatString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

struct FormatCase {
    const char* format;
    // Calls FormatString with the case's format and its typed arguments.
    std::function<std::string(const std::string&)> apply;
    const char* expected;
};

// Wraps a literal as std::string so the row takes the string overload; bare literals are covered
// separately by the abc|0b row.
const std::string s(const char* text)
{
    return text;
}

// The rows expect each argument to replace the first % in the text as it stands, and nothing more
// to change once what follows that % is not a recognised form: %d-%02d with 5 and 7 gives 5-%02d,
// %u|%d stays whole, and the 50% inserted by %s stops the %d after it. %lld with 5 leaves its d
// (5d) while %ld is used whole (-3); %%s gives vs; doubles print with six significant digits, so
// 1234567.0 gives 1.23457e+06.
const FormatCase kCases[] = {
    {"USB,%s", [](const std::string& f) { return FormatString(f, s("ABC123")); }, "USB,ABC123"},
    {"NET,%s,%d", [](const std::string& f) { return FormatString(f, s("10.0.0.5"), 9100); },
     "NET,10.0.0.5,9100"},
    {"", [](const std::string& f) { return FormatString(f, 1); }, ""},
    {"code(%d), msg(%s)", [](const std::string& f) { return FormatString(f, 715, s("x")); },
     "code(715), msg(x)"},
    {"%d-%02d", [](const std::string& f) { return FormatString(f, 5, 7); }, "5-%02d"},
    {"%04d-%02d", [](const std::string& f) { return FormatString(f, 2024, 3); }, "%04d-%02d"},
    {"100%", [](const std::string& f) { return FormatString(f, 5); }, "100%"},
    {"%s and %d", [](const std::string& f) { return FormatString(f, s("50%"), 3); }, "50% and %d"},
    {"%lld", [](const std::string& f) { return FormatString(f, std::int64_t{5}); }, "5d"},
    {"%lu", [](const std::string& f) { return FormatString(f, 7u); }, "7u"},
    {"%ld", [](const std::string& f) { return FormatString(f, -3); }, "-3"},
    {"multiple(%lf)", [](const std::string& f) { return FormatString(f, 1.0); }, "multiple(1)"},
    {"%x", [](const std::string& f) { return FormatString(f, 255); }, "ff"},
    {"%x", [](const std::string& f) { return FormatString(f, 10); }, "0a"},
    {"%x", [](const std::string& f) { return FormatString(f, -1); }, "ffffffff"},
    {"%x", [](const std::string& f) { return FormatString(f, s("a")); }, "0a"},
    {"%c", [](const std::string& f) { return FormatString(f, 65); }, "65"},
    {"%%s", [](const std::string& f) { return FormatString(f, s("v")); }, "vs"},
    {"%s %s", [](const std::string& f) { return FormatString(f, s("a")); }, "a %s"},
    {"%s", [](const std::string& f) { return FormatString(f, s("a"), s("b")); }, "a"},
    // Each argument type's value and hex texts.
    {"%s|%x", [](const std::string& f) { return FormatString(f, "abc", "b"); }, "abc|0b"},
    {"%u|%d", [](const std::string& f) { return FormatString(f, 1, 2); }, "%u|%d"},
    {"%X", [](const std::string& f) { return FormatString(f, 255); }, "%X"},
    {"%d %x", [](const std::string& f) { return FormatString(f, 4000000000u, 4096u); },
     "4000000000 1000"},
    {"%lld %x",
     [](const std::string& f) { return FormatString(f, std::int64_t{-9000000000}, std::int64_t{-1}); },
     "-9000000000d ffffffffffffffff"},
    {"%f %lf %x", [](const std::string& f) { return FormatString(f, 2.5, 1234567.0, 1.0); },
     "2.5 1.23457e+06 01"},
    {"%d %x %s", [](const std::string& f) { return FormatString(f, true, false, true); }, "1 00 1"},
    {"%d", [](const std::string& f) { return FormatString(f, s("text")); }, "text"},
    {"%s", [](const std::string& f) { return FormatString(f, 42); }, "42"},
    {"no specifier", [](const std::string& f) { return FormatString(f, 1, s("x")); }, "no specifier"},
    {"%s,%s", [](const std::string& f) { return FormatString(f); }, "%s,%s"},
    {"%I64d %s", [](const std::string& f) { return FormatString(f, std::int64_t{1}, s("x")); },
     "%I64d %s"},
    {"a%", [](const std::string& f) { return FormatString(f, s("x")); }, "a%"},
    {"%l", [](const std::string& f) { return FormatString(f, 8); }, "8"},
    {"%ls", [](const std::string& f) { return FormatString(f, 9); }, "9s"},
};

// Lets gtest print a failing row as its format text instead of the raw bytes of a struct that
// holds a std::function.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << '"' << c.format << '"';
}

class FormatStringTable : public ::testing::TestWithParam<FormatCase> {};

} // namespace

TEST_P(FormatStringTable, GivesTheExpectedText)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(c.apply(c.format), c.expected) << "format: " << c.format;
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatStringTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FormatCase>& row) {
                             // Named by index because the format texts hold characters that gtest
                             // does not allow in test names.
                             return "Row" + std::to_string(row.index);
                         });

TEST(ReplaceFirstSpecifier, ReplacesOnlyTheFirstSpecifierInPlace)
{
    std::string text = "%s-%d";
    ReplaceFirstSpecifier(text, 12);
    EXPECT_EQ(text, "12-%d");
    // Works on the partly replaced text: the first specifier left is now %d, and a string fills
    // it.
    ReplaceFirstSpecifier(text, std::string("z"));
    EXPECT_EQ(text, "12-z");
    // With no % left in the text, the call changes nothing.
    ReplaceFirstSpecifier(text, 3);
    EXPECT_EQ(text, "12-z");
}
