/*
 * Checks getUSBPrinterList, which writes one entry per qualifying printer and joins the entries
 * with '|', with no bar after the last. Each entry is "USB," then serial, serial, model, the VID
 * and PID part of the hardware id, spooler port and location. The whole buffer is zeroed. An entry
 * that does not fit is skipped, while a later, shorter one may still go in, and each entry is cut
 * at 255 bytes including its bar. Printers are presented through PresentPrinters, and a scratch
 * pattern file adds qualifying ids.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugins/quillon/deviceio/usb/usb_printer_list.h"
#include "usb_test_support.h"

namespace {

using usb_test::PresentPrinters;
using usb_test::printer;

// The entries two_printers() must produce; the hardware id keeps only its VID and PID, dropping
// REV.
const char first_entry[] = "USB,A1B2C3;A1B2C3;ModelName;VID_3E91&PID_6001;USB001;Port_#0001.Hub_#0003";
const char second_entry[] = "USB,Q9;Q9;Other;VID_3E91&PID_9007;USB002;Port_#0002.Hub_#0003";

std::vector<UsbPrinterIdentity> two_printers() {
    return {printer("USB\\VID_3E91&PID_6001&REV_0100", "Port_#0001.Hub_#0003", "A1B2C3", "ModelName", "USB001"),
            printer("USB\\VID_3E91&PID_9007&REV_0200", "Port_#0002.Hub_#0003", "Q9", "Other", "USB002")};
}

// Size bytes are passed with 16 guard bytes behind them; strnlen keeps the text within size even
// if no terminator was written.
std::string list(int size, int* result = nullptr) {
    std::vector<char> buffer(static_cast<std::size_t>(size) + 16, 'x');
    const int code = getUSBPrinterList(buffer.data(), size);
    if (result) *result = code;
    // Nothing is written past size bytes.
    for (std::size_t i = static_cast<std::size_t>(size); i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 'x') << "byte " << i;
    return std::string(buffer.data(), strnlen(buffer.data(), static_cast<std::size_t>(size)));
}

TEST(UsbPrinterList, SeparatesEntriesWithoutAFinalBar) {
    PresentPrinters present(two_printers());
    int result = -99;
    EXPECT_EQ(list(4096, &result), std::string(first_entry) + "|" + second_entry);
    EXPECT_EQ(result, 0);
}

TEST(UsbPrinterList, NoPrinterGivesAnEmptyText) {
    PresentPrinters present({});
    int result = -99;
    EXPECT_EQ(list(4096, &result), "");
    EXPECT_EQ(result, 0);
}

// Every byte after the text is zero, not just the terminator.
TEST(UsbPrinterList, ZeroesTheWholeBuffer) {
    PresentPrinters present(two_printers());
    std::vector<char> buffer(300, 'x');
    ASSERT_EQ(getUSBPrinterList(buffer.data(), 300), 0);
    const std::size_t text = std::strlen(buffer.data());
    for (std::size_t i = text; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '\0') << "byte " << i;
}

struct BufferCase {
    int size;
    const char* expected;
};

TEST(UsbPrinterList, KeepsOnlyTheEntriesThatFit) {
    PresentPrinters present(two_printers());
    // first_entry is 73 characters, so first is 74; second_entry is 61, so second is 62. An entry
    // fits when its length plus bar is below the room left.
    const int first = static_cast<int>(std::strlen(first_entry)) + 1;   // with its "|"
    const int second = static_cast<int>(std::strlen(second_entry)) + 1;
    const std::string both = std::string(first_entry) + "|" + second_entry;
    // Size 74 cannot take the first entry, which needs 75, but the second needs only 63 and fits;
    // size 62 takes neither.
    const BufferCase cases[] = {
        {first + second + 1, both.c_str()},
        {first + second, first_entry},  // the second entry needs room for a terminator
        {first + 1, first_entry},
        {first, second_entry},          // the first does not fit, the shorter second does
        {second + 1, second_entry},
        {second, ""},
        {1, ""},
    };
    for (const BufferCase& c : cases) {
        int result = -99;
        EXPECT_EQ(list(c.size, &result), c.expected) << "size " << c.size;
        EXPECT_EQ(result, 0) << "size " << c.size;
    }
}

// Printers missing a device path, hardware id or location are dropped, and P4 does not qualify. P5
// qualifies through the pattern file and P6 as the guarded device; helper defaults give model
// Model and port USB001.
TEST(UsbPrinterList, ListsOnlyQualifyingPrintersWithReadableProperties) {
    usb_test::ScratchDirectory dir;
    dir.write("vidpid_cfg.txt", "VID_ABCD&PID_0102\n");
    auto no_path = printer("USB\\VID_3E91&PID_0001&REV_0100", "Port_#0001.Hub_#0001", "P1");
    no_path.has_device_path = false;
    auto no_id = printer("USB\\VID_3E91&PID_0002&REV_0100", "Port_#0001.Hub_#0002", "P2");
    no_id.has_hardware_id = false;
    auto no_location = printer("USB\\VID_3E91&PID_0003&REV_0100", "Port_#0001.Hub_#0003", "P3");
    no_location.has_location = false;
    PresentPrinters present({no_path, no_id, no_location,
                             printer("USB\\VID_1234&PID_0001&REV_0100", "Port_#0001.Hub_#0004", "P4"),
                             printer("USB\\VID_ABCD&PID_0102&REV_0100", "Port_#0001.Hub_#0005", "P5"),
                             printer("USB\\VID_0FE6&PID_811E&REV_0100", "Port_#0001.Hub_#0006", "P6")});
    EXPECT_EQ(list(4096),
              "USB,P5;P5;Model;VID_ABCD&PID_0102;USB001;Port_#0001.Hub_#0005|"
              "USB,P6;P6;Model;VID_0FE6&PID_811E;USB001;Port_#0001.Hub_#0006");
}

struct EntryCase {
    const char* hardware_id;
    const char* instance_id;
    const char* bus_relation;
    const char* expected;
};

TEST(UsbPrinterList, FillsMissingPartsWithBlanks) {
    const EntryCase cases[] = {
        // A printer without a serial number shows its instance's own last part.
        {"USB\\VID_3E91&PID_6001&REV_0100", "USB\\VID_3E91&PID_6001\\6&2A1B3C4D&0&1",
         "USBPRINT\\M\\7&1&0&USB003", "USB,6&2A1B3C4D&0&1;6&2A1B3C4D&0&1;M;VID_3E91&PID_6001;USB003;L|"},
        {"usb\\vid_3e91&pid_6001&rev_0100", "NOSLASH", "", "USB, ; ; ;VID_3E91&PID_6001;;L|"},
        // Four characters follow "PID_" here, fewer than the five required.
        {"USB\\VID_3E91&PID_6001", "USB\\X\\S", "USBPRINT\\M\\7&1&0&LPT1", "USB,S;S;M;VID_3E91&PID_ ;;L|"},
        {"USB\\VID_3E91&PID_", "USB\\X\\S", "PRN\\M", "USB,S;S;M;VID_3E91&PID_ ;;L|"},
    };
    // The serial fields come from the instance id's last part after a backslash, or a blank if it
    // has none. Model and port come from the bus relation's parts: LPT1 or no port part leaves the
    // port empty, and a missing model is a blank.
    for (const EntryCase& c : cases) {
        // The serial given here appears in no expected entry.
        UsbPrinterIdentity p = printer(c.hardware_id, "L", "unused");
        p.instance_id = c.instance_id;
        p.bus_relation = c.bus_relation;
        PresentPrinters present({p});
        // The one entry of the list, without its separator.
        EXPECT_EQ(list(4096) + "|", c.expected) << c.hardware_id << " " << c.instance_id;
    }
}

// The 300-character location makes the first entry longer than 255 bytes. It is cut to 254
// characters plus its bar at text[254], and the second entry follows whole.
TEST(UsbPrinterList, CutsALongEntryButKeepsItsSeparator) {
    PresentPrinters present({printer("USB\\VID_3E91&PID_6001&REV_0100", std::string(300, 'L'), "S1"),
                             printer("USB\\VID_3E91&PID_6002&REV_0100", "Port_#0002.Hub_#0001", "S2")});
    const std::string text = list(4096);
    ASSERT_EQ(text.size(), 255u + std::strlen("USB,S2;S2;Model;VID_3E91&PID_6002;USB001;Port_#0002.Hub_#0001"));
    EXPECT_EQ(text.substr(0, 45), "USB,S1;S1;Model;VID_3E91&PID_6001;USB001;LLLL");
    EXPECT_EQ(text[254], '|');
    EXPECT_EQ(text.substr(255), "USB,S2;S2;Model;VID_3E91&PID_6002;USB001;Port_#0002.Hub_#0001");
}

TEST(UsbPrinterList, RejectsAMissingBufferAndReportsAFailedClassList) {
    char buffer[16] = "keep";
    {
        PresentPrinters present(two_printers());
        // A null buffer or zero size returns -1 and leaves the buffer alone; a simulated failure,
        // positive or negative, is returned with the buffer emptied.
        EXPECT_EQ(getUSBPrinterList(nullptr, 16), -1);
        EXPECT_EQ(getUSBPrinterList(buffer, 0), -1);
        EXPECT_STREQ(buffer, "keep");
    }
    for (int error : {-300, 5}) {
        PresentPrinters present(two_printers(), error);
        EXPECT_EQ(getUSBPrinterList(buffer, sizeof buffer), error);
        EXPECT_STREQ(buffer, "");
    }
}

TEST(UsbPrinterList, RealEnumerationFindsNoPrinterUnderWine) {
    // The real SetupAPI path: Wine presents no USB printer.
    char buffer[256];
    std::memset(buffer, 'x', sizeof buffer);
    // Without a presentation the real enumeration runs; the 'x' fill shows that the empty text is
    // written, not left over.
    EXPECT_EQ(getUSBPrinterList(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

}  // namespace
