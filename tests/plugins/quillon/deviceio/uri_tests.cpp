// Port URIs: parsing, canonical text and option helpers.
#include "zelt_io.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

// One expected name/value pair, in the order the parser stores options.
struct Option {
    std::string name;
    std::string value;
};

struct ParseCase {
    const char* text;
    // 0 means the text parses; -1 means it is refused, in which case bus, device and options are
    // not checked.
    int result;
    const char* bus;
    const char* device;
    std::vector<Option> options;
};

// The rules these cases pin down are: options follow '?' and are joined by '+'; each option splits
// at its first '=', so "a=b=c" gives value "b=c"; an entry without '=' is dropped; eight options
// fit, and a ninth with '=' fails while a ninth without one is dropped; a trailing "port=", '?' or
// '+' fails; the scheme is case-sensitive; the device may contain '/' and may be empty only when
// options follow.
const ParseCase kParseCases[] = {
    {"zelt:/dev/bus/USB/ABC", 0, "USB", "ABC", {}},
    {"zelt:/dev/bus/USB/?location=Port_#0001.Hub_#0003", 0, "USB", "", {{"location", "Port_#0001.Hub_#0003"}}},
    {"zelt:/dev/bus/USB/a/b/c?x=1", 0, "USB", "a/b/c", {{"x", "1"}}},
    {"zelt:/dev/bus/COM/COM3?baudrate=9600+parity=n", 0, "COM", "COM3",
     {{"baudrate", "9600"}, {"parity", "n"}}},
    {"zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5+port=+x=1", 0, "NET", "DEVICE",
     {{"ip", "10.0.0.5"}, {"port", ""}, {"x", "1"}}},
    {"zelt:/dev/bus/NET/DEVICE?a=1+b", 0, "NET", "DEVICE", {{"a", "1"}}},
    {"zelt:/dev/bus/NET/DEVICE?a=b=c", 0, "NET", "DEVICE", {{"a", "b=c"}}},
    {"zelt:/dev/bus/NET/DEVICE?junk", 0, "NET", "DEVICE", {}},
    {"zelt:/dev/bus//DEVICE", 0, "", "DEVICE", {}},
    {"zelt:/dev/bus/B/D?1=a+2=b+3=c+4=d+5=e+6=f+7=g+8=h", 0, "B", "D",
     {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}, {"5", "e"}, {"6", "f"}, {"7", "g"}, {"8", "h"}}},
    {"zelt:/dev/bus/B/D?1=a+2=b+3=c+4=d+5=e+6=f+7=g+8=h+tail", 0, "B", "D",
     {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}, {"5", "e"}, {"6", "f"}, {"7", "g"}, {"8", "h"}}},
    {"zelt:/dev/bus/B/D?1=a+2=b+3=c+4=d+5=e+6=f+7=g+8=h+9=i", -1, nullptr, nullptr, {}},
    {"zelt:/dev/bus/USB/", -1, nullptr, nullptr, {}},
    {"zelt:/dev/bus/USB", -1, nullptr, nullptr, {}},
    {"Zelt:/dev/bus/USB/ABC", -1, nullptr, nullptr, {}},
    {"zelt:/dev/bus", -1, nullptr, nullptr, {}},
    {"", -1, nullptr, nullptr, {}},
    {"COM3,9600", -1, nullptr, nullptr, {}},
    {"zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5+port=", -1, nullptr, nullptr, {}},
    {"zelt:/dev/bus/NET/DEVICE?", -1, nullptr, nullptr, {}},
    {"zelt:/dev/bus/NET/DEVICE?ip=1+", -1, nullptr, nullptr, {}},
};

TEST(UriParse, TableOfCases)
{
    for (const ParseCase& c : kParseCases) {
        zelt_io_uri uri;
        // Filling the record with a non-zero pattern means the null checks for unused slots pass
        // only if the parser itself clears them.
        memset(&uri, 0x5A, sizeof uri);
        // ASSERT ends the whole table at the first wrong result, since the fields of a wrongly
        // parsed case are meaningless.
        ASSERT_EQ(c.result, zelt_io_uri_from_str(&uri, c.text)) << c.text;
        if (c.result != 0)
            continue;
        EXPECT_STREQ(c.bus, uri.bus) << c.text;
        EXPECT_STREQ(c.device, uri.device) << c.text;
        ASSERT_EQ(static_cast<int>(c.options.size()), uri.count) << c.text;
        for (size_t i = 0; i < c.options.size(); ++i) {
            EXPECT_EQ(c.options[i].name, uri.options[i].name) << c.text;
            EXPECT_EQ(c.options[i].value, uri.options[i].value) << c.text;
        }
        // Slots past the parsed count, up to the eighth, must hold null name and value pointers.
        for (size_t i = c.options.size(); i < 8; ++i) {
            EXPECT_EQ(nullptr, uri.options[i].name) << "unused option slots are cleared";
            EXPECT_EQ(nullptr, uri.options[i].value);
        }
    }
}

