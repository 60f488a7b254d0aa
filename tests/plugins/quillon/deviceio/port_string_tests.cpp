// Legacy port strings and the field splitter they use.
#include "plugins/quillon/deviceio/io_port_string.h"
#include "plugins/quillon/deviceio/io_split.h"
#include "zelt_io.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

// A legacy text, the result io_port_string_to_uri must give, and on success the exact URI; uri is
// nullptr for refused texts.
struct LegacyCase {
    const char* text;
    int result;
    const char* uri;
};

const LegacyCase kLegacyCases[] = {
    {"COM3,9600", 0, "zelt:/dev/bus/COM/COM3?baudrate=9600+parity=n+bytesize=8+stopbits=1+flowcontrol=n"},
    {"COM3,9600,e,7,2,x", 0, "zelt:/dev/bus/COM/COM3?baudrate=9600+parity=e+bytesize=7+stopbits=2+flowcontrol=x"},
    {"COM3,baudrate_115200", 0,
     "zelt:/dev/bus/COM/COM3?baudrate=115200+parity=n+bytesize=8+stopbits=1+flowcontrol=n"},
    {"COM3,CBR_BAUDRATE_57600", 0,
     "zelt:/dev/bus/COM/COM3?baudrate=57600+parity=n+bytesize=8+stopbits=1+flowcontrol=n"},
    {"COM3,9600,,,1.5", 0, "zelt:/dev/bus/COM/COM3?baudrate=9600+parity=n+bytesize=8+stopbits=1.5+flowcontrol=n"},
    {"com10,19200", 0, "zelt:/dev/bus/COM/com10?baudrate=19200+parity=n+bytesize=8+stopbits=1+flowcontrol=n"},
    {"BSP1,4800", 0, "zelt:/dev/bus/BSP/BSP1?baudrate=4800+parity=n+bytesize=8+stopbits=1+flowcontrol=n"},
    {",COM3,9600", 0, "zelt:/dev/bus/COM/COM3?baudrate=9600+parity=n+bytesize=8+stopbits=1+flowcontrol=n"},
    {" NET , 10.0.0.5 ", 0, "zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5+port=9100"},
    {"NET,10.0.0.5,", 0, "zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5+port=9100"},
    {"NET,10.0.0.5,9101", 0, "zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5+port=9101"},
    {"NET,10.0.0.5,,", 0, "zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5+port="},
    {"net1,10.0.0.5", 0, "zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5+port=9100"},
    {"BT,1A2B3C4D5E6F", 0, "zelt:/dev/bus/BT/DEVICE?address=1A2B3C4D5E6F+pin=8602"},
    {"bt,1A2B3C4D5E6F,1234", 0, "zelt:/dev/bus/BT/DEVICE?address=1A2B3C4D5E6F+pin=1234"},
    {"USB,a1b2c3", 0, "zelt:/dev/bus/USB/A1B2C3"},
    {"USB", 0, "zelt:/dev/bus/USB/DEVICE"},
    {"USB,PORT_#0001.HUB_#0003,VID:0x3E91,PID:0x6001", 0,
     "zelt:/dev/bus/USB/DEVICE?location=PORT_#0001.HUB_#0003+vid=3E91+pid=6001"},
    {"USB,pid:0x6001,usb001,vid:0x3e91,Port_#0002", 0,
     "zelt:/dev/bus/USB/DEVICE?location=PORT_#0002+portnum=USB001+vid=3E91+pid=6001"},
    {"USB,USB001,USB002", 0, "zelt:/dev/bus/USB/DEVICE?portnum=USB002"},
    {"USB,USB001,sn42", 0, "zelt:/dev/bus/USB/USB001?portnum=USB001"},  // another field names field 2
    {"USB,VID", 0, "zelt:/dev/bus/USB/DEVICE?vid="},  // too short for an id: empty, not past the field
    {"LPT1", 0, "zelt:/dev/bus/LPT/LPT1"},
    {"lpt2,ignored", 0, "zelt:/dev/bus/LPT/lpt2"},
    {"FILE,out.prn", 0, "zelt:/dev/bus/FILE/DEVICE?filename=out.prn"},
    {"filename,out.prn", 0, "zelt:/dev/bus/FILE/DEVICE?filename=out.prn"},
    {"BUF", 0, "zelt:/dev/bus/BUF/DEVICE"},
    {"buffer,1,2", 0, "zelt:/dev/bus/BUF/DEVICE"},
    {"COM3", ZELT_IO_ERR_INVALID_SETTING, nullptr},
    {"NET", ZELT_IO_ERR_INVALID_SETTING, nullptr},
    {"BT", ZELT_IO_ERR_INVALID_SETTING, nullptr},
    {"FILE", ZELT_IO_ERR_INVALID_SETTING, nullptr},
    {"", ZELT_IO_ERR_INVALID_SETTING, nullptr},
    {",", ZELT_IO_ERR_INVALID_SETTING, nullptr},
    {"XYZ,1", ZELT_IO_ERR_NOT_SUPPORTED, nullptr},
    {"Bluetooth,1A2B3C4D5E6F", ZELT_IO_ERR_NOT_SUPPORTED, nullptr},
    {"BTX,1", ZELT_IO_ERR_NOT_SUPPORTED, nullptr},
    {"F,1", ZELT_IO_ERR_NOT_SUPPORTED, nullptr},
};

