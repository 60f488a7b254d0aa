// URIs and legacy port strings through the exports.
#include "brevlin_dll.h"

#include <string.h>
#include <string>

namespace {

// The canonical text and the count are checked only when result is 0.
struct ParseCase {
    const char* text;
    int result;
    const char* canonical;  // the formatter's text after a successful parse
    int count;
};

// A dropped option without '=' ("+b") leaves count 1. An empty value is kept in the middle
// ("port=+x=1") but refused at the end. Eight options parse and a ninth is refused. The scheme is
// case-sensitive. An empty device parses when options follow but is refused on its own. A trailing
// '?' or '+' is refused.
const ParseCase kCases[] = {
    {"zelt:/dev/bus/USB/ABC", 0, "zelt:/dev/bus/USB/ABC", 0},
    {"zelt:/dev/bus/USB/?location=Port_#0001.Hub_#0003", 0,
     "zelt:/dev/bus/USB/?location=Port_#0001.Hub_#0003", 1},
    {"zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5+port=+x=1", 0, "zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5+port=+x=1", 3},
    {"zelt:/dev/bus/NET/DEVICE?a=1+b", 0, "zelt:/dev/bus/NET/DEVICE?a=1", 1},
    {"zelt:/dev/bus/B/D?1=a+2=b+3=c+4=d+5=e+6=f+7=g+8=h", 0,
     "zelt:/dev/bus/B/D?1=a+2=b+3=c+4=d+5=e+6=f+7=g+8=h", 8},
    {"zelt:/dev/bus/B/D?1=a+2=b+3=c+4=d+5=e+6=f+7=g+8=h+9=i", -1, nullptr, 0},
    {"zelt:/dev/bus/USB/", -1, nullptr, 0},
    {"zelt:/dev/bus/USB", -1, nullptr, 0},
    {"Zelt:/dev/bus/USB/ABC", -1, nullptr, 0},
    {"zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5+port=", -1, nullptr, 0},
    {"zelt:/dev/bus/NET/DEVICE?", -1, nullptr, 0},
    {"zelt:/dev/bus/NET/DEVICE?a=1+", -1, nullptr, 0},
};

TEST(DllUri, ParseAndFormat)
{
    for (const ParseCase& c : kCases) {
        zelt_io_uri uri;
        // ASSERT stops the whole test at the first case whose result differs, naming its text.
        ASSERT_EQ(c.result, ZELT(zelt_io_uri_from_str)(&uri, c.text)) << c.text;
        if (c.result != 0)
            continue;
        EXPECT_EQ(c.count, uri.count) << c.text;
        // 256 bytes matches the width of the record's text field.
        char text[256];
        ASSERT_EQ(0, ZELT(zelt_io_uri_to_str)(&uri, text, sizeof text));
        EXPECT_STREQ(c.canonical, text);
    }
}

TEST(DllUri, OverlongTextAndSmallBuffers)
{
    zelt_io_uri uri;
    const std::string text = "zelt:/dev/bus/BUF/" + std::string(238, 'd');  // 256 characters
    // The 18-character prefix plus 238 'd's makes 256, which leaves no room for the terminator in
    // the 256-byte text field. The 255-character substring that follows fits.
    EXPECT_EQ(ZELT_IO_ERR_INVALID_SETTING, ZELT(zelt_io_uri_from_str)(&uri, text.c_str()));
    EXPECT_EQ(0, ZELT(zelt_io_uri_from_str)(&uri, text.substr(0, 255).c_str()));

    ASSERT_EQ(0, ZELT(zelt_io_uri_from_str)(&uri, "zelt:/dev/bus/USB/X"));
    char buffer[32];
    memset(buffer, '#', sizeof buffer);
    // "zelt:/dev/bus/USB/X" is 19 characters, so a size of 19 has no room for the terminator. The
    // call refuses and leaves buffer[0] untouched.
    EXPECT_EQ(ZELT_IO_ERR_BUFFER, ZELT(zelt_io_uri_to_str)(&uri, buffer, 19));
    EXPECT_EQ('#', buffer[0]);
    // 20 fits exactly. buffer[20] still holding '#' shows nothing is written past the given size.
    EXPECT_EQ(0, ZELT(zelt_io_uri_to_str)(&uri, buffer, 20));
    EXPECT_STREQ("zelt:/dev/bus/USB/X", buffer);
    EXPECT_EQ('#', buffer[20]);

    ZELT(zelt_io_uri_clear)(&uri);
    EXPECT_EQ(0, uri.count);
    EXPECT_EQ(nullptr, uri.device);
}

TEST(DllUri, OptionsAndAdditions)
{
    zelt_io_uri uri;
    ASSERT_EQ(0, ZELT(zelt_io_uri_from_str)(&uri, "zelt:/dev/bus/USB/X?sn=A1+deviceid=\\\\?\\usb"));
    EXPECT_STREQ("A1", ZELT(zelt_io_uri_get_option)(&uri, "sn"));
    EXPECT_STREQ("\\\\?\\usb", ZELT(zelt_io_uri_get_option)(&uri, "deviceid"));
    // Option names are matched case-sensitively.
    EXPECT_EQ(nullptr, ZELT(zelt_io_uri_get_option)(&uri, "SN"));

    char text[40] = "zelt:/dev/bus/USB/X";
    // The first addition starts the options with '?', and later ones join with '+'.
    ASSERT_EQ(0, ZELT(zelt_io_uri_add_value_str)(text, sizeof text, "sn", "1"));
    EXPECT_STREQ("zelt:/dev/bus/USB/X?sn=1", text);
    ASSERT_EQ(0, ZELT(zelt_io_uri_add_value_int)(text, sizeof text, "port", 9100));
    EXPECT_STREQ("zelt:/dev/bus/USB/X?sn=1+port=9100", text);
    // The text is 34 characters. "+long=value" would add 11, needing 46 bytes of the 40. The call
    // refuses and leaves the text unchanged.
    EXPECT_EQ(ZELT_IO_ERR_BUFFER, ZELT(zelt_io_uri_add_value_str)(text, sizeof text, "long", "value"));
    EXPECT_STREQ("zelt:/dev/bus/USB/X?sn=1+port=9100", text);

    const char* names[] = {"ip", "skipped", "port"};
    const char* values[] = {"127.0.0.1", nullptr, "9100"};
    char out[64];
    // A null value drops its name. A null device becomes "DEVICE", as the expected text shows.
    ASSERT_EQ(0, ZELT(zelt_io_uri_get_str)(out, sizeof out, "NET", nullptr, names, values, 3));
    EXPECT_STREQ("zelt:/dev/bus/NET/DEVICE?ip=127.0.0.1+port=9100", out);
}

// Legacy strings are converted inside the factory; the memory port and the
// refusals show the conversion without any device.
TEST(DllLegacy, FactoryConvertsOrRefuses)
{
    struct Case {
        const char* text;
        int result;
    };
    // BUF is accepted in any case, with spaces trimmed and anything after the comma ignored. A
    // bare "COM3" is refused, though "COM3,9600" converts in the next test. A trailing blank field
    // after NET is refused. In URI form, a lower-case "com" bus and FILE are not supported.
    const Case cases[] = {
        {"BUF", 0},
        {" buf , x ", 0},
        {",BUF", 0},
        {"FILE,out.prn", ZELT_IO_ERR_NOT_SUPPORTED},
        {"XYZ,1", ZELT_IO_ERR_INVALID_SETTING},
        {"Bluetooth,1A2B3C4D5E6F", ZELT_IO_ERR_INVALID_SETTING},
        {"AB", ZELT_IO_ERR_INVALID_SETTING},
        {"COM3", ZELT_IO_ERR_INVALID_SETTING},
        {"NET,10.0.0.5, ", ZELT_IO_ERR_INVALID_SETTING},
        {"zelt:/dev/bus/com/COM3", ZELT_IO_ERR_NOT_SUPPORTED},
        {"zelt:/dev/bus/FILE/x", ZELT_IO_ERR_NOT_SUPPORTED},
    };
    for (const Case& c : cases) {
        zelt_io_port* port = nullptr;
        // On every refusal the out pointer stays null.
        ASSERT_EQ(c.result, ZELT(zelt_io_port_creator)(&port, c.text)) << c.text;
        if (c.result == 0) {
            ASSERT_NE(nullptr, port);
            // Each accepted string here yields the memory port.
            EXPECT_EQ(ZELT_IO_PORT_BUFFER, port->type);
            EXPECT_EQ(0, ZELT(zelt_io_port_destroy)(port));
        } else {
            EXPECT_EQ(nullptr, port) << c.text;
        }
    }
}

// A port whose driver stores its URI shows the converted text.
TEST(DllLegacy, DriversReceiveCanonicalText)
{
    struct Case {
        const char* text;
        const char* canonical;
    };
    // A COM port given only its baud rate gets parity n, byte size 8, one stop bit and no flow
    // control. "baudrate_115200" is read as the rate. NET without a port gets 9100. LPT has no
    // options.
    const Case cases[] = {
        {"COM3,9600", "zelt:/dev/bus/COM/COM3?baudrate=9600+parity=n+bytesize=8+stopbits=1+flowcontrol=n"},
        {"COM3,baudrate_115200", "zelt:/dev/bus/COM/COM3?baudrate=115200+parity=n+bytesize=8+stopbits=1+flowcontrol=n"},
        {" NET , 10.0.0.5 ", "zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5+port=9100"},
        {"LPT1", "zelt:/dev/bus/LPT/LPT1"},
    };
    for (const Case& c : cases) {
        zelt_io_port* port = nullptr;
        ASSERT_EQ(0, ZELT(zelt_io_port_creator)(&port, c.text)) << c.text;
        char uri[256] = {};
        int length = 0;
        EXPECT_EQ(0, ZELT(zelt_io_get_uri)(port, uri, sizeof uri, &length));
        EXPECT_STREQ(c.canonical, uri) << c.text;
        // The reported length excludes the terminator.
        EXPECT_EQ(static_cast<int>(strlen(c.canonical)), length);
        EXPECT_EQ(0, ZELT(zelt_io_port_destroy)(port));
    }
}

}  // namespace
