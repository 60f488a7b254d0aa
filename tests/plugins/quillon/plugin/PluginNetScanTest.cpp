// "GetPrinterList" with network scans against test printers on 127.0.0.x.
// The scans broadcast to 255.255.255.255, so this program runs only inside
// the private network namespace that run-in-netns.sh makes.
#include <winsock2.h>
#include <iphlpapi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "PluginTestSupport.h"
#include "TestPrinter.h"
#include "plugins/quillon/include/qz_plugin.h"
#include "tests/plugins/quillon/deviceio/usb/usb_test_support.h"

namespace tp = quillon::testprinter;
using namespace plugintest;

namespace {

// Names of the IPv4 adapters that are up and not loopback, each followed by a space, so an empty
// result means only loopback is up. If the listing fails, including when it needs more than the
// fixed 16384-byte buffer, the result is a non-empty text, so the caller's check fails rather than
// passes.
std::string nonLoopbackAdapters()
{
    ULONG size = 16384;
    std::vector<char> buffer(size);
    auto* first = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    if (GetAdaptersAddresses(AF_INET, 0, nullptr, first, &size) != NO_ERROR)
        return "(adapters cannot be listed)";
    std::string others;
    for (const IP_ADAPTER_ADDRESSES* a = first; a != nullptr; a = a->Next) {
        if (a->IfType != IF_TYPE_SOFTWARE_LOOPBACK && a->OperStatus == IfOperStatusUp)
            others += std::string(a->AdapterName) + " ";
    }
    return others;
}

// Starts a test printer at 127.0.0.host on TCP port 9100, with its pos and label UDP flags as
// given, serial SN<host> and name Printer<host>; host 2 gives SN2 and Printer2. EXPECT_TRUE is
// used because an ASSERT cannot return a value, so a printer that failed to start is still
// returned.
std::unique_ptr<tp::TestPrinter> printer(int host, bool pos, bool label)
{
    tp::Config config;
    config.address = "127.0.0." + std::to_string(host);
    config.tcpPort = 9100;
    config.udpPos = pos;
    config.udpLabel = label;
    config.discovery.sn = "SN" + std::to_string(host);
    config.discovery.name = "Printer" + std::to_string(host);
    config.mask = "255.255.255.0";
    config.gateway = "127.0.0.254";
    config.dhcp = true;
    auto p = std::make_unique<tp::TestPrinter>(config);
    EXPECT_TRUE(p->start()) << p->lastError();
    return p;
}

}  // namespace

class PluginNetScan : public ::testing::Test {
protected:
    // Skips unless QUILLON_PRIVATE_NETWORK is exactly "1", then fails if any other interface is
    // up, so no broadcast leaves the machine.
    void SetUp() override
    {
        const char* inside = std::getenv("QUILLON_PRIVATE_NETWORK");
        if (inside == nullptr || std::string(inside) != "1")
            GTEST_SKIP() << "broadcasts only inside the private network namespace of run-in-netns.sh";
        ASSERT_EQ("", nonLoopbackAdapters()) << "interfaces other than loopback are up: refusing to broadcast";
    }
};

TEST_F(PluginNetScan, ListsTheReceiptThenTheLabelPrintersAndNetRepeatsTheLastScan)
{
    auto receipt = printer(2, true, false);
    auto label = printer(3, false, true);
    HostContext host;
    value reply(host.get());
    // The four pieces run in order: the pos scan finds .2, the label scan finds .3, the bare "net"
    // repeats what the label scan stored, and "USB" adds nothing because no USB printer is
    // attached, which gives three items.
    ASSERT_EQ(0, metaCall(host.parse(request("GetPrinterList", "p",
                                             R"({"type":"net(pos);net(label);net;USB","timeout":1500})")),
                          &reply));
    EXPECT_EQ(0, integer(reply, "code"));
    // The items came first.
    ASSERT_TRUE(reply.has("custom"));
    EXPECT_EQ(0, host.write(reply).find(R"({"custom":{"printerlist":[)"));

    value& list = reply["custom"]["printerlist"];
    ASSERT_EQ(3, list.size()) << host.write(reply);
    // printer() does not set mac, fw or dpi, so those come from the test printer's own defaults;
    // dhcp true is written as "ON".
    EXPECT_EQ(R"({"type":"net","desc":"NET,127.0.0.2,9100","sn":"SN2","name":"Printer2","ip":"127.0.0.2",)"
              R"("port":9100,"status":"ready","mac":"00:1A:2B:3C:4D:5E","fw":"V1.2.30","dpi":"203",)"
              R"("mask":"255.255.255.0","gateway":"127.0.0.254","dhcp":"ON"})",
              host.write(list[0]));
    EXPECT_EQ("NET,127.0.0.3,9100", text(list[1], "desc"));
    EXPECT_EQ("SN3", text(list[1], "sn"));
    // "net" scans nothing and lists what the last scan stored.
    EXPECT_EQ(host.write(list[1]), host.write(list[2]));
    // Each printer got one datagram, so the bare "net" piece sends no broadcast of its own.
    EXPECT_EQ(1u, receipt->datagrams().size());
    EXPECT_EQ(1u, label->datagrams().size());
}

TEST_F(PluginNetScan, NoPrinterAnsweringGivesNoCustom)
{
    HostContext host;
    value reply(host.get());
    // No test printer is started, so the scan finds nothing, and the reply still has code 0.
    ASSERT_EQ(0, metaCall(host.parse(request("GetPrinterList", "p", R"j({"type":"net(pos)","timeout":300})j")),
                          &reply));
    EXPECT_EQ(0, integer(reply, "code"));
    EXPECT_FALSE(reply.has("custom"));
}

// One numbering runs over the pieces: the USB items first, then the printers
// that the scan found.
TEST_F(PluginNetScan, NumbersTheDiscoveredPrintersOnFromTheUsbItems)
{
    const std::string hardwareId = "USB\\VID_3E91&PID_6001&REV_0100";
    usb_test::PresentPrinters present({
        usb_test::printer(hardwareId, "Port_#0001.Hub_#0003", "SN1", "ModelA", "USB001"),
        usb_test::printer(hardwareId, "Port_#0002.Hub_#0003", "SN7", "ModelB", "USB002"),
    });
    auto receipt = printer(2, true, false);
    HostContext host;
    value reply(host.get());
    // The USB piece comes first, so its two items take 0 and 1, and the printer that the pos scan
    // found takes 2.
    ASSERT_EQ(0, metaCall(host.parse(request("GetPrinterList", "p", R"j({"type":"usb;net(pos)","timeout":1500})j")),
                          &reply));
    value& list = reply["custom"]["printerlist"];
    ASSERT_EQ(3, list.size()) << host.write(reply);
    EXPECT_EQ("usb", text(list[0], "type"));
    EXPECT_EQ("SN1", text(list[0], "sn"));
    EXPECT_EQ("usb", text(list[1], "type"));
    EXPECT_EQ("SN7", text(list[1], "sn"));
    EXPECT_EQ("net", text(list[2], "type"));
    EXPECT_EQ("NET,127.0.0.2,9100", text(list[2], "desc"));
}