// out is filled with '#' so a missing terminator would show in STREQ. Each text is copied into a
// writable vector because the converter takes char*.
TEST(LegacyPortString, TableOfConversions)
{
    for (const LegacyCase& c : kLegacyCases) {
        std::vector<char> text(c.text, c.text + strlen(c.text) + 1);
        char out[256];
        memset(out, '#', sizeof out);
        ASSERT_EQ(c.result, io_port_string_to_uri(out, sizeof out, text.data())) << c.text;
        if (c.result == 0) {
            EXPECT_STREQ(c.uri, out) << c.text;
        }
    }
}

TEST(LegacyPortString, FieldsBeyondTheTenthAreIgnored)
{
    char text[] = "USB,X1,a,b,c,d,e,f,g,USB009,USB010";
    char out[256];
    ASSERT_EQ(0, io_port_string_to_uri(out, sizeof out, text));
    // The 11th field (USB010) is not read; the 10th is.
    EXPECT_STREQ("zelt:/dev/bus/USB/X1?portnum=USB009", out);
}

// 46 characters need 47 bytes with the terminator. Size 46 is refused before out is written, and
// size 47 fits with out[47] still '#', so nothing lands past the terminator. A fresh copy of the
// text is passed because the converter takes writable text.
TEST(LegacyPortString, OutputTooSmallGivesMinus2)
{
    char text[] = "NET,10.0.0.5";
    char out[64];
    memset(out, '#', sizeof out);
    // "zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5+port=9100" is 46 characters.
    EXPECT_EQ(ZELT_IO_ERR_BUFFER, io_port_string_to_uri(out, 46, text));
    EXPECT_EQ('#', out[0]);
    char again[] = "NET,10.0.0.5";
    EXPECT_EQ(0, io_port_string_to_uri(out, 47, again));
    EXPECT_EQ('#', out[47]);
}

TEST(LegacyPortString, NullTextIsInvalid)
{
    char out[64];
    EXPECT_EQ(ZELT_IO_ERR_INVALID_SETTING, io_port_string_to_uri(out, sizeof out, nullptr));
}

// Flag 1 trims leading spaces and flag 2 trailing ones, 3 both. consumed counts characters read;
// the result is -2 when text remains after max fields and -1 when max is 0.
struct SplitCase {
    const char* text;
    int flags;
    int max;
    int result;
    std::vector<std::string> fields;
    int consumed;
};

// For "a,b,c" with max 2 the split stops after "b," with 4 consumed and returns -2. In the max-0
// row consumed is expected to stay at the test's -7, so it is not written on that refusal, while
// count becomes 0.
const SplitCase kSplitCases[] = {
    {"a,b,c", 0, 10, 0, {"a", "b", "c"}, 5},
    {" a , b ,c ", 0, 10, 0, {" a ", " b ", "c "}, 10},
    {" a , b ,c ", 1, 10, 0, {"a ", "b ", "c "}, 10},
    {" a , b ,c ", 2, 10, 0, {" a", " b", "c"}, 10},
    {" a , b ,c ", 3, 10, 0, {"a", "b", "c"}, 10},
    {",a", 0, 10, 0, {"a"}, 2},          // one leading delimiter is skipped
    {",,a", 0, 10, 0, {"", "a"}, 3},     // only one
    {"a,", 0, 10, 0, {"a"}, 2},          // no empty last field
    {"a,,", 0, 10, 0, {"a", ""}, 3},
    {"a,,b", 0, 10, 0, {"a", "", "b"}, 4},
    {"", 0, 10, 0, {}, 0},
    {",", 0, 10, 0, {}, 1},
    {"a,b,c", 0, 2, -2, {"a", "b"}, 4},  // text remains after max fields
    {"a,b,", 0, 2, 0, {"a", "b"}, 4},    // nothing remains
    {"a,b", 0, 0, -1, {}, -7},
};

// count and consumed start at -1 and -7 so rows can tell whether the splitter wrote them. The text
// is copied because the fields are returned as char* into it.
TEST(Split, TableOfCases)
{
    for (const SplitCase& c : kSplitCases) {
        std::vector<char> text(c.text, c.text + strlen(c.text) + 1);
        char* fields[10] = {};
        int count = -1;
        int consumed = -7;
        ASSERT_EQ(c.result, io_split(text.data(), ',', c.flags, fields, c.max, &count, &consumed))
            << "'" << c.text << "' flags " << c.flags;
        ASSERT_EQ(static_cast<int>(c.fields.size()), count) << c.text;
        for (size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(c.fields[i], fields[i]) << "'" << c.text << "' field " << i;
        EXPECT_EQ(c.consumed, consumed) << c.text;
    }
}

// With flag 3 each call trims both sides of the next token and moves the cursor past its
// delimiter. After the final ';' the cursor rests on the terminator, and a further call returns an
// empty token and leaves it there.
TEST(Split, NextTokenStepsThroughTheText)
{
    char text[] = "ab; cd ;";
    char* cursor = text;
    EXPECT_STREQ("ab", io_next_token(&cursor, ';', 3));
    EXPECT_STREQ("cd", io_next_token(&cursor, ';', 3));
    EXPECT_EQ(text + strlen("ab; cd ;"), cursor);
    EXPECT_STREQ("", io_next_token(&cursor, ';', 3));
    EXPECT_EQ('\0', *cursor);
}

}  // namespace
