/*
 * Checks zelt_io_list_usb and zelt_io_get_vidpid against printers the test presents. Mode 0 writes
 * the locations of built-in printers joined by '|', keeping only whole entries that fit. Mode 1
 * turns the spooler port name in the buffer into "USB," plus that printer's location. Other modes
 * and bad arguments return fixed codes. Enumeration failures are simulated through
 * PresentPrinters' extra arguments and passed on, and a scratch pattern file shows that neither
 * export reaches beyond the built-in list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "usb_test_support.h"
#include "zelt_io.h"

namespace {

using usb_test::PresentPrinters;
using usb_test::printer;

// Two printers on the built-in list around others that are not.
std::vector<UsbPrinterIdentity> mixed_printers() {
    // Only A1 and B2 are on the built-in list, B2 with a lower-case id; PAT qualifies by pattern
    // only and GRD is the guarded device, so both are left out of these lists.
    return {printer("USB\\VID_ABCD&PID_0102&REV_0100", "Port_#0009.Hub_#0001", "PAT", "P", "USB009"),
            printer("USB\\VID_3E91&PID_6001&REV_0100", "Port_#0001.Hub_#0003", "A1", "M", "USB001"),
            printer("USB\\VID_0FE6&PID_811E&REV_0100", "Port_#0008.Hub_#0001", "GRD", "G", "USB008"),
            printer("usb\\vid_3e91&pid_9007&rev_0100", "Port_#0002.Hub_#0003", "B2", "N", "USB002")};
}

// One buffer size with the text, length and result it must give.
struct LocationCase {
    int size;
    const char* text;
    int length;
    int result;
};

TEST(UsbLocationList, ListsBuiltInPrintersThatFit) {
    usb_test::ScratchDirectory dir;  // the pattern file must not widen this list
    dir.write("vidpid_cfg.txt", "VID_ABCD&PID_0102\n");
    PresentPrinters present(mixed_printers());
    // Each location is 20 characters and counts 21 with its bar or terminator, so two make 42, and
    // a list of length L needs a size above L. Size 42 holds only the first (result -2, length
    // 21), and below 22 nothing fits.
    const LocationCase cases[] = {
        {256, "Port_#0001.Hub_#0003|Port_#0002.Hub_#0003", 42, 0},
        {43, "Port_#0001.Hub_#0003|Port_#0002.Hub_#0003", 42, 0},
        {42, "Port_#0001.Hub_#0003", 21, -2},  // the second needs a terminator too
        {22, "Port_#0001.Hub_#0003", 21, -2},
        {21, "", 0, -2},
        {1, "", 0, -2},
    };
    for (const LocationCase& c : cases) {
        // Eight 'x' bytes past size catch any write beyond it.
        std::vector<char> buffer(static_cast<std::size_t>(c.size) + 8, 'x');
        int length = -1;
        EXPECT_EQ(zelt_io_list_usb(buffer.data(), c.size, &length, 0), c.result) << "size " << c.size;
        EXPECT_STREQ(buffer.data(), c.text) << "size " << c.size;
        EXPECT_EQ(length, c.length) << "size " << c.size;
        EXPECT_EQ(buffer[static_cast<std::size_t>(c.size)], 'x') << "size " << c.size;
    }
}

// The 40-character location needs 41 bytes and is skipped; the 10-character one fits in 20, so the
// result returns to 0 with length 11.
TEST(UsbLocationList, ALaterLocationThatFitsClearsTheShortage) {
    PresentPrinters present({printer("USB\\VID_3E91&PID_6001&REV_0100", std::string(40, 'L'), "A"),
                             printer("USB\\VID_3E91&PID_6002&REV_0100", "Port_#0002", "B")});
    char buffer[20];
    int length = -1;
    EXPECT_EQ(zelt_io_list_usb(buffer, sizeof buffer, &length, 0), 0);
    EXPECT_STREQ(buffer, "Port_#0002");
    EXPECT_EQ(length, 11);
}

// A printer off the built-in list leaves nothing to list, and the buffer's old text is still
// cleared.
TEST(UsbLocationList, NoPrinterGivesAnEmptyList) {
    PresentPrinters present({printer("USB\\VID_1234&PID_0001&REV_0100", "Port_#0001", "A")});
    char buffer[16] = "old";
    int length = -1;
    EXPECT_EQ(zelt_io_list_usb(buffer, sizeof buffer, &length, 0), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(length, 0);
}

struct PortCase {
    const char* port;
    int size;
    int result;
    const char* text;  // the buffer afterwards
};

// In mode 1 the buffer holds the port name on entry and the result on exit, and length stays 0. A
// printer matches when its child id contains the name, among built-in printers only, so the
// pattern printer's USB009 gives -10 and the buffer keeps its text. "USB," plus a 20-character
// location is 24 characters and needs 25 bytes.
TEST(UsbLocationList, TurnsASpoolerPortIntoItsLocation) {
    PresentPrinters present(mixed_printers());
    const PortCase cases[] = {
        {"USB002", 64, 0, "USB,Port_#0002.Hub_#0003"},
        {"USB001", 64, 0, "USB,Port_#0001.Hub_#0003"},
        {"USB00", 64, 0, "USB,Port_#0001.Hub_#0003"},  // the first whose child id contains it
        {"USB009", 64, -10, "USB009"},                  // not on the built-in list
        {"USB777", 64, -10, "USB777"},
        {"", 64, -1, ""},
        {"USB002", 24, -2, "USB002"},  // "USB,Port_#0002.Hub_#0003" needs 25 bytes
        {"USB002", 25, 0, "USB,Port_#0002.Hub_#0003"},
    };
    for (const PortCase& c : cases) {
        std::vector<char> buffer(static_cast<std::size_t>(c.size), '\0');
        // Every size here exceeds the port name, so strcpy stays within the buffer.
        std::strcpy(buffer.data(), c.port);
        int length = -1;
        EXPECT_EQ(zelt_io_list_usb(buffer.data(), c.size, &length, 1), c.result) << c.port << " " << c.size;
        EXPECT_STREQ(buffer.data(), c.text) << c.port << " " << c.size;
        EXPECT_EQ(length, 0);
    }
}

TEST(UsbLocationList, ReportsModesItDoesNotHave) {
    struct ModeCase {
        bool printers;
        int mode;
        int result;
    };
    // Mode 2 gives -4 with or without printers. Modes 3 and -1 give -1 with printers present,
    // while modes 3 and 1 give -8 when none is presented.
    const ModeCase cases[] = {
        {true, 2, -4}, {false, 2, -4}, {true, 3, -1}, {false, 3, -8},
        {true, -1, -1}, {false, 1, -8},
    };
    for (const ModeCase& c : cases) {
        PresentPrinters present(c.printers ? mixed_printers() : std::vector<UsbPrinterIdentity>{});
        char buffer[32] = "USB001";
        int length = -1;
        EXPECT_EQ(zelt_io_list_usb(buffer, sizeof buffer, &length, c.mode), c.result)
            << "mode " << c.mode << (c.printers ? " with printers" : "");
    }
}

TEST(UsbLocationList, PassesEnumerationFailuresOn) {
    char buffer[64];
    int length = -1;
    {
        PresentPrinters present(mixed_printers(), -300);
        EXPECT_EQ(zelt_io_list_usb(buffer, sizeof buffer, &length, 0), -300);
    }
    {
        // A walk that stopped early turns a success into its error.
        PresentPrinters present(mixed_printers(), 0, 13);
        // Both built-in locations are still listed before the walk's 13 is returned.
        EXPECT_EQ(zelt_io_list_usb(buffer, sizeof buffer, &length, 0), 13);
        EXPECT_STREQ(buffer, "Port_#0001.Hub_#0003|Port_#0002.Hub_#0003");
    }
}

// Refused arguments still report an empty list: *length is 0 whenever it
// can be written.
TEST(UsbLocationList, RefusesBadArgumentsWithLengthZero) {
    PresentPrinters present(mixed_printers());
    char buffer[64];
    struct Case {
        char* buffer;
        int size;
        bool with_length;
    };
    const Case cases[] = {
        {nullptr, 64, true}, {buffer, 0, true}, {buffer, -1, true}, {buffer, -100000, true},
        {buffer, 64, false},
    };
    for (const Case& c : cases) {
        // Starting at 77 shows that length is reset to 0 even when the call is refused.
        int length = 77;
        EXPECT_EQ(zelt_io_list_usb(c.buffer, c.size, c.with_length ? &length : nullptr, 0), -1)
            << "size " << c.size;
        EXPECT_EQ(length, c.with_length ? 0 : 77) << "size " << c.size;
    }
}

TEST(UsbVidPid, GivesTheFirstBuiltInHardwareIdUpperCased) {
    // GRD comes first but is not built-in, so the lower-case id comes back upper-cased; the later
    // B is not used.
    PresentPrinters present({printer("USB\\VID_0FE6&PID_811E&REV_0100", "L0", "G"),
                             printer("usb\\vid_3e91&pid_9007&rev_0100", "L1", "A"),
                             printer("USB\\VID_3E91&PID_6001&REV_0100", "L2", "B")});
    char out[256];
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(zelt_io_get_vidpid(out), 0);
    EXPECT_STREQ(out, "USB\\VID_3E91&PID_9007&REV_0100");
}

TEST(UsbVidPid, WritesNoTerminator) {
    PresentPrinters present({printer("USB\\VID_3E91&PID_6001", "L", "A")});
    char out[256];
    // The 'x' fill shows that only the 21 characters of the id are written, with no terminator
    // after them.
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(zelt_io_get_vidpid(out), 0);
    EXPECT_EQ(std::string(out, 22), "USB\\VID_3E91&PID_6001x");
}

TEST(UsbVidPid, ReportsNoPrinterAndFailures) {
    char out[256] = {};
    {
        // With only the guarded device present the result is -8 and nothing is written; a
        // simulated failure is passed on, and a null output gives -1.
        PresentPrinters present({printer("USB\\VID_0FE6&PID_811E&REV_0100", "L", "G")});
        EXPECT_EQ(zelt_io_get_vidpid(out), -8);
        EXPECT_STREQ(out, "");
    }
    {
        PresentPrinters present({}, 1168);
        EXPECT_EQ(zelt_io_get_vidpid(out), 1168);
    }
    EXPECT_EQ(zelt_io_get_vidpid(nullptr), -1);
}

TEST(UsbListExports, RealEnumerationFindsNoPrinterUnderWine) {
    char buffer[64] = "old";
    int length = -1;
    // Without a presentation the real enumeration runs: the list comes back empty with 0, while
    // get_vidpid reports -8.
    EXPECT_EQ(zelt_io_list_usb(buffer, sizeof buffer, &length, 0), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(length, 0);
    char out[256] = {};
    EXPECT_EQ(zelt_io_get_vidpid(out), -8);
}

}  // namespace
