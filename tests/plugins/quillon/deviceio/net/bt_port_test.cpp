// Bluetooth ports. The test machine has no Bluetooth (Wine offers no RFCOMM
// sockets), so only what happens without it can be shown: the port is
// created and configured, opening fails with the system's error and leaves
// the port closed.
#include <gtest/gtest.h>

#include "net_port.h"

namespace {

TEST(BtPort, OpenWithoutBluetoothFailsAndLeavesThePortClosed) {
    TestPort port;
    ASSERT_EQ(0, port.create("zelt:/dev/bus/Bluetooth/DEVICE?address=1A2B3C4D5E6F"));
    const int result = zelt_io_open(port.get());
    EXPECT_GT(result, 0);  // a Windows Sockets error, passed through
    EXPECT_EQ(result, zelt_io_open(port.get()));  // not "already open"
    int done = -1;
    char buffer[4] = {};
    EXPECT_EQ(ZELT_IO_ERR_NOT_OPEN, zelt_io_write(port.get(), "abc", 0, 3, &done));
    EXPECT_EQ(ZELT_IO_ERR_NOT_OPEN, zelt_io_read(port.get(), buffer, 0, 3, &done));
    EXPECT_EQ(0, zelt_io_close(port.get()));
    EXPECT_EQ(0, zelt_io_kill(port.get()));
}

}  // namespace
