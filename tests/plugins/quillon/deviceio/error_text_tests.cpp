// Message texts of result codes: table texts in English and Chinese,
// system texts, and the rules for the caller's room.
#include "plugins/quillon/deviceio/io_error_text.h"
#include "zelt_io.h"

#include <gtest/gtest.h>

#include <ctype.h>
#include <string.h>
#include <string>
#include <windows.h>

namespace {

const int kEnglish = LANG_ENGLISH;  // 9
const int kChinese = 4;

std::string ansi(int code, int language, int size = 256)
{
    std::string buffer(static_cast<size_t>(size), '#');
    EXPECT_EQ(0, zelt_format_error_ansi(code, language, &buffer[0], 0, size)) << code;
    return buffer.substr(0, strlen(buffer.c_str()));
}

std::wstring wide(int code, int language)
{
    wchar_t buffer[300];
    EXPECT_EQ(0, zelt_format_error_wchar(code, language, buffer, 0, sizeof buffer)) << code;
    return buffer;
}

// The table's Chinese texts are code page 936 bytes.
std::string gbk(const wchar_t* text)
{
    char out[512] = {};
    WideCharToMultiByte(936, 0, text, -1, out, sizeof out, nullptr, nullptr);
    return out;
}

struct TextCase {
    int code;
    const char* english;
    const wchar_t* chinese;  // null: not one of the fixed texts
};

const TextCase kTexts[] = {
    {0, "The operation completed successfully.", L"\u64cd\u4f5c\u6210\u529f\u5b8c\u6210\u3002"},
    {-1, "Parameter is error. Please check the parameter is corrected.",
     L"\u53c2\u6570\u9519\u8bef\u3002\u8bf7\u68c0\u67e5\u53c2\u6570\u662f\u5426\u6b63\u786e\uff01"},
    {-6,
     "The handle value specified is incorrect. Please confirm the handle value is initialed correctly "
     "and not been destroied.",
     L"\u6307\u5b9a\u53e5\u67c4\u53d1\u751f\u9519\u8bef\u3002\u8bf7\u786e\u8ba4\u53e5\u67c4\u503c"
     L"\u662f\u5426\u6b63\u786e\u548c\u53e5\u67c4\u662f\u5426\u88ab\u5173\u95ed\uff01"},
    {-8, "Unable to identify the printer model. Please correct the printer model", nullptr},
    {-100, "ZELT print error.", L"ZELT \u6253\u5370\u9519\u8bef\uff01"},
    {-301, "IO invalid setting.\nPlease confirm IO port configuration.",
     L"IO\u9519\u8bef\uff1a\u914d\u7f6e\u65e0\u6548\u3002\n\u8bf7\u786e\u8ba4\u7aef\u53e3\u7684\u914d\u7f6e\uff01"},
    {-332, "IO port read timeout.\nPlease read again.",
     L"IO\u9519\u8bef\uff1a\u8bfb\u53d6\u6570\u636e\u8d85\u65f6\u3002\n\u8bf7\u91cd\u65b0\u8bfb\u53d6\uff01"},
    {-372, "Usb Device not found.\nPlease confirm the target printer is connected and power on.",
     L"\u672a\u627e\u5230USB\u8bbe\u5907\u3002\n\u8bf7\u786e\u8ba4\u5df2\u8fde\u63a5\u6307\u5b9a\u7684"
     L"USB\u6253\u5370\u673a\u5e76\u6253\u5f00\u7535\u6e90\uff01"},
    {-1103, "LIBUSB\xA3\xBAIO Access Error. Please confirm have assigned access right.", nullptr},
    {-1104, "LIBUSB\xA3\xBANo IO Device. Please confirm the deviced has connected.", nullptr},
    {-1110, "LIBUSB error:  Operate interrupted.Please try again.", nullptr},
    {-1199, "LIBUSB Unknow Error.", nullptr},
    {-5, "Printer Unknown Error!", L"\u672a\u77e5\u9519\u8bef!"},
    {-353, "Printer Unknown Error!", L"\u672a\u77e5\u9519\u8bef!"},
    {-356, "Printer Unknown Error!", L"\u672a\u77e5\u9519\u8bef!"},
    {-100000, "Printer Unknown Error!", L"\u672a\u77e5\u9519\u8bef!"},
};

TEST(ErrorText, EnglishAndChineseTableTexts)
{
    for (const TextCase& c : kTexts) {
        EXPECT_EQ(c.english, ansi(c.code, kEnglish)) << c.code;
        if (c.chinese != nullptr) {
            EXPECT_EQ(gbk(c.chinese), ansi(c.code, kChinese)) << c.code;
            EXPECT_EQ(c.chinese, wide(c.code, kChinese)) << c.code;
        }
    }
}

// Every library code has its own English and Chinese text, with the same
// line breaks; codes that are not in the table share the default.
TEST(ErrorText, EveryTableRowHasBothLanguages)
{
    const int codes[] = {0,    -1,   -2,   -3,   -4,   -6,   -7,   -8,   -9,   -10,  -11,  -12,
                         -13,  -21,  -25,  -100, -101, -102, -300, -301, -302, -304, -308, -309,
                         -310, -311, -312, -313, -321, -322, -331, -332, -341, -351, -352, -361,
                         -371, -372, -373, -401, -411, -501, -511, -1100, -1101, -1102, -1103,
                         -1104, -1105, -1106, -1107, -1108, -1109, -1110, -1111, -1112, -1199};
    ASSERT_EQ(57u, sizeof codes / sizeof codes[0]);
    const std::string unknown_en = ansi(-5, kEnglish);
    const std::string unknown_zh = ansi(-5, kChinese);
    for (int code : codes) {
        const std::string en = ansi(code, kEnglish);
        const std::string zh = ansi(code, kChinese);
        EXPECT_NE(unknown_en, en) << code;
        EXPECT_NE(unknown_zh, zh) << code;
        EXPECT_NE(en, zh) << code;
        EXPECT_EQ(en.find('\n') != std::string::npos, zh.find('\n') != std::string::npos) << code;
        // Chinese texts are well-formed code page 936.
        wchar_t converted[300] = {};
        EXPECT_GT(MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, zh.c_str(), -1, converted, 300), 0) << code;
    }
}

