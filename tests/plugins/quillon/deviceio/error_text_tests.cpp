// Message texts of result codes: table texts in English and Chinese,
// system texts, and the rules for the caller's room.
#include "plugins/quillon/deviceio/io_error_text.h"
#include "zelt_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctype.h>
#include <string.h>
#include <string>
#include <windows.h>

namespace {

// kEnglish is the Windows primary language ID. kChinese is the value the formatter treats as
// Chinese, as OnlyLanguage4SelectsChinese shows.
const int kEnglish = LANG_ENGLISH;  // 9
const int kChinese = 4;

// Formats into a buffer prefilled with '#', checks for success, and returns the text up to the
// first NUL. A missing terminator would drag '#' characters into the result and fail the
// comparison.
std::string ansi(int code, int language, int size = 256)
{
    std::string buffer(static_cast<size_t>(size), '#');
    EXPECT_EQ(0, zelt_format_error_ansi(code, language, &buffer[0], 0, size)) << code;
    return buffer.substr(0, strlen(buffer.c_str()));
}

// Passes sizeof buffer (600 bytes on Windows) because the wide formatter's size counts bytes, not
// characters.
std::wstring wide(int code, int language)
{
    wchar_t buffer[300];
    EXPECT_EQ(0, zelt_format_error_wchar(code, language, buffer, 0, sizeof buffer)) << code;
    return buffer;
}

// The table's Chinese texts are code page 936 bytes.
std::string gbk(const wchar_t* text)
{
    // Converts the expected wide text to code page 936 bytes so it can be compared with the narrow
    // formatter's output. The zeroed buffer yields an empty string if the conversion writes
    // nothing.
    char out[512] = {};
    WideCharToMultiByte(936, 0, text, -1, out, sizeof out, nullptr, nullptr);
    return out;
}

struct TextCase {
    int code;
    const char* english;
    const wchar_t* chinese;
};

// Codes without a row of their own (here -5, -353, -356 and -100000) all fall back to the same
// unknown-error texts in both languages.
const TextCase kTexts[] = {
    {0, "The operation completed successfully.", L"\u64cd\u4f5c\u6210\u529f\u5b8c\u6210\u3002"},
    {-1, "Parameter is error. Please check the parameter is corrected.",
     L"\u53c2\u6570\u9519\u8bef\u3002\u8bf7\u68c0\u67e5\u53c2\u6570\u662f\u5426\u6b63\u786e\uff01"},
    {-6,
     "The handle value specified is incorrect. Please confirm the handle value is initialed correctly "
     "and not been destroied.",
     L"\u6307\u5b9a\u53e5\u67c4\u53d1\u751f\u9519\u8bef\u3002\u8bf7\u786e\u8ba4\u53e5\u67c4\u503c"
     L"\u662f\u5426\u6b63\u786e\u548c\u53e5\u67c4\u662f\u5426\u88ab\u5173\u95ed\uff01"},
    {-100, "ZELT print error.", L"ZELT \u6253\u5370\u9519\u8bef\uff01"},
    {-301, "IO invalid setting.\nPlease confirm IO port configuration.",
     L"IO\u9519\u8bef\uff1a\u914d\u7f6e\u65e0\u6548\u3002\n\u8bf7\u786e\u8ba4\u7aef\u53e3\u7684\u914d\u7f6e\uff01"},
    {-332, "IO port read timeout.\nPlease read again.",
     L"IO\u9519\u8bef\uff1a\u8bfb\u53d6\u6570\u636e\u8d85\u65f6\u3002\n\u8bf7\u91cd\u65b0\u8bfb\u53d6\uff01"},
    {-372, "Usb Device not found.\nPlease confirm the target printer is connected and power on.",
     L"\u672a\u627e\u5230USB\u8bbe\u5907\u3002\n\u8bf7\u786e\u8ba4\u5df2\u8fde\u63a5\u6307\u5b9a\u7684"
     L"USB\u6253\u5370\u673a\u5e76\u6253\u5f00\u7535\u6e90\uff01"},
    {-5, "Printer Unknown Error!", L"\u672a\u77e5\u9519\u8bef!"},
    {-353, "Printer Unknown Error!", L"\u672a\u77e5\u9519\u8bef!"},
    {-356, "Printer Unknown Error!", L"\u672a\u77e5\u9519\u8bef!"},
    {-100000, "Printer Unknown Error!", L"\u672a\u77e5\u9519\u8bef!"},
};

TEST(ErrorText, EnglishAndChineseTableTexts)
{
    // Each case is checked three ways: narrow English, narrow Chinese as code page 936 bytes, and
    // wide Chinese.
    for (const TextCase& c : kTexts) {
        EXPECT_EQ(c.english, ansi(c.code, kEnglish)) << c.code;
        EXPECT_EQ(gbk(c.chinese), ansi(c.code, kChinese)) << c.code;
        EXPECT_EQ(c.chinese, wide(c.code, kChinese)) << c.code;
    }
}

struct EnglishText {
    int code;
    const char* text;
};

// The English text of every library code, byte for byte. The full-width
// colon of -1103 and -1104 is code page 936 (A3 BA), like the Chinese texts.
const EnglishText kEnglishTexts[] = {
    {0, "The operation completed successfully."},
    {-1, "Parameter is error. Please check the parameter is corrected."},
    {-2, "There is not enough buffer. Please enlarge the buffer size."},
    {-3, "Printer model type is error. Please use the printer with expected type."},
    {-4, "Does not support this printer. Please use the supported printer."},
    {-6,
     "The handle value specified is incorrect. Please confirm the handle value is initialed correctly and not been destroied."},
    {-7, "Program not implemented. Please confirmed with software supplier."},
    {-8, "Unable to identify the printer model. Please correct the printer model"},
    {-9, "There is not enough memory. Please add available memory."},
    {-10, "There is not the target printer. Please replace it with one target printer."},
    {-11, "Environment does not configure correct. Please confim the environment is correct."},
    {-12, "The configuration file format is incorrect or does not exist. Contact the supplier."},
    {-13, "The printer type does not match the SDK. Please contact the vendor."},
    {-21, "Loading image error. Please check the image file path or image format."},
    {-25, "Image size out of range. Please check image."},
    {-100, "ZELT print error."},
    {-101, "Drive data error. Please reinstall the correct driver."},
    {-102, "Drive printer state error.\nPlease check printer state."},
    {-300, "IO port error.\nPlease confirm the validity of a serial port and configuration."},
    {-301, "IO invalid setting.\nPlease confirm IO port configuration."},
    {-302, "IO name too long.\nPlease reset the port name."},
    {-304, "Operating system version is too low.\nPlease update version."},
    {-308, "IO invalid handle."},
    {-309, "IO port not open.\nPlease open the IO port."},
    {-310, "IO port already open.\nPlease close and try again to open."},
    {-311, "IO port open failed.\nPlease confirm the configuration is correct."},
    {-312, "Get IO port attributes error.\nPlease get back again."},
    {-313, "Set IO port attributes error.\nPlease reset."},
    {-321, "IO port write failed.\nPlease confirm IO port is open."},
    {-322, "IO port write timeout.\nPlease write again."},
    {-331, "IO port read failed.\nPlease confirm IO port is open."},
    {-332, "IO port read timeout.\nPlease read again."},
    {-341, "IO flush failed."},
    {-351, "IO serial invalid baudrate.\nPlease reset."},
    {-352,
     "Cannot connect the target network printer.\nPlease confirm the network printer is online and in the same network."},
    {-361, "IO serial invalid handshake.\nPlease reset."},
    {-371, "Invalid usb path.\nPlease reset."},
    {-372, "Usb Device not found.\nPlease confirm the target printer is connected and power on."},
    {-373, "Usb device busy.\nPlease wait."},
    {-401, "MSR track not ready.Please first enter into the MSR read mode."},
    {-411, "Smart card not ready. Please first enter into the Smart card read mode."},
    {-501, "Error set Encrypt head. Please retry."},
    {-511, "Error decrypt head data. Please retry."},
    {-1100, "The LIBUSB operation completed successfully."},
    {-1101, "LIBUSB: IO error. Please check IO settings."},
    {-1102, "LIBUSB error: Invalid param. Please check the parameters are corrected."},
    {-1103, "LIBUSB\xA3\xBA" "IO Access Error. Please confirm have assigned access right."},
    {-1104, "LIBUSB\xA3\xBA" "No IO Device. Please confirm the deviced has connected."},
    {-1105, "LIBUSB: No found IO device. Please attach the IO device."},
    {-1106, "LIBUSB: IO busy. Please execute lately."},
    {-1107,
     "LIBUSB: IO Timeout.Please check the device is operating normally and the timeout setting is correct."},
    {-1108, "LIBUSB: overflow error."},
    {-1109, "LIBUSB error: pipe error."},
    {-1110, "LIBUSB error:  Operate interrupted.Please try again."},
    {-1111, "LIBUSB error: No memory.Please check memory state."},
    {-1112, "LIBUSB error: Not supported. Please check current operation."},
    {-1199, "LIBUSB Unknow Error."},
};

TEST(ErrorText, EveryEnglishTextExactly)
{
    // The count guards the table itself, since a dropped row would otherwise pass unnoticed.
    ASSERT_EQ(57u, sizeof kEnglishTexts / sizeof kEnglishTexts[0]);
    for (const EnglishText& row : kEnglishTexts)
        EXPECT_EQ(row.text, ansi(row.code, kEnglish)) << row.code;
}

// Every library code has its own English and Chinese text, with the same
// line breaks; codes that are not in the table share the default.
TEST(ErrorText, EveryTableRowHasBothLanguages)
{
    // -5 has no row, so its texts are the fallback that every listed code must differ from.
    const std::string unknown_en = ansi(-5, kEnglish);
    const std::string unknown_zh = ansi(-5, kChinese);
    for (const EnglishText& row : kEnglishTexts) {
        const int code = row.code;
        const std::string en = ansi(code, kEnglish);
        const std::string zh = ansi(code, kChinese);
        EXPECT_NE(unknown_en, en) << code;
        EXPECT_NE(unknown_zh, zh) << code;
        // English and Chinese texts must differ even where the Chinese keeps Latin words, and must
        // have the same number of line breaks.
        EXPECT_NE(en, zh) << code;
        EXPECT_EQ(std::count(en.begin(), en.end(), '\n'), std::count(zh.begin(), zh.end(), '\n')) << code;
        // Chinese texts are well-formed code page 936.
        wchar_t converted[300] = {};
        // With MB_ERR_INVALID_CHARS the conversion returns 0 on any invalid sequence, so a
        // positive count means the bytes decode.
        EXPECT_GT(MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, zh.c_str(), -1, converted, 300), 0) << code;
    }
}

