/*
 * Checks the exact bytes of the printer command lines and the connection texts made from a port
 * type and its settings. Each command line is a seven-byte intro, a verb, its quoted texts and a
 * CRLF. The connection cases run as one parameterised test, one row per case, each row printed by
 * PrintTo when it fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "plugins/quillon/printer/ConnectString.h"
#include "plugins/quillon/printer/PrinterCommand.h"

namespace {

// The length is given explicitly, so all seven bytes of the intro are kept as written.
const std::string kIntro("\x1B\x1C\x26\x20V1 ", 7);

}  // namespace

TEST(PrinterCommand, CommandLinesByteForByte)
{
    const std::string getval = buildGetValCommand("printer_message");
    // 33 = 7 intro bytes + "getval " (7) + two quotes (2) + "printer_message" (15) + CRLF (2).
    EXPECT_EQ(33u, getval.size());
    EXPECT_EQ(kIntro + "getval \"printer_message\"\r\n", getval);

    EXPECT_EQ(kIntro + "setval \"file_info\" \"a,1\"\r\n", buildSetValCommand("file_info", "a,1"));
    // A do command with an empty argument is written without quotes and is checked as a 12-byte
    // string.
    EXPECT_EQ(std::string("\x1B\x1C\x26\x20\x56\x31\x20\x64\x6F\x20\x0D\x0A", 12),
              buildDoCommand(""));
    EXPECT_EQ(kIntro + "do \"enter_ota\"\r\n", buildQuotedDoCommand("enter_ota"));
    // Texts go in unescaped, a quote and a zero byte included.
    EXPECT_EQ(kIntro + "getval \"a\"b" + std::string(1, '\0') + "\"\r\n",
              buildGetValCommand("a\"b" + std::string(1, '\0')));
}

namespace {

// One row per case: an empty setting stands for a setting not given, and expected is the whole
// connection text or "" when none is made.
struct ConnectCase {
    const char* type;
    const char* baudrate;
    const char* parity;
    const char* sn;
    const char* ip;
    const char* port;
    const char* expected;
};

// The rows are numbered; the type and the settings given tell which one
// failed (the type alone repeats).
void PrintTo(const ConnectCase& c, std::ostream* os)
{
    *os << c.type;
    // Empty settings are skipped, so a row prints only the type and the settings it sets.
    for (const char* setting : {c.baudrate, c.parity, c.sn, c.ip, c.port}) {
        if (*setting != '\0') {
            *os << ' ' << setting;
        }
    }
}

class ConnectStrings : public ::testing::TestWithParam<ConnectCase> {};

}  // namespace

TEST_P(ConnectStrings, FromTypeAndSettings)
{
    const ConnectCase& c = GetParam();
    // The model is always "ANY", and the three settings between parity and sn are always empty.
    EXPECT_EQ(c.expected, makeConnectString(c.type, "ANY", c.baudrate, c.parity, "", "", "", c.sn,
                                            c.ip, c.port));
}

// The type match is case-sensitive ("usb" and "net" give ""), and an unknown type such as "BT"
// gives "". Serial types, "/dev/tty1" included, get defaults when nothing is given: "COM" becomes
// "COM,115200,n,8,1,n", while baud rate 9600 with parity e gives "COM,9600,e,8,1,n". "COM%s"
// passes through as it stands.
INSTANTIATE_TEST_SUITE_P(
    Types, ConnectStrings,
    ::testing::Values(ConnectCase{"USB", "", "", "", "", "", "USB"},
                      ConnectCase{"USB", "", "", "A1", "", "", "USB,A1"},
                      ConnectCase{"usb", "", "", "A1", "", "", ""},
                      ConnectCase{"COM", "", "", "", "", "", "COM,115200,n,8,1,n"},
                      ConnectCase{"COM", "9600", "e", "", "", "", "COM,9600,e,8,1,n"},
                      ConnectCase{"COM3", "", "", "", "", "", "COM3,115200,n,8,1,n"},
                      ConnectCase{"/dev/tty1", "", "", "", "", "", "/dev/tty1,115200,n,8,1,n"},
                      ConnectCase{"COM%s", "", "", "", "", "", "COM%s,115200,n,8,1,n"},
                      ConnectCase{"NET", "", "", "", "10.0.0.5", "9100", "NET,10.0.0.5,9100"},
                      ConnectCase{"net", "", "", "", "10.0.0.5", "9100", ""},
                      ConnectCase{"BT", "", "", "", "", "", ""}));