TEST(ErrorText, OnlyLanguage4SelectsChinese)
{
    const std::string english = "IO port read timeout.\nPlease read again.";
    EXPECT_EQ(english, ansi(-332, 0x0804));
    EXPECT_EQ(english, ansi(-332, 7));
    EXPECT_NE(english, ansi(-332, kChinese));
}

TEST(ErrorText, LanguageZeroIsTheUsersLanguage)
{
    const int user = PRIMARYLANGID(GetUserDefaultLangID());
    const int expected = user == kChinese ? kChinese : kEnglish;
    EXPECT_EQ(ansi(-332, expected), ansi(-332, 0));
    char buffer[256];
    ASSERT_EQ(0, zelt_io_format_error(-332, buffer, 0, sizeof buffer));
    EXPECT_EQ(ansi(-332, expected), buffer);
}

TEST(ErrorText, NarrowRoomTooSmallStaysEmpty)
{
    const char text[] = "IO port read timeout.\nPlease read again.";
    const int length = static_cast<int>(strlen(text));
    char buffer[64];
    memset(buffer, '#', sizeof buffer);
    // Room of exactly the text's length: no space for the terminator.
    EXPECT_EQ(0, zelt_format_error_ansi(-332, kEnglish, buffer, 0, length));
    for (int i = 0; i < length; ++i)
        ASSERT_EQ('\0', buffer[i]) << i;
    EXPECT_EQ('#', buffer[length]);
    EXPECT_EQ(0, zelt_format_error_ansi(-332, kEnglish, buffer, 0, length + 1));
    EXPECT_STREQ(text, buffer);
    EXPECT_EQ('#', buffer[length + 1]);
}

TEST(ErrorText, NarrowOffsetAndSizeBoundTheRoom)
{
    char buffer[128];
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(0, zelt_format_error_ansi(-100, kEnglish, buffer, 10, 100));
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ('#', buffer[i]) << i;
    EXPECT_STREQ("ZELT print error.", buffer + 10);
    for (int i = 10 + 18; i < 100; ++i)
        ASSERT_EQ('\0', buffer[i]) << "the room is zeroed: " << i;
    for (int i = 100; i < 128; ++i)
        ASSERT_EQ('#', buffer[i]) << "nothing past size: " << i;
}

