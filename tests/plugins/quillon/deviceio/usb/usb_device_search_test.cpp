/*
 * Checks how usb_find_device chooses a printer from the list that PresentPrinters puts in place,
 * using the UsbSelection options built here. Code 0 means a printer was chosen and -372 means none
 * was. The guarded flag reports whether the search walked over the printer with vendor id 0FE6
 * before it stopped. Further cases cover printers whose properties cannot be read, and failures
 * fed in through PresentPrinters' extra arguments. A last check runs the SetupAPI enumeration
 * directly and expects an empty list with no errors.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/quillon/deviceio/usb/usb_device_search.h"
#include "usb_test_support.h"

namespace {

using usb_test::PresentPrinters;
using usb_test::printer;

std::vector<UsbPrinterIdentity> three_printers() {
    return {printer("USB\\VID_3E91&PID_6001&REV_0100", "Port_#0001.Hub_#0003", "A1B2C3", "M1", "USB001"),
            printer("USB\\VID_3E91&PID_9007&REV_0100", "Port_#0002.Hub_#0003", "Q9Z", "M2", "USB002"),
            printer("USB\\VID_1234&PID_0001&REV_0100", "Port_#0003.Hub_#0003", "XX", "M3", "USB003")};
}

// Builds a selection with any turned off; empty strings leave an option unused.
UsbSelection selection_of(const char* device, const char* location, const char* portnum,
                    const char* vid, const char* pid) {
    UsbSelection s;
    s.any = false;
    s.device = device;
    // device_name keeps at most the first 31 characters of device.
    s.device_name = std::string(device).substr(0, 31);
    s.location = location;
    s.portnum = portnum;
    s.vid = vid;
    s.pid = pid;
    return s;
}

struct SearchCase {
    const char* what;
    UsbSelection selection;
    const char* serial;  // of the chosen printer; null: none found
};

TEST(UsbDeviceSearch, ChoosesByTheSelectionOptions) {
    PresentPrinters present(three_printers());
    // In these cases the third printer, whose vendor id differs from the other two, is never
    // chosen, even when its location or port number is named. A vendor id without a product id
    // chooses nothing.
    const SearchCase cases[] = {
        {"no option", UsbSelection{}, "A1B2C3"},
        {"location, any case", selection_of("", "port_#0002.hub_#0003", "", "", ""), "Q9Z"},
        {"location of a printer that does not qualify", selection_of("", "Port_#0003.Hub_#0003", "", "", ""), nullptr},
        {"vid and pid, any case", selection_of("", "", "", "3e91", "9007"), "Q9Z"},
        {"vid without pid", selection_of("", "", "", "3E91", ""), nullptr},
        {"pid that no printer has", selection_of("", "", "", "3E91", "9008"), nullptr},
        {"serial, any case", selection_of("q9z", "", "", "", ""), "Q9Z"},
        {"bus relation, any case", selection_of("usbprint\\m2\\7&2fdb3c4&0&usb002", "", "", "", ""), "Q9Z"},
        {"part of the child node", selection_of("USB002", "", "", "", ""), "Q9Z"},
        {"part of the child node is case-sensitive", selection_of("usb002", "", "", "", ""), nullptr},
        {"port number", selection_of("", "", "USB002", "", ""), "Q9Z"},
        {"port number of a printer that does not qualify", selection_of("", "", "USB003", "", ""), nullptr},
        // Options are alternatives: the first printer that any of them names wins.
        {"location names the second, serial the first", selection_of("A1B2C3", "Port_#0002.Hub_#0003", "", "", ""), "A1B2C3"},
        {"serial names the second, location a missing one", selection_of("Q9Z", "Port_#0009", "", "", ""), "Q9Z"},
    };
    for (const SearchCase& c : cases) {
        const UsbSearchResult found = usb_find_device(c.selection);
        if (c.serial) {
            EXPECT_EQ(found.code, 0) << c.what;
            // The chosen printer is identified by its serial at the end of its instance id.
            EXPECT_EQ(found.chosen.instance_id, std::string("USB\\VID_3E91&PID_6001\\") + c.serial) << c.what;
        } else {
            EXPECT_EQ(found.code, -372) << c.what;
        }
        // None of the three printers has the guarded vendor id, so the flag must stay false.
        EXPECT_FALSE(found.guarded) << c.what;
    }
}

// Each of the first three printers has one property marked unreadable. Each is skipped, so the
// fourth is chosen, and naming S1 by serial still finds nothing.
TEST(UsbDeviceSearch, SkipsPrintersWithUnreadableProperties) {
    auto no_path = printer("USB\\VID_3E91&PID_0001&REV_0100", "L1", "S1");
    no_path.has_device_path = false;
    auto no_id = printer("USB\\VID_3E91&PID_0002&REV_0100", "L2", "S2");
    no_id.has_hardware_id = false;
    auto no_location = printer("USB\\VID_3E91&PID_0003&REV_0100", "L3", "S3");
    no_location.has_location = false;
    PresentPrinters present({no_path, no_id, no_location, printer("USB\\VID_3E91&PID_0004&REV_0100", "L4", "S4")});
    const UsbSearchResult found = usb_find_device(UsbSelection{});
    EXPECT_EQ(found.code, 0);
    EXPECT_EQ(found.chosen.location, "L4");
    EXPECT_EQ(usb_find_device(selection_of("S1", "", "", "", "")).code, -372);
}

TEST(UsbDeviceSearch, NotesTheGuardedDeviceWhenItMeetsIt) {
    const auto guarded = printer("USB\\VID_0FE6&PID_811E&REV_0100", "G", "GRD");
    const auto maker = printer("USB\\VID_3E91&PID_6001&REV_0100", "M", "MKR");
    struct GuardCase {
        std::vector<UsbPrinterIdentity> printers;
        UsbSelection selection;
        const char* chosen_location;
        bool guarded;
    };
    // The flag is set when the guarded printer comes at or before the point where the search
    // stops, whether or not it is chosen. When the selection matches nothing, the whole list is
    // walked, so a guarded printer placed last is still met.
    const GuardCase cases[] = {
        {{guarded, maker}, UsbSelection{}, "G", true},
        {{guarded, maker}, selection_of("", "M", "", "", ""), "M", true},
        {{maker, guarded}, UsbSelection{}, "M", false},  // the search stops before it
        {{maker, guarded}, selection_of("", "X", "", "", ""), nullptr, true},
    };
    for (const GuardCase& c : cases) {
        PresentPrinters present(c.printers);
        const UsbSearchResult found = usb_find_device(c.selection);
        EXPECT_EQ(found.guarded, c.guarded);
        if (c.chosen_location) {
            EXPECT_EQ(found.code, 0);
            EXPECT_EQ(found.chosen.location, c.chosen_location);
        } else {
            EXPECT_EQ(found.code, -372);
        }
    }
}

TEST(UsbDeviceSearch, ReportsEnumerationFailures) {
    {
        PresentPrinters present(three_printers(), 6);
        // The value 6 passed to the helper comes back as the search's code in place of 0 or -372.
        EXPECT_EQ(usb_find_device(UsbSelection{}).code, 6);
    }
    {
        // Out of memory while reading a device path ends the search.
        PresentPrinters present(three_printers(), 0, -9);
        // Searching for a missing location walks the list and meets the -9 failure. With no
        // selection, the same setup still returns 0.
        EXPECT_EQ(usb_find_device(selection_of("", "Port_#0009", "", "", "")).code, -9);
        EXPECT_EQ(usb_find_device(UsbSelection{}).code, 0);
    }
    {
        // Other walk failures only end the walk.
        PresentPrinters present({}, 0, 13);
        // An empty list with walk failure 13 reports -372, not 13.
        EXPECT_EQ(usb_find_device(UsbSelection{}).code, -372);
    }
}

// Under Wine the SetupAPI walk lists no printers and reports no list or walk error.
TEST(UsbSetupApiEnumeration, FindsNoPrinterUnderWine) {
    const UsbEnumeration found = usb_enumerate_setupapi();
    EXPECT_EQ(found.list_error, 0);
    EXPECT_EQ(found.walk_error, 0);
    EXPECT_TRUE(found.printers.empty());
}

}  // namespace
