// Bluetooth ports. The test machine has no Bluetooth (Wine offers no RFCOMM
// sockets), so a connection cannot be made here. What can be shown: the
// socket address the driver would connect to, and that opening fails with
// the system's error and leaves the port closed.
#include <winsock2.h>
#include <ws2bth.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "test_port.h"
#include "plugins/quillon/deviceio/io_driver.h"
#include "plugins/quillon/deviceio/io_socket_port.h"

namespace {

struct AddressCase {
    const char* address;
    unsigned long long expected;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.address; }

class BtPortAddress : public ::testing::TestWithParam<AddressCase> {};

// The address the driver builds before it connects: the device address read
// as hexadecimal, the RFCOMM service class and channel 1.
TEST_P(BtPortAddress, BecomesTheRfcommSocketAddress) {
    TestPort port;
    ASSERT_EQ(0, port.create(std::string("zelt:/dev/bus/BT/DEVICE?address=") + GetParam().address));
    auto& sock = *static_cast<io_socket_port*>(port.get()->driver->context);
    sock.family->build_address(sock);

    ASSERT_EQ(static_cast<int>(sizeof(SOCKADDR_BTH)), sock.address_length);
    const auto& bth = reinterpret_cast<const SOCKADDR_BTH&>(sock.address);
    EXPECT_EQ(AF_BTH, bth.addressFamily);
    EXPECT_EQ(GetParam().expected, bth.btAddr);
    EXPECT_EQ(1u, bth.port);
    const GUID rfcomm = {0x00000003, 0x0000, 0x1000, {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB}};
    EXPECT_EQ(0, std::memcmp(&rfcomm, &bth.serviceClassId, sizeof rfcomm));
    EXPECT_EQ(AF_BTH, sock.family->address_family);
    EXPECT_EQ(BTHPROTO_RFCOMM, sock.family->protocol);
}

INSTANTIATE_TEST_SUITE_P(Addresses, BtPortAddress,
                         ::testing::Values(AddressCase{"1A2B3C4D5E6F", 0x1A2B3C4D5E6FULL},
                                           AddressCase{"00a0c9fe0001", 0x00A0C9FE0001ULL},
                                           AddressCase{"FFFFFFFFFFFFFFFF", ~0ULL}));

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
