#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/quillon/printer/discovery/NetWatcher.h"

namespace {

// Builds an open printer with a fixed model, so only the description, state and serial vary
// between cases.
PrinterInfo openPrinter(const std::string& desc, int state, const std::string& sn = "")
{
    PrinterInfo info;
    info.model = "ANY";
    info.desc = desc;
    info.state = state;
    info.sn = sn;
    return info;
}

}  // namespace

TEST(PrinterInUse, OnlyTheDiscoveredPrinterItselfDecides)
{
    NetPrinterInfo entry;
    entry.ip = "10.0.0.5";
    entry.sn = "S1";
    const int idle = 1;
    const int working = 2;
    struct Case {
        const char* what;
        std::vector<PrinterInfo> open;
        bool inUse;
    };
    const Case cases[] = {
        {"nothing open", {}, false},
        {"same address, working", {openPrinter("NET,10.0.0.5,9100", working)}, true},
        {"same address, idle", {openPrinter("NET,10.0.0.5,9100", idle)}, false},
        {"other address, working", {openPrinter("NET,10.0.0.6,9100", working)}, false},
        {"address without port piece", {openPrinter("NET,10.0.0.5", working)}, false},
        {"same serial over USB, working", {openPrinter("USB,S1", working, "S1")}, true},
        {"other serial over USB, working", {openPrinter("USB,S2", working, "S2")}, false},
        {"serial line working, then the printer idle",
         {openPrinter("COM1,115200,n,8,1,n", working), openPrinter("NET,10.0.0.5,9100", idle)},
         false},
        {"serial line idle, then the printer working",
         {openPrinter("COM1,115200,n,8,1,n", idle), openPrinter("NET,10.0.0.5,9100", working)},
         true},
        {"parallel port working only", {openPrinter("LPT1", working)}, false},
        {"first match decides", {openPrinter("NET,10.0.0.5,9100", idle), openPrinter("NET,10.0.0.5,9101", working)}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.inUse, NetWatcher::isPrinterInUse(entry, c.open)) << c.what;
    }
}
