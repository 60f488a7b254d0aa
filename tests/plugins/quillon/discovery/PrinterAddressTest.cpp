#include <gtest/gtest.h>

#include <string>

#include "plugins/quillon/printer/discovery/PrinterAddress.h"

TEST(PrinterAddress, OnlyPlainUnicastIPv4TextIsConnectedTo)
{
    struct Case {
        std::string text;
        bool probe;
    };
    const Case cases[] = {
        {"192.168.1.20", true},
        {"127.0.0.2", true},
        {"1.0.0.0", true},
        {"223.255.255.255", true},
        {"", false},
        {"0.0.0.0", false},            // would reach this host
        {"255.255.255.255", false},
        {"224.0.0.1", false},          // multicast
        {"240.1.1.1", false},
        {"256.1.1.1", false},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"1.2.3.", false},
        {".1.2.3", false},
        {"1..2.3", false},
        {"01.2.3.4", false},           // octal to some parsers
        {"127.0.0.02", false},
        {"1234.1.1.1", false},
        {" 1.2.3.4", false},
        {"1.2.3.4 ", false},
        {"1.2.3.4\r", false},
        {"+1.2.3.4", false},
        {"1.2.3.4,80", false},         // would change the port
        {"1.2.3.4:80", false},
        {"printer.example", false},    // a name would be resolved elsewhere
        {"tcp://1.2.3.4:9100", false},
        {"0x7f.0.0.1", false},
        {std::string("1.2.3.4\0", 8), false},
        {std::string(3000, '1'), false},
    };
    for (const Case& c : cases) {
        // PrintToString escapes the text, so a failing case with a NUL, a CR or a leading space
        // stays readable.
        EXPECT_EQ(c.probe, isProbeableAddress(c.text)) << testing::PrintToString(c.text);
    }
}