TEST(UriParse, LengthLimitIs255Characters)
{
    const std::string prefix = "zelt:/dev/bus/BUF/";
    zelt_io_uri uri;
    // The 18-character prefix plus 237 'd' characters makes exactly 255, the longest accepted
    // text, and all 237 land in device.
    const std::string longest = prefix + std::string(255 - prefix.size(), 'd');
    EXPECT_EQ(0, zelt_io_uri_from_str(&uri, longest.c_str()));
    EXPECT_EQ(std::string(255 - prefix.size(), 'd'), uri.device);
    // At 256 characters the text is refused with ZELT_IO_ERR_INVALID_SETTING.
    const std::string too_long = longest + "d";
    EXPECT_EQ(ZELT_IO_ERR_INVALID_SETTING, zelt_io_uri_from_str(&uri, too_long.c_str()));
}

TEST(UriParse, FailureClearsTheRecordFirst)
{
    zelt_io_uri uri;
    ASSERT_EQ(0, zelt_io_uri_from_str(&uri, "zelt:/dev/bus/A/B?x=1"));
    // After an earlier successful parse, a refused 300-character text must leave count, bus and
    // text reset rather than keeping the old values.
    ASSERT_NE(0, zelt_io_uri_from_str(&uri, std::string(300, 'x').c_str()));
    EXPECT_EQ(0, uri.count);
    EXPECT_EQ(nullptr, uri.bus);
    EXPECT_EQ('\0', uri.text[0]);
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_uri_from_str(&uri, nullptr));
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_uri_from_str(nullptr, "zelt:/dev/bus/A/B"));
}

TEST(UriClear, ZeroesTheWholeRecord)
{
    zelt_io_uri uri;
    memset(&uri, 0x77, sizeof uri);
    zelt_io_uri_clear(&uri);
    // Checking byte by byte also covers padding and every option slot, not just the named fields.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&uri);
    for (size_t i = 0; i < sizeof uri; ++i)
        ASSERT_EQ(0, bytes[i]) << "byte " << i;
    // A null record must be accepted without a crash.
    zelt_io_uri_clear(nullptr);
}

struct CanonicalCase {
    const char* text;
    const char* canonical;
};

// Canonical text drops options that have no '=' and keeps empty values as "name=".
const CanonicalCase kCanonicalCases[] = {
    {"zelt:/dev/bus/USB/ABC", "zelt:/dev/bus/USB/ABC"},
    {"zelt:/dev/bus/USB/?location=L1", "zelt:/dev/bus/USB/?location=L1"},
    {"zelt:/dev/bus/NET/DEVICE?ip=1.2.3.4+port=+x=1", "zelt:/dev/bus/NET/DEVICE?ip=1.2.3.4+port=+x=1"},
    {"zelt:/dev/bus/NET/DEVICE?a=1+b", "zelt:/dev/bus/NET/DEVICE?a=1"},
    {"zelt:/dev/bus/NET/DEVICE?junk", "zelt:/dev/bus/NET/DEVICE"},
};

TEST(UriToStr, WritesCanonicalText)
{
    for (const CanonicalCase& c : kCanonicalCases) {
        zelt_io_uri uri;
        ASSERT_EQ(0, zelt_io_uri_from_str(&uri, c.text)) << c.text;
        char buffer[256];
        ASSERT_EQ(0, zelt_io_uri_to_str(&uri, buffer, sizeof buffer)) << c.text;
        EXPECT_STREQ(c.canonical, buffer);
    }
}

// With only bus set and device null, the device is written as "DEVICE".
TEST(UriToStr, MissingDeviceIsWrittenDEVICE)
{
    zelt_io_uri uri;
    zelt_io_uri_clear(&uri);
    char bus[] = "USB";
    uri.bus = bus;
    char buffer[64];
    ASSERT_EQ(0, zelt_io_uri_to_str(&uri, buffer, sizeof buffer));
    EXPECT_STREQ("zelt:/dev/bus/USB/DEVICE", buffer);
}

