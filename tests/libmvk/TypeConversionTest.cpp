/*
 * Checks that values become text through stream formatting, either plain or as lowercase hex
 * zero-filled to at least two characters. Text becomes an int only when a whole leading int can be
 * read. Failures surface as mylib::StringError, whose what() names the conversion that failed
 * rather than the input.
 */
#include "libmvk/text/TypeConversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

// A value whose text the stream refuses, as a stream in a failed state would.
struct Unwritable {};

// Setting failbit without writing anything lets the test reach NumToString's error path without a
// real stream fault.
std::ostream& operator<<(std::ostream& out, const Unwritable&)
{
    out.setstate(std::ios::failbit);
    return out;
}

} // namespace

TEST(TypeConversion, PlainFormIsTheStreamDefaultText)
{
    EXPECT_EQ(TypeConversion<std::string>(0), "0");
    EXPECT_EQ(TypeConversion<std::string>(-42), "-42");
    EXPECT_EQ(TypeConversion<std::string>(std::int64_t{-9000000000}), "-9000000000");
    EXPECT_EQ(TypeConversion<std::string>(std::uint64_t{18446744073709551615u}),
              "18446744073709551615");
    // bool goes through the stream without boolalpha, so it prints as 1 or 0.
    EXPECT_EQ(TypeConversion<std::string>(true), "1");
    EXPECT_EQ(TypeConversion<std::string>(false), "0");
    EXPECT_EQ(TypeConversion<std::string>("a b"), "a b");
    EXPECT_EQ(TypeConversion<std::string>(std::string("x")), "x");
}

TEST(TypeConversion, HexFormIsLowerCaseZeroFilledToTwoDigits)
{
    EXPECT_EQ(TypeConversion<std::string>(4, true), "04");
    EXPECT_EQ(TypeConversion<std::string>(255, true), "ff");
    EXPECT_EQ(TypeConversion<std::string>(4096, true), "1000");
    // Negative values come out in two's complement at their own width: an int -1 gives eight f's,
    // and an int64_t -2 gives sixteen hex digits.
    EXPECT_EQ(TypeConversion<std::string>(-1, true), "ffffffff");
    EXPECT_EQ(TypeConversion<std::string>(std::int64_t{-2}, true), "fffffffffffffffe");
    EXPECT_EQ(TypeConversion<std::string>(std::uint64_t{0xABCDEF0123u}, true), "abcdef0123");
    EXPECT_EQ(TypeConversion<std::string>(true, true), "01");
    // Text is zero-filled too, so the hex flag pads "a" to "0a" and leaves "abc" as it is. The
    // flag pads the text; it does not encode a string as hex.
    EXPECT_EQ(TypeConversion<std::string>("a", true), "0a");
    EXPECT_EQ(TypeConversion<std::string>("abc", true), "abc");
}

TEST(TypeConversion, TextToIntReadsTheLeadingNumber)
{
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"12abc", 12}, {" 7", 7}, {"\t-15 rest", -15}, {"2147483647", 2147483647}, {"0x1f", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringToInt(c.text), c.expected) << c.text;
    }
}

TEST(TypeConversion, TextToIntThrowsStringErrorWhenNoIntCanBeRead)
{
    // Each text either has no digits to read or overflows int; 2147483648 is INT_MAX + 1.
    for (const char* text : {"abc", "", "   ", "-", "2147483648", "99999999999"}) {
        try {
            StringToInt(text);
            ADD_FAILURE() << "no exception for \"" << text << "\"";
        } catch (const mylib::StringError& e) {
            EXPECT_STREQ(e.what(), "TypeConversion") << text;
        }
    }
}

TEST(TypeConversion, IntToStringGivesDecimalText)
{
    EXPECT_EQ(IntToString(9100), "9100");
    EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
}

TEST(NumToString, PadsTextWithZeroToTwoCharacters)
{
    EXPECT_EQ(NumToString(std::string("a")), "0a");
    EXPECT_EQ(NumToString(std::string("")), "00");
    EXPECT_EQ(NumToString(std::string("abc")), "abc");
}

TEST(NumToString, ThrowsStringErrorWhenTheStreamFails)
{
    try {
        NumToString(Unwritable{});
        FAIL() << "no exception";
    } catch (const mylib::StringError& e) {
        EXPECT_STREQ(e.what(), "NumToString");
    }
}
