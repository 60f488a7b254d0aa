// TCP and Bluetooth ports: what their URIs accept, their defaults and the
// operations that need no printer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>

#include "loopback_peer.h"
#include "test_port.h"
#include "plugins/quillon/deviceio/io_driver.h"
#include "plugins/quillon/deviceio/io_socket_port.h"

namespace {

// text is given to create; result is the expected code. Accepted texts also give the expected port
// type and the URI the port reports back: the short "NET,ip[,port]" and "BT,address" forms come
// back as full URIs with the default port or pin filled in.
struct UriCase {
    const char* text;
    int result;
    int type;               // when created
    const char* canonical;  // when created
};

// Addresses other than 127.0.0.1 are only parsed here, never connected to.
const UriCase kUriCases[] = {
    {"zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5", 0, ZELT_IO_PORT_NET,
     "zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5"},
    {"zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5+port=0x238C", 0, ZELT_IO_PORT_NET,
     "zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5+port=0x238C"},
    {"NET,10.0.0.5", 0, ZELT_IO_PORT_NET, "zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5+port=9100"},
    {" NET , 10.0.0.5 , 9101 ", 0, ZELT_IO_PORT_NET,
     "zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5+port=9101"},
    {"zelt:/dev/bus/NET/DEVICE?port=9100", ZELT_IO_ERR_INVALID_SETTING, 0, nullptr},
    {"zelt:/dev/bus/NET/DEVICE?ip=printer.local", ZELT_IO_ERR_INVALID_SETTING, 0, nullptr},
    {"zelt:/dev/bus/NET/DEVICE?ip=", ZELT_IO_ERR_INVALID_SETTING, 0, nullptr},
    // Numbers that are no TCP port.
    {"zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5+port=74636", ZELT_IO_ERR_INVALID_SETTING, 0, nullptr},
    {"NET,10.0.0.5,0", ZELT_IO_ERR_INVALID_SETTING, 0, nullptr},
    {"NET,10.0.0.5,-9100", ZELT_IO_ERR_INVALID_SETTING, 0, nullptr},
    {"NET,10.0.0.5,65535", 0, ZELT_IO_PORT_NET, "zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5+port=65535"},
    {"zelt:/dev/bus/Bluetooth/DEVICE?address=1A2B3C4D5E6F", 0, ZELT_IO_PORT_BLUETOOTH,
     "zelt:/dev/bus/Bluetooth/DEVICE?address=1A2B3C4D5E6F"},
    {"zelt:/dev/bus/BT/DEVICE?address=1a2b3c4d5e6f+pin=1234", 0, ZELT_IO_PORT_BLUETOOTH,
     "zelt:/dev/bus/BT/DEVICE?address=1a2b3c4d5e6f+pin=1234"},
    {"BT,1A2B3C4D5E6F", 0, ZELT_IO_PORT_BLUETOOTH,
     "zelt:/dev/bus/BT/DEVICE?address=1A2B3C4D5E6F+pin=8602"},
    {"zelt:/dev/bus/BT/DEVICE?pin=1234", ZELT_IO_ERR_INVALID_SETTING, 0, nullptr},
    {"zelt:/dev/bus/BT/DEVICE?address=XYZ", ZELT_IO_ERR_INVALID_SETTING, 0, nullptr},
};

// Names each generated case by its text in test output.
void PrintTo(const UriCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class SocketPortUri : public ::testing::TestWithParam<UriCase> {};

TEST_P(SocketPortUri, IsAcceptedOrRefused) {
    const UriCase& c = GetParam();
    TestPort port;
    // A refused text must not leave a port behind, so get() has to be null.
    ASSERT_EQ(c.result, port.create(c.text));
    if (c.result != 0) {
        EXPECT_EQ(nullptr, port.get());
        return;
    }
    EXPECT_EQ(c.type, port.get()->type);
    EXPECT_EQ(c.canonical, port.uri());
}

INSTANTIATE_TEST_SUITE_P(Texts, SocketPortUri, ::testing::ValuesIn(kUriCases));

// One NET and one BT URI, so every unopened-port test runs against both socket families.
const char* const kBothKinds[] = {"zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5",
                                  "zelt:/dev/bus/BT/DEVICE?address=1A2B3C4D5E6F"};

class SocketPortUnopened : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_EQ(0, port.create(GetParam())); }
    TestPort port;
};

