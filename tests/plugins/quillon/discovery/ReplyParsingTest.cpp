/*
 * Checks the two discovery reply parsers. parseDiscoveryReply splits text at CRLF pairs into the
 * first eight fields and drops later lines. It leaves missing fields empty and keeps lone CR, LF,
 * NUL and high bytes as text. applySettingsReply takes the mask from bytes 8 to 11, the gateway
 * from 12 to 15 and DHCP from byte 22, each only when all its bytes are present.
 */
#include <gtest/gtest.h>

#include <string>

#include "plugins/quillon/printer/discovery/ReplyParsing.h"

namespace {

// Joins all eleven fields with bars, so ten bars always appear and an empty field shows as nothing
// between two of them.
std::string allFields(const NetPrinterInfo& i)
{
    return i.ip + "|" + i.status + "|" + i.extra + "|" + i.sn + "|" + i.mac + "|" + i.name + "|" + i.fw + "|" +
           i.dpi + "|" + i.mask + "|" + i.gateway + "|" + i.dhcp;
}

}  // namespace

TEST(ReplyParsing, NineLinesFillTheFirstEightFields)
{
    const NetPrinterInfo info =
        parseDiscoveryReply("192.168.1.20\r\nready\r\nx\r\nS1\r\nM1\r\nN1\r\nF1\r\n203\r\nz\r\n");
    EXPECT_EQ("192.168.1.20|ready|x|S1|M1|N1|F1|203|||", allFields(info));
}

TEST(ReplyParsing, UntrustedRepliesStayInsideTheirFields)
{
    // CRLF sits at bytes 6 and 7, so ip gets the six bytes before it and status gets the final
    // NUL: 6 + 1 + 10 bars = 17.
    const std::string binary("\x00\xff\r\x01\n\x80\r\n\x00", 9);
    struct Case {
        std::string reply;
        std::string fields;
    };
    const Case cases[] = {
        {"", "||||||||||"},
        {"no line end at all", "no line end at all||||||||||"},
        {"10.0.0.1\r\nready", "10.0.0.1|ready|||||||||"},  // cut after two lines
        {"\r\n\r\n\r\n", "||||||||||"},
        {"a\rb\nc\r\n", "a\rb\nc||||||||||"},             // lone CR and LF are text
        {binary, std::string("\x00\xff\r\x01\n\x80|\x00|||||||||", 17)},
        {std::string(5000, 'A'), std::string(5000, 'A') + "||||||||||"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.fields, allFields(parseDiscoveryReply(c.reply))) << testing::PrintToString(c.reply);
    }
}

TEST(ReplyParsing, SettingsFieldsNeedTheirWholeBytes)
{
    std::string reply(24, '\0');
    for (int i = 8; i < 16; ++i) {
        reply[i] = static_cast<char>(0xF0 + i);  // unsigned values above 127
    }
    reply[22] = 1;
    struct Case {
        std::size_t length;
        std::string mask, gateway, dhcp;
    };
    const Case cases[] = {
        {0, "", "", ""},
        {11, "", "", ""},
        {12, "248.249.250.251", "", ""},
        {15, "248.249.250.251", "", ""},
        {16, "248.249.250.251", "252.253.254.255", ""},
        {22, "248.249.250.251", "252.253.254.255", ""},
        {23, "248.249.250.251", "252.253.254.255", "ON"},
        {24, "248.249.250.251", "252.253.254.255", "ON"},
    };
    for (const Case& c : cases) {
        NetPrinterInfo info;
        applySettingsReply(info, reply.substr(0, c.length));
        EXPECT_EQ(c.mask, info.mask) << c.length;
        EXPECT_EQ(c.gateway, info.gateway) << c.length;
        EXPECT_EQ(c.dhcp, info.dhcp) << c.length;
    }
    // A DHCP byte of 2 gives OFF where 1 gave ON.
    reply[22] = 2;
    NetPrinterInfo info;
    applySettingsReply(info, reply);
    EXPECT_EQ("OFF", info.dhcp);
}
