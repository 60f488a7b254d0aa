#include "libmvk/text/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

// Real code page 936 conversions of the platform. Byte texts are spelled
// out so that the test does not depend on the source file's encoding.
namespace {

const std::string kGbkChinese = "\xD6\xD0\xCE\xC4";             // 中文
const std::string kUtf8Chinese = "\xE4\xB8\xAD\xE6\x96\x87";    // 中文
const std::wstring kWideChinese = L"\x4E2D\x6587";              // 中文
const std::string kGbkMixed = "USB,\xB4\xF2\xD3\xA1\xBB\xFA-01"; // USB,打印机-01
const std::string kUtf8Mixed = "USB,\xE6\x89\x93\xE5\x8D\xB0\xE6\x9C\xBA-01";

} // namespace

TEST(TextEncoding, ConvertsChineseTextBetweenGbkUtf8AndWide)
{
    EXPECT_EQ(mylib::GbkToWide(kGbkChinese), kWideChinese);
    EXPECT_EQ(mylib::WideToGbk(kWideChinese), kGbkChinese);
    EXPECT_EQ(mylib::Utf8ToWide(kUtf8Chinese), kWideChinese);
    EXPECT_EQ(mylib::WideToUtf8(kWideChinese), kUtf8Chinese);
    EXPECT_EQ(mylib::GbkToUtf8(kGbkChinese), kUtf8Chinese);
    EXPECT_EQ(mylib::Utf8ToGbk(kUtf8Chinese), kGbkChinese);
    EXPECT_EQ(mylib::GbkToUtf8(kGbkMixed), kUtf8Mixed);
    EXPECT_EQ(mylib::Utf8ToGbk(kUtf8Mixed), kGbkMixed);
}

TEST(TextEncoding, KeepsAsciiAndEmbeddedZeroBytes)
{
    // "?" is code page 936's default character, yet a real one here.
    const std::string text("a\0b C:/tmp?", 11);
    EXPECT_EQ(mylib::GbkToUtf8(text), text);
    EXPECT_EQ(mylib::Utf8ToGbk(text), text);
    EXPECT_EQ(mylib::GbkToUtf8(""), "");
    EXPECT_EQ(mylib::WideToUtf8(L""), "");
}

TEST(TextEncoding, CodePage936SingleByteEuroSign)
{
    EXPECT_EQ(mylib::GbkToUtf8("\x80"), "\xE2\x82\xAC");
    EXPECT_EQ(mylib::Utf8ToGbk("\xE2\x82\xAC"), "\x80");
}

TEST(TextEncoding, CharactersOutsideTheBasicPlaneSurviveUtf8AndWide)
{
    const std::string utf8 = "\xF0\x9F\x98\x80"; // U+1F600
    const std::wstring wide = mylib::Utf8ToWide(utf8);
    EXPECT_EQ(wide, std::wstring(L"\xD83D\xDE00"));
    EXPECT_EQ(mylib::WideToUtf8(wide), utf8);
}

TEST(TextEncoding, InvalidGbkGivesEmptyText)
{
    const std::string cases[] = {
        "\xD6",                   // lead byte without its trail byte
        "abc\xD6\xD0\xCE",        // valid start, cut in the middle of a character
        "\xD6\x0A",               // lead byte followed by a line feed
    };
    for (const auto& gbk : cases) {
        EXPECT_EQ(mylib::GbkToUtf8(gbk), "") << mylib::GbkToUtf8(gbk).size();
        EXPECT_EQ(mylib::GbkToWide(gbk), L"");
    }
}

TEST(TextEncoding, InvalidUtf8GivesEmptyText)
{
    const std::string cases[] = {
        "\xC3\x28",           // bad continuation byte
        "ok\xE4\xB8",         // cut in the middle of a character
        "\xC0\xAF",           // overlong form of '/'
        "\xED\xA0\x80",       // an encoded surrogate
        "\xFF",
    };
    for (const auto& utf8 : cases) {
        EXPECT_EQ(mylib::Utf8ToGbk(utf8), "");
        EXPECT_EQ(mylib::Utf8ToWide(utf8), L"");
    }
}

TEST(TextEncoding, TextThatGbkCannotHoldGivesEmptyText)
{
    const std::string cases[] = {
        "\xE0\xB8\x81",          // Thai letter ko kai
        "ab\xF0\x9F\x98\x80",    // U+1F600 after ASCII
        "\xC3\x80",              // U+00C0, which a best-fit mapping would turn into "A"
    };
    for (const auto& utf8 : cases) {
        EXPECT_EQ(mylib::Utf8ToGbk(utf8), "");
    }
    EXPECT_EQ(mylib::WideToGbk(L"\xD800"), "");  // a lone surrogate
    EXPECT_EQ(mylib::WideToUtf8(L"a\xDC00"), "");
}