TEST_P(SocketPortUnopened, HasTheDefaultTimeouts) {
    zelt_io_timeouts t{};
    ASSERT_EQ(0, zelt_io_get_timeout(port.get(), &t));
    EXPECT_EQ(10, t.read_interval);
    EXPECT_EQ(0, t.read_multiplier);
    EXPECT_EQ(2000, t.read_constant);
    EXPECT_EQ(0, t.write_multiplier);
    EXPECT_EQ(2000, t.write_constant);
    EXPECT_EQ(2000, t.connect);
}

TEST_P(SocketPortUnopened, KeepsTheTimeoutsItIsGiven) {
    // The six values go in this order: read interval, read multiplier, read constant, write
    // multiplier, write constant, connect. Distinct values show that none is dropped or swapped.
    ASSERT_EQ(0, zelt_io_set_timeout(port.get(), 1, 2, 3, 4, 5, 6));
    zelt_io_timeouts t{};
    ASSERT_EQ(0, zelt_io_get_timeout(port.get(), &t));
    EXPECT_EQ(1, t.read_interval);
    EXPECT_EQ(2, t.read_multiplier);
    EXPECT_EQ(3, t.read_constant);
    EXPECT_EQ(4, t.write_multiplier);
    EXPECT_EQ(5, t.write_constant);
    EXPECT_EQ(6, t.connect);
}

TEST_P(SocketPortUnopened, RefusesTransfersUntilOpened) {
    char buffer[16] = "abc";
    // done is set to -1 before each call, so the expected 0 proves that call wrote it. Closing a
    // port that was never opened still succeeds.
    int done = -1;
    EXPECT_EQ(ZELT_IO_ERR_NOT_OPEN, zelt_io_write(port.get(), buffer, 0, 3, &done));
    EXPECT_EQ(0, done);
    done = -1;
    EXPECT_EQ(ZELT_IO_ERR_NOT_OPEN, zelt_io_read(port.get(), buffer, 0, 3, &done));
    EXPECT_EQ(0, done);
    done = -1;
    EXPECT_EQ(ZELT_IO_ERR_NOT_OPEN, zelt_io_readexist(port.get(), buffer, 0, 3, &done));
    EXPECT_EQ(0, done);
    EXPECT_EQ(0, zelt_io_close(port.get()));
}

TEST_P(SocketPortUnopened, HasNoControlsAndNothingToFlush) {
    int returned = -1;
    // Even a refused control call sets returned to 0. Flush has nothing to do and succeeds.
    EXPECT_EQ(ZELT_IO_ERR_NOT_IMPLEMENTED,
              zelt_io_control(port.get(), 1, 0, nullptr, 0, nullptr, 0, &returned));
    EXPECT_EQ(0, returned);
    EXPECT_EQ(0, zelt_io_flush(port.get()));
}

TEST_P(SocketPortUnopened, LeavesATooSmallUriBufferEmpty) {
    // Both URIs are longer than 10 bytes. On ZELT_IO_ERR_BUFFER the 10 given bytes must be zeroed,
    // and byte 10 must keep its 'x'.
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    int length = -1;
    EXPECT_EQ(ZELT_IO_ERR_BUFFER, zelt_io_get_uri(port.get(), buffer, 10, &length));
    EXPECT_EQ(std::string(10, '\0'), std::string(buffer, 10));
    EXPECT_EQ('x', buffer[10]);  // nothing written past the given size
}

