// Result texts through the exports.
#include "brevlin_dll.h"

#include <stdlib.h>
#include <string.h>
#include <string>

namespace {

const int kEnglish = LANG_ENGLISH;
// Primary language id 4 selects the Chinese texts.
const int kChinese = 4;

const char kReadTimeout[] = "IO port read timeout.\nPlease read again.";
// "IO错误：读取数据超时。\n请重新读取！"
const wchar_t kReadTimeoutChinese[] =
    L"IO\u9519\u8bef\uff1a\u8bfb\u53d6\u6570\u636e\u8d85\u65f6\u3002\n\u8bf7\u91cd\u65b0\u8bfb\u53d6\uff01";

// Formats code into a buffer prefilled with '#', at offset 0 with all 256 bytes as room, and
// expects result 0.
std::string ansi(int code, int language)
{
    char buffer[256];
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(0, ZELT(zelt_format_error_ansi)(code, language, buffer, 0, sizeof buffer)) << code;
    return buffer;
}

std::string gbk(const wchar_t* text)
{
    char out[256] = {};
    // Converts to code page 936, the form the ANSI export gives Chinese text in; the length -1
    // takes the terminator along.
    WideCharToMultiByte(936, 0, text, -1, out, sizeof out, nullptr, nullptr);
    return out;
}

TEST(DllErrorText, TableTextsInBothLanguages)
{
    EXPECT_EQ(kReadTimeout, ansi(-332, kEnglish));
    EXPECT_EQ(gbk(kReadTimeoutChinese), ansi(-332, kChinese));
    EXPECT_EQ("Printer Unknown Error!", ansi(-5, kEnglish));
    EXPECT_EQ("Printer Unknown Error!", ansi(-356, kEnglish));
    EXPECT_EQ("ZELT print error.", ansi(-100, kEnglish));
    EXPECT_EQ("The operation completed successfully.", ansi(0, kEnglish));
    // 0x0804 has 4 only in its low bits; passed whole, it gives the English text.
    EXPECT_EQ(kReadTimeout, ansi(-332, 0x0804));  // only the primary id 4 means Chinese

    wchar_t wide[64];
    // The room is counted in bytes: sizeof wide covers 64 wide characters.
    ASSERT_EQ(0, ZELT(zelt_format_error_wchar)(-332, kChinese, wide, 0, sizeof wide));
    EXPECT_STREQ(kReadTimeoutChinese, wide);
}

TEST(DllErrorText, RoomRules)
{
    const int length = static_cast<int>(strlen(kReadTimeout));
    char buffer[128];
    memset(buffer, '#', sizeof buffer);
    // Room equal to the text length leaves none for the terminator: the result is still 0, but
    // only an empty string is written.
    EXPECT_EQ(0, ZELT(zelt_format_error_ansi)(-332, kEnglish, buffer, 0, length));
    EXPECT_EQ('\0', buffer[0]);
    EXPECT_EQ('#', buffer[length]);

    memset(buffer, '#', sizeof buffer);
    // With offset 10 and length 100, the text starts at buffer + 10 and index 99 ends up zero,
    // while indexes 9 and 100 keep '#'.
    EXPECT_EQ(0, ZELT(zelt_format_error_ansi)(-100, kEnglish, buffer, 10, 100));
    EXPECT_EQ('#', buffer[9]);
    EXPECT_STREQ("ZELT print error.", buffer + 10);
    EXPECT_EQ('\0', buffer[99]);
    EXPECT_EQ('#', buffer[100]);

    wchar_t wide[20];
    wmemset(wide, L'#', 20);
    // 17 characters do not fit in 16.
    EXPECT_EQ(ZELT_IO_ERR_BUFFER, ZELT(zelt_format_error_wchar)(-100, kEnglish, wide, 0, 32));
    // 32 bytes hold 16 wide characters, too few for 17 plus a terminator, so only an empty string
    // is left.
    EXPECT_EQ(L'\0', wide[0]);
    EXPECT_EQ(L'#', wide[16]);
}

// Codes outside the table get the English system message for that code; a code without one gives a
// positive result and an empty string.
TEST(DllErrorText, SystemCodes)
{
    char expected[256] = {};
    ASSERT_NE(0u, FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                 ERROR_FILE_NOT_FOUND, MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT),
                                 expected, sizeof expected, nullptr));
    EXPECT_EQ(expected, ansi(ERROR_FILE_NOT_FOUND, kEnglish));
    char buffer[32];
    EXPECT_GT(ZELT(zelt_format_error_ansi)(0x7FFFFF00, kEnglish, buffer, 0, sizeof buffer), 0);
    EXPECT_EQ('\0', buffer[0]);
}

// Language 0 follows the user's language: run once as is and once as a
// Chinese user (BREVLIN_TEST_USER_LANGUAGE=4 with a Chinese locale).
TEST(ErrorTextUserLanguage, LanguageZeroFollowsTheUser)
{
    const int user = PRIMARYLANGID(GetUserDefaultLangID());
    const char* required = getenv("BREVLIN_TEST_USER_LANGUAGE");
    // Fails the run when it did not get the intended user language, rather than quietly checking
    // English only.
    if (required != nullptr) {
        ASSERT_EQ(atoi(required), user) << "the environment did not give the intended user language";
    }
    char buffer[256];
    // zelt_io_format_error takes no language and must match language 0.
    ASSERT_EQ(0, ZELT(zelt_io_format_error)(-332, buffer, 0, sizeof buffer));
    EXPECT_EQ(user == kChinese ? gbk(kReadTimeoutChinese) : std::string(kReadTimeout), buffer);
    ASSERT_EQ(0, ZELT(zelt_format_error_ansi)(-332, 0, buffer, 0, sizeof buffer));
    EXPECT_EQ(user == kChinese ? gbk(kReadTimeoutChinese) : std::string(kReadTimeout), buffer);
    wchar_t wide[64];
    ASSERT_EQ(0, ZELT(zelt_format_error_wchar)(-332, 0, wide, 0, sizeof wide));
    EXPECT_STREQ(user == kChinese ? kReadTimeoutChinese : L"IO port read timeout.\nPlease read again.", wide);
}

}  // namespace