TEST(ErrorText, RefusesBadBufferArguments)
{
    char buffer[8] = "#######";
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_format_error_ansi(-1, kEnglish, nullptr, 0, 8));
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_format_error_ansi(-1, kEnglish, buffer, -1, 8));
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_format_error_ansi(-1, kEnglish, buffer, 9, 8));
    EXPECT_STREQ("#######", buffer);
    wchar_t wbuffer[4] = {L'#', L'#', L'#', 0};
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_format_error_wchar(-1, kEnglish, nullptr, 0, 8));
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_format_error_wchar(-1, kEnglish, wbuffer, 4, 2));
    EXPECT_STREQ(L"###", wbuffer);
}

TEST(ErrorText, WideTextAndRoomRules)
{
    const wchar_t text[] = L"ZELT print error.";  // 17 characters
    wchar_t buffer[40];
    wmemset(buffer, L'#', 40);
    // Offset and size count bytes: the room is (40 - 4) / 2 = 18 characters.
    EXPECT_EQ(0, zelt_format_error_wchar(-100, kEnglish, buffer, 4, 40));
    EXPECT_EQ(L'#', buffer[0]);
    EXPECT_EQ(L'#', buffer[1]);
    EXPECT_STREQ(text, buffer + 2);
    EXPECT_EQ(L'#', buffer[20]);

    // Exactly the text's length: filled, without a terminator.
    wmemset(buffer, L'#', 40);
    EXPECT_EQ(0, zelt_format_error_wchar(-100, kEnglish, buffer, 0, 34));
    EXPECT_EQ(0, wmemcmp(text, buffer, 17));
    EXPECT_EQ(L'#', buffer[17]);

    // One character short: -2 and the room stays zeroed.
    wmemset(buffer, L'#', 40);
    EXPECT_EQ(ZELT_IO_ERR_BUFFER, zelt_format_error_wchar(-100, kEnglish, buffer, 0, 33));
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(L'\0', buffer[i]) << i;
    EXPECT_EQ(L'#', buffer[16]);
}

TEST(ErrorText, WideFullWidthColonConvertsFromCodePage936)
{
    EXPECT_EQ(L"LIBUSB\uff1aIO Access Error. Please confirm have assigned access right.",
              wide(-1103, kEnglish));
}

TEST(ErrorText, SystemCodesComeFromTheSystem)
{
    char expected[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   ERROR_FILE_NOT_FOUND, MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), expected,
                   sizeof expected, nullptr);
    ASSERT_NE('\0', expected[0]);
    EXPECT_EQ(expected, ansi(ERROR_FILE_NOT_FOUND, kEnglish));
    // "The system cannot find the file specified." on Windows, "File not
    // found." under Wine.
    std::string text = ansi(ERROR_FILE_NOT_FOUND, kEnglish);
    for (char& c : text)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(std::string::npos, text.find("file")) << text;

    wchar_t wexpected[256] = {};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   ERROR_FILE_NOT_FOUND, MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), wexpected, 256,
                   nullptr);
    EXPECT_EQ(wexpected, wide(ERROR_FILE_NOT_FOUND, kEnglish));
}

TEST(ErrorText, SystemCodeWithoutMessageReportsTheSystemsError)
{
    char buffer[64];
    memset(buffer, '#', sizeof buffer);
    const int result = zelt_format_error_ansi(0x7FFFFF00, kEnglish, buffer, 0, 32);
    EXPECT_GT(result, 0);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ('\0', buffer[i]) << i;
    EXPECT_EQ('#', buffer[32]);
    wchar_t wbuffer[16];
    EXPECT_GT(zelt_format_error_wchar(0x7FFFFF00, kEnglish, wbuffer, 0, sizeof wbuffer), 0);
    EXPECT_EQ(L'\0', wbuffer[0]);
}

TEST(ErrorText, CopyAndLookupHelpers)
{
    char out[8];
    memset(out, '#', sizeof out);
    EXPECT_EQ(ZELT_IO_ERR_BUFFER, io_copy_error_text(out, 3, "abc"));
    EXPECT_EQ('#', out[0]);
    EXPECT_EQ(0, io_copy_error_text(out, 4, "abc"));
    EXPECT_STREQ("abc", out);

    char room[32] = {};
    int length = -1;
    EXPECT_EQ(0, io_error_text(-100, room, sizeof room, kEnglish, &length));
    EXPECT_EQ(17, length);
    char tiny[4] = {};
    length = -1;
    EXPECT_EQ(0, io_error_text(-100, tiny, sizeof tiny, kEnglish, &length));
    EXPECT_EQ(0, length);
    EXPECT_EQ('\0', tiny[0]);
}

}  // namespace