// A cleared record has no bus: there is no URI to write.
TEST(UriToStr, RefusesARecordWithoutBus)
{
    zelt_io_uri uri;
    zelt_io_uri_clear(&uri);
    // The buffer keeps its prior contents on refusal, so callers can see that nothing was written.
    char buffer[64] = "untouched";
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_uri_to_str(&uri, buffer, sizeof buffer));
    EXPECT_STREQ("untouched", buffer);
}

TEST(UriToStr, RefusesTooSmallBufferWithoutWritingPastIt)
{
    zelt_io_uri uri;
    // 18 prefix characters, plus "ABC" (3), plus "?x=1" (4), make 25.
    const char text[] = "zelt:/dev/bus/USB/ABC?x=1";  // 25 characters
    ASSERT_EQ(0, zelt_io_uri_from_str(&uri, text));
    char buffer[40];
    memset(buffer, '#', sizeof buffer);
    // The refusal must not write even a partial prefix: all 40 bytes stay '#'.
    EXPECT_EQ(ZELT_IO_ERR_BUFFER, zelt_io_uri_to_str(&uri, buffer, 25));  // no room for the terminator
    for (char c : buffer)
        ASSERT_EQ('#', c);
    // 26 bytes is exactly enough. buffer[26] staying '#' shows nothing is written past the
    // terminator.
    EXPECT_EQ(0, zelt_io_uri_to_str(&uri, buffer, 26));
    EXPECT_STREQ(text, buffer);
    EXPECT_EQ('#', buffer[26]);
}

TEST(UriGetStr, SkipsNullValuesAndWritesDEVICEForNullDevice)
{
    const char* names[] = {"a", "b", "c"};
    const char* values[] = {nullptr, "2", "3"};
    char buffer[64];
    // Pairs with a null value are left out (here "a"), and a null device becomes "DEVICE".
    ASSERT_EQ(0, zelt_io_uri_get_str(buffer, sizeof buffer, "USB", nullptr, names, values, 3));
    EXPECT_STREQ("zelt:/dev/bus/USB/DEVICE?b=2+c=3", buffer);
    ASSERT_EQ(0, zelt_io_uri_get_str(buffer, sizeof buffer, "LPT", "LPT1", names, values, 0));
    EXPECT_STREQ("zelt:/dev/bus/LPT/LPT1", buffer);
    // "zelt:/dev/bus/LPT/LPT1" needs 23 bytes with its terminator, so 10 is refused.
    EXPECT_EQ(ZELT_IO_ERR_BUFFER, zelt_io_uri_get_str(buffer, 10, "LPT", "LPT1", names, values, 0));
}

// Parts that cannot make a URI are refused with nothing written, rather
// than giving text such as "zelt:/dev/bus//DEVICE" or "...?=1.2.3.4".
TEST(UriGetStr, RefusesIncompleteParts)
{
    const char* names[] = {"ip", "port"};
    const char* values[] = {"1.2.3.4", "9100"};
    const char* unnamed[] = {"ip", nullptr};
    const char* no_value[] = {"1.2.3.4", nullptr};
    struct Case {
        const char* what;
        const char* bus;
        const char* const* names;
        const char* const* values;
        int count;
        int result;
        const char* text;
    };
    // A null name is refused only when its value is present; when both are null the pair is
    // skipped. Null arrays are allowed when count is 0.
    const Case cases[] = {
        {"null bus", nullptr, names, values, 2, ZELT_IO_ERR_PARAM, "untouched"},
        {"null bus, no options", nullptr, nullptr, nullptr, 0, ZELT_IO_ERR_PARAM, "untouched"},
        {"null names", "NET", nullptr, values, 2, ZELT_IO_ERR_PARAM, "untouched"},
        {"null values", "NET", names, nullptr, 2, ZELT_IO_ERR_PARAM, "untouched"},
        {"null name beside a value", "NET", unnamed, values, 2, ZELT_IO_ERR_PARAM, "untouched"},
        {"negative count", "NET", names, values, -1, ZELT_IO_ERR_PARAM, "untouched"},
        {"null name beside a null value", "NET", unnamed, no_value, 2, 0,
         "zelt:/dev/bus/NET/DEVICE?ip=1.2.3.4"},
        {"null arrays without options", "NET", nullptr, nullptr, 0, 0, "zelt:/dev/bus/NET/DEVICE"},
    };
    for (const Case& c : cases) {
        // Re-seeded for each case so that "untouched" can only survive if the call wrote nothing.
        char buffer[64] = "untouched";
        EXPECT_EQ(c.result, zelt_io_uri_get_str(buffer, sizeof buffer, c.bus, nullptr, c.names,
                                                c.values, c.count))
            << c.what;
        EXPECT_STREQ(c.text, buffer) << c.what;
    }
}

