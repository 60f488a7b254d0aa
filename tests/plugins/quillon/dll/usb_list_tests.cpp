// The USB printer list exports on a machine without USB printers, as Wine
// is: the real device enumeration runs and finds nothing.
#include "brevlin_dll.h"

#include <string.h>

namespace {

TEST(DllUsbList, ListsNoPrinterUnderWine)
{
    char buffer[64];
    memset(buffer, 'x', sizeof buffer);
    int length = -1;
    EXPECT_EQ(0, ZELT(zelt_io_list_usb)(buffer, sizeof buffer, &length, 0));
    EXPECT_STREQ("", buffer);
    EXPECT_EQ(0, length);

    // By spooler port: no printer listed at all.
    strcpy(buffer, "USB001");
    length = -1;
    EXPECT_EQ(ZELT_IO_ERR_UNKNOWN_MODEL, ZELT(zelt_io_list_usb)(buffer, sizeof buffer, &length, 1));
    EXPECT_EQ(0, length);
    EXPECT_EQ(ZELT_IO_ERR_NOT_SUPPORTED, ZELT(zelt_io_list_usb)(buffer, sizeof buffer, &length, 2));
    EXPECT_EQ(ZELT_IO_ERR_UNKNOWN_MODEL, ZELT(zelt_io_list_usb)(buffer, sizeof buffer, &length, 7));
}

TEST(DllUsbList, FindsNoVendorAndProductId)
{
    char out[256];
    memset(out, 'x', sizeof out);
    EXPECT_EQ(ZELT_IO_ERR_UNKNOWN_MODEL, ZELT(zelt_io_get_vidpid)(out));
    EXPECT_EQ(ZELT_IO_ERR_PARAM, ZELT(zelt_io_get_vidpid)(nullptr));
}

} // namespace