TEST(ErrorText, OnlyLanguage4SelectsChinese)
{
    const std::string english = "IO port read timeout.\nPlease read again.";
    // Neither a full language ID such as 0x0804 nor another primary ID such as 7 selects Chinese;
    // both read as English.
    EXPECT_EQ(english, ansi(-332, 0x0804));
    EXPECT_EQ(english, ansi(-332, 7));
    EXPECT_NE(english, ansi(-332, kChinese));
}

TEST(ErrorText, LanguageZeroIsTheUsersLanguage)
{
    // Language 0 resolves through the user's default language ID: Chinese if its primary ID is 4,
    // English otherwise. zelt_io_format_error, which takes no language, must give the same text.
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
    // The call still returns 0 but writes no text. The room is cleared to zeros and the byte just
    // past it stays '#'.
    for (int i = 0; i < length; ++i)
        ASSERT_EQ('\0', buffer[i]) << i;
    EXPECT_EQ('#', buffer[length]);
    // One more byte fits both the text and its terminator, and nothing beyond the room is written.
    EXPECT_EQ(0, zelt_format_error_ansi(-332, kEnglish, buffer, 0, length + 1));
    EXPECT_STREQ(text, buffer);
    EXPECT_EQ('#', buffer[length + 1]);
}

TEST(ErrorText, NarrowOffsetAndSizeBoundTheRoom)
{
    char buffer[128];
    memset(buffer, '#', sizeof buffer);
    // Offset 10 and size 100 make the room bytes 10 to 99. Size marks where the room ends in the
    // buffer, not how long the room is.
    EXPECT_EQ(0, zelt_format_error_ansi(-100, kEnglish, buffer, 10, 100));
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ('#', buffer[i]) << i;
    EXPECT_STREQ("ZELT print error.", buffer + 10);
    // The text is 17 characters plus a terminator, ending at byte 27. Zeros from 28 to 99 show the
    // whole room is cleared, not just overwritten.
    for (int i = 10 + 18; i < 100; ++i)
        ASSERT_EQ('\0', buffer[i]) << "the room is zeroed: " << i;
    for (int i = 100; i < 128; ++i)
        ASSERT_EQ('#', buffer[i]) << "nothing past size: " << i;
}

