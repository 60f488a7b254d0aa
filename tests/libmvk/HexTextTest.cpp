#include "libmvk/text/HexText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string bytes(std::initializer_list<unsigned char> values)
{
    return std::string(values.begin(), values.end());
}

} // namespace

TEST(HexToBytes, ConvertsHexTextWithAnySeparators)
{
    struct Case {
        const char* text;
        std::string expected;
    };
    const Case cases[] = {
        {"1b,1C;0x26|27 28\r\n", bytes({0x1B, 0x1C, 0x26, 0x27, 0x28})},
        {"1B1", bytes({0x1B})},                     // the lone last digit is dropped
        {"0X1B", bytes({0x21, 0x1B})},              // "0X" is no separator: "0x" after lower-casing
        {"zz", bytes({0x53})},                      // 'z' counts 35: (16 * 35 + 35) % 256
        {"g!", bytes({0xF1})},                      // 16 * 16 + (33 - 48), modulo 256
        {"", ""},
        {"0x", ""},
        {"00 ff FF 7f", bytes({0x00, 0xFF, 0xFF, 0x7F})},
        {"1B 1C 26 20", bytes({0x1B, 0x1C, 0x26, 0x20})},
        {"0x1b0x1c", bytes({0x1B, 0x1C})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mylib::HexToBytes(c.text), c.expected) << '"' << c.text << '"';
    }
}

// Separators are found in the text after the others are gone: "0" and "x"
// join across ",", ";", "|" and blanks, but not across a line break.
TEST(HexToBytes, RemovesZeroXAfterTheOtherSeparatorsAndBeforeLineBreaks)
{
    struct Case {
        const char* text;
        std::string expected;
    };
    const Case cases[] = {
        {"0 x1b", bytes({0x1B})},
        {"0,;| x1b", bytes({0x1B})},
        {"0\r\nx1b", bytes({0x21, 0x1B})},       // the pair "0x" once the line break is gone
        {"00x1b", bytes({0x01})},                 // "0", the separator "0x", "1b"
        {"0x0x1b", bytes({0x1B})},
        {"0xx1b", bytes({0x11})},                 // the second x stays: (16 * 33 + 1) % 256
        {"1,2;3|4 5\r6\n7 8", bytes({0x12, 0x34, 0x56, 0x78})},  // pairs across separators
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mylib::HexToBytes(c.text), c.expected) << '"' << c.text << '"';
    }
}

// A firmware file's worth of spaced hex text; removing each separator from
// the whole text one at a time took far longer than the test may run.
TEST(HexToBytes, ConvertsALongSpacedText)
{
    std::string all;
    for (int i = 0; i < 4 * 1024 * 1024; ++i) {
        all.push_back(static_cast<char>((i * 2654435761u) >> 13));
    }
    const std::string text = mylib::BytesToHex(all, true) + "\r\n";
    EXPECT_EQ(mylib::HexToBytes(text), all);
}

TEST(BytesToHex, GivesUpperCasePairs)
{
    EXPECT_EQ(mylib::BytesToHex(bytes({0x1B, 0x1C, 0x26}), true), "1B 1C 26");
    EXPECT_EQ(mylib::BytesToHex(bytes({0x1B, 0x1C, 0x26}), false), "1B1C26");
    EXPECT_EQ(mylib::BytesToHex(bytes({0x0A}), true), "0A");
    EXPECT_EQ(mylib::BytesToHex("", true), "");
    EXPECT_EQ(mylib::BytesToHex(bytes({0x00, 0xAB, 0xFF}), true), "00 AB FF");
}

TEST(BytesToHex, RoundTripsEveryByteValueThroughHexToBytes)
{
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const std::string text = mylib::BytesToHex(all, true);
    EXPECT_EQ(text.size(), 256u * 3 - 1);
    EXPECT_EQ(mylib::HexToBytes(text), all);
}

TEST(HexToUInt16, ReadsUpToTwoBytesLittleEndian)
{
    struct Case {
        const char* text;
        bool reverse;
        unsigned expected;
    };
    const Case cases[] = {
        {"1B 1C", false, 0x1C1B}, {"1B 1C", true, 0x1B1C}, {"1B", false, 0x001B},
        {"1B", true, 0x001B},     {"", false, 0},          {"1B 1C 26", false, 0},
        {"1B 1C 26", true, 0},    {"ff,ff", false, 0xFFFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexToUInt16(c.text, c.reverse), c.expected) << c.text << " reverse " << c.reverse;
    }
}
