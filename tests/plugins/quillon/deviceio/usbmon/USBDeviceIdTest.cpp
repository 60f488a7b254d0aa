#include "plugins/quillon/deviceio/usbmon/USBDeviceId.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* name;
    const char* expected;
};

TEST(USBDeviceIdTest, TakesTheThirdNonEmptyPieceOfTheInterfaceName)
{
    const NameCase cases[] = {
        {"\\\\?\\USB#VID_3E91&PID_6001#A1B2C3#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}", "A1B2C3"},
        // The text is passed on as Windows wrote it, case included.
        {"\\\\?\\usb#vid_3e91&pid_6001#a1b2c3#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}", "a1b2c3"},
        // A printer without a serial number: the instance's own part.
        {"\\\\?\\USB#VID_3E91&PID_6001#6&2A1B3C4D&0&1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}",
         "6&2A1B3C4D&0&1"},
        {"##USB###VID#SN7##", "SN7"},
        {"a#b#c", "c"},
        {"a#b", ""},
        {"a##b#", ""},
        {"###", ""},
        {"", ""},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(usbDeviceIdFromName(c.name), c.expected) << "name: " << c.name;
}

TEST(USBDeviceIdTest, NullNameGivesEmptyText)
{
    EXPECT_EQ(usbDeviceIdFromName(nullptr), "");
}

} // namespace