TEST(ErrorText, RefusesBadBufferArguments)
{
    char buffer[8] = "#######";
    // A null buffer, a negative offset and an offset past size are each parameter errors, and none
    // of them writes into the buffer.
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_format_error_ansi(-1, kEnglish, nullptr, 0, 8));
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_format_error_ansi(-1, kEnglish, buffer, -1, 8));
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_format_error_ansi(-1, kEnglish, buffer, 9, 8));
    EXPECT_STREQ("#######", buffer);
    wchar_t wbuffer[4] = {L'#', L'#', L'#', 0};
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_format_error_wchar(-1, kEnglish, nullptr, 0, 8));
    // In the wide call, an offset of 4 bytes beyond a size of 2 is refused the same way.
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
    // The 4-byte offset skips two wide characters, so the text starts at buffer[2] and its
    // terminator sits at buffer[19]. buffer[20] lies past the 18-character room.
    EXPECT_EQ(L'#', buffer[0]);
    EXPECT_EQ(L'#', buffer[1]);
    EXPECT_STREQ(text, buffer + 2);
    EXPECT_EQ(L'#', buffer[20]);

    // Exactly the text's length: filled, without a terminator.
    wmemset(buffer, L'#', 40);
    // 34 bytes is exactly 17 characters. The wide formatter fills them and succeeds without a
    // terminator, whereas the narrow formatter leaves a room of exactly the text's length zeroed.
    EXPECT_EQ(0, zelt_format_error_wchar(-100, kEnglish, buffer, 0, 34));
    EXPECT_EQ(0, wmemcmp(text, buffer, 17));
    EXPECT_EQ(L'#', buffer[17]);

    // One character short: -2 and the room stays zeroed.
    wmemset(buffer, L'#', 40);
    // 33 bytes rounds down to 16 characters, so only buffer[0] to buffer[15] are cleared and
    // buffer[16] keeps its '#'.
    EXPECT_EQ(ZELT_IO_ERR_BUFFER, zelt_format_error_wchar(-100, kEnglish, buffer, 0, 33));
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(L'\0', buffer[i]) << i;
    EXPECT_EQ(L'#', buffer[16]);
}