TEST_P(SocketPortUnopened, TakesANewUriAsItsOwn) {
    // Appending "+extra=1" keeps the ip or address option, so the new URI is valid. The "?x=1" URI
    // has neither option and is refused.
    const std::string text = std::string(GetParam()) + "+extra=1";
    ASSERT_EQ(0, zelt_io_set_uri(port.get(), text.c_str()));
    EXPECT_EQ(text, port.uri());
    EXPECT_EQ(ZELT_IO_ERR_INVALID_SETTING,
              zelt_io_set_uri(port.get(), "zelt:/dev/bus/NET/DEVICE?x=1"));
    EXPECT_EQ(text, port.uri());  // a refused URI leaves the port as it was
}

INSTANTIATE_TEST_SUITE_P(Kinds, SocketPortUnopened, ::testing::ValuesIn(kBothKinds));

// ip is dotted text, turned into network order by inet_addr for the comparison; port is in host
// order.
struct AddressCase {
    const char* text;
    const char* ip;
    unsigned short port;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class NetPortAddress : public ::testing::TestWithParam<AddressCase> {};

// The address the driver builds before it connects; nothing is connected
// here. A port option that is missing or unreadable means 9100.
TEST_P(NetPortAddress, IsTheIpAndPortOfTheUri) {
    const AddressCase& c = GetParam();
    TestPort port;
    ASSERT_EQ(0, port.create(c.text));
    // Reaches into the driver context as io_socket_port and builds the address directly, without
    // opening a connection.
    auto& sock = *static_cast<io_socket_port*>(port.get()->driver->context);
    sock.family->build_address(sock);
    ASSERT_EQ(static_cast<int>(sizeof(sockaddr_in)), sock.address_length);
    const auto& in = reinterpret_cast<const sockaddr_in&>(sock.address);
    EXPECT_EQ(AF_INET, in.sin_family);
    EXPECT_EQ(inet_addr(c.ip), in.sin_addr.s_addr);
    EXPECT_EQ(c.port, ntohs(in.sin_port));
}

// 0x238C is 9100, so that case gives 9100 whether the hex value is read or the default is used.
// "abc" is unreadable and also yields 9100.
INSTANTIATE_TEST_SUITE_P(
    Texts, NetPortAddress,
    ::testing::Values(AddressCase{"NET,10.0.0.5", "10.0.0.5", 9100},
                      AddressCase{"NET,10.0.0.5,515", "10.0.0.5", 515},
                      AddressCase{"zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5+port=0x238C", "10.0.0.5", 9100},
                      AddressCase{"zelt:/dev/bus/NET/DEVICE?ip=192.168.1.10+port=abc", "192.168.1.10", 9100},
                      AddressCase{"zelt:/dev/bus/NET/DEVICE?ip=192.168.1.10", "192.168.1.10", 9100}));

// The port option is read as C's "%i" reads it: decimal, 0x hexadecimal or
// 0 octal. Each form must reach the loopback peer's real port.
TEST(NetPortOption, PortIsReadInEveryIntegerNotation) {
    LoopbackPeer peer;
    char forms[3][16];
    // For a peer on port 50000 the three forms are "50000", "0xC350" and "0141520". Sixteen bytes
    // hold the longest form, "0177777" for port 65535.
    std::snprintf(forms[0], sizeof forms[0], "%u", peer.port());
    std::snprintf(forms[1], sizeof forms[1], "0x%X", peer.port());
    std::snprintf(forms[2], sizeof forms[2], "0%o", peer.port());
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        TestPort port;
        ASSERT_EQ(0, port.create(std::string("zelt:/dev/bus/NET/DEVICE?ip=127.0.0.1+port=") + form));
        // Only an accepted connection proves the form reached the real port; an open that used the
        // default 9100 would not reach this peer.
        ASSERT_EQ(0, zelt_io_open(port.get()));
        PeerConnection connection = peer.accept();
        EXPECT_TRUE(connection.valid());
    }
}

}  // namespace