TEST(UriGetOption, FindsTheFirstExactName)
{
    zelt_io_uri uri;
    // Lookup matches the whole name with case, returns the first occurrence ("sn" gives "1", not
    // "3"), does no prefix matching ("s" finds nothing), and returns an empty value as "" rather
    // than null.
    ASSERT_EQ(0, zelt_io_uri_from_str(&uri, "zelt:/dev/bus/USB/X?sn=1+SN=2+sn=3+empty=+z=9"));
    EXPECT_STREQ("1", zelt_io_uri_get_option(&uri, "sn"));
    EXPECT_STREQ("2", zelt_io_uri_get_option(&uri, "SN"));
    EXPECT_STREQ("", zelt_io_uri_get_option(&uri, "empty"));
    EXPECT_EQ(nullptr, zelt_io_uri_get_option(&uri, "s"));
    EXPECT_EQ(nullptr, zelt_io_uri_get_option(&uri, "missing"));
    EXPECT_EQ(nullptr, zelt_io_uri_get_option(nullptr, "sn"));
    EXPECT_EQ(nullptr, zelt_io_uri_get_option(&uri, nullptr));
}

TEST(UriAddValue, StartsOrContinuesTheOptionList)
{
    char text[64] = "zelt:/dev/bus/USB/X";
    // The first addition appends '?' and later ones '+'. Repeating a name is not checked, so
    // "sn=1" appears twice.
    ASSERT_EQ(0, zelt_io_uri_add_value_str(text, sizeof text, "sn", "1"));
    EXPECT_STREQ("zelt:/dev/bus/USB/X?sn=1", text);
    ASSERT_EQ(0, zelt_io_uri_add_value_str(text, sizeof text, "sn", "1"));
    EXPECT_STREQ("zelt:/dev/bus/USB/X?sn=1+sn=1", text);
    ASSERT_EQ(0, zelt_io_uri_add_value_int(text, sizeof text, "n", -42));
    EXPECT_STREQ("zelt:/dev/bus/USB/X?sn=1+sn=1+n=-42", text);
}

TEST(UriAddValue, LeavesTextUnchangedWhenTheAdditionDoesNotFit)
{
    char text[32];
    memset(text, '#', sizeof text);
    strcpy(text, "zelt:/dev/bus/USB/X");  // 19 characters
    // "?sn=12" and the terminator need 7 more: 26 bytes.
    EXPECT_EQ(ZELT_IO_ERR_BUFFER, zelt_io_uri_add_value_str(text, 25, "sn", "12"));
    EXPECT_STREQ("zelt:/dev/bus/USB/X", text);
    // text[20] is the byte after the original terminator at text[19]; it stays '#' because the
    // refused addition wrote nothing.
    EXPECT_EQ('#', text[20]);
    // The integer form is held to the same size limit as the string form.
    EXPECT_EQ(ZELT_IO_ERR_BUFFER, zelt_io_uri_add_value_int(text, 25, "sn", 12));
    EXPECT_EQ('#', text[20]);
    ASSERT_EQ(0, zelt_io_uri_add_value_int(text, 26, "sn", 12));
    EXPECT_STREQ("zelt:/dev/bus/USB/X?sn=12", text);
    // text[26] is one past the new terminator at text[25], so the write stopped exactly at the
    // 26-byte limit.
    EXPECT_EQ('#', text[26]);
}

TEST(UriAddValue, RefusesMissingArgumentsAndUnterminatedText)
{
    // No terminator within the 8 given bytes, so the text's length cannot be found and the call is
    // refused.
    char text[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_uri_add_value_str(text, sizeof text, "a", "b"));
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_uri_add_value_str(nullptr, 8, "a", "b"));
    char ok[16] = "x";
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_uri_add_value_str(ok, sizeof ok, nullptr, "b"));
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_uri_add_value_str(ok, sizeof ok, "a", nullptr));
    EXPECT_STREQ("x", ok);
}

}  // namespace