TEST(ErrorText, WideFullWidthColonConvertsFromCodePage936)
{
    // The wide formatter converts the narrow text from code page 936 even for English, so the
    // colon bytes of -1103 and -1104 become U+FF1A.
    EXPECT_EQ(L"LIBUSB\uff1aIO Access Error. Please confirm have assigned access right.",
              wide(-1103, kEnglish));
    EXPECT_EQ(L"LIBUSB\uff1aNo IO Device. Please confirm the deviced has connected.",
              wide(-1104, kEnglish));
}

TEST(ErrorText, SystemCodesComeFromTheSystem)
{
    char expected[256] = {};
    // The expected text comes from the system itself in English, so the check holds on whatever
    // system runs it rather than against a fixed string.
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
    // Wide system texts match FormatMessageW with the same language.
    EXPECT_EQ(wexpected, wide(ERROR_FILE_NOT_FOUND, kEnglish));
}

TEST(ErrorText, SystemCodeWithoutMessageReportsTheSystemsError)
{
    char buffer[64];
    memset(buffer, '#', sizeof buffer);
    // For this code the formatter returns a positive value instead of 0, and the test checks only
    // the sign. The 32-byte room is left all zeros and nothing past it is written.
    const int result = zelt_format_error_ansi(0x7FFFFF00, kEnglish, buffer, 0, 32);
    EXPECT_GT(result, 0);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ('\0', buffer[i]) << i;
    EXPECT_EQ('#', buffer[32]);
    wchar_t wbuffer[16];
    // The wide form likewise returns a positive value and leaves a terminator in the first
    // character.
    EXPECT_GT(zelt_format_error_wchar(0x7FFFFF00, kEnglish, wbuffer, 0, sizeof wbuffer), 0);
    EXPECT_EQ(L'\0', wbuffer[0]);
}

TEST(ErrorText, CopyAndLookupHelpers)
{
    char out[8];
    memset(out, '#', sizeof out);
    // io_copy_error_text needs room for the terminator. Three bytes cannot hold "abc" plus NUL, so
    // the call fails and leaves the destination untouched.
    EXPECT_EQ(ZELT_IO_ERR_BUFFER, io_copy_error_text(out, 3, "abc"));
    EXPECT_EQ('#', out[0]);
    EXPECT_EQ(0, io_copy_error_text(out, 4, "abc"));
    EXPECT_STREQ("abc", out);

    char room[32] = {};
    int length = -1;
    // io_error_text reports the copied length, 17 for the English text of -100. With a 4-byte room
    // it still returns 0, but with length 0 and an empty string.
    EXPECT_EQ(0, io_error_text(-100, room, sizeof room, kEnglish, &length));
    EXPECT_EQ(17, length);
    char tiny[4] = {};
    length = -1;
    EXPECT_EQ(0, io_error_text(-100, tiny, sizeof tiny, kEnglish, &length));
    EXPECT_EQ(0, length);
    EXPECT_EQ('\0', tiny[0]);
}

}  // namespace
