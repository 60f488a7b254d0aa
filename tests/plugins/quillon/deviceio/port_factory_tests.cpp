// The port factory, the handle checks of every port operation and the
// library reference each port holds.
#include "plugins/quillon/deviceio/io_driver.h"
#include "plugins/quillon/deviceio/io_driver_table.h"
#include "library_lock_probe.h"
#include "zelt_io.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

struct FactoryCase {
    const char* text;
    int result;
};

// Texts the factory refuses; the last ones are refused by the driver's own
// set_uri, after the record and the driver were made.
const FactoryCase kRefused[] = {
    {"zelt:/dev/bus/FILE/x", ZELT_IO_ERR_NOT_SUPPORTED},
    {"zelt:/dev/bus/com/COM3", ZELT_IO_ERR_NOT_SUPPORTED},  // bus names are case-sensitive
    {"zelt:/dev/bus/buf/DEVICE", ZELT_IO_ERR_NOT_SUPPORTED},
    {"zelt:/dev/bus/XYZ/DEVICE", ZELT_IO_ERR_NOT_SUPPORTED},
    {"zelt:/dev/bus//DEVICE", ZELT_IO_ERR_NOT_SUPPORTED},
    {"FILE,out.prn", ZELT_IO_ERR_NOT_SUPPORTED},  // converts, then the bus is refused
    {"filename,out.prn", ZELT_IO_ERR_NOT_SUPPORTED},
    {"AB", ZELT_IO_ERR_INVALID_SETTING},
    {"", ZELT_IO_ERR_INVALID_SETTING},
    {"XYZ,1", ZELT_IO_ERR_INVALID_SETTING},  // the conversion's -4 is reported as -301
    {"Bluetooth,1A2B3C4D5E6F", ZELT_IO_ERR_INVALID_SETTING},  // legacy Bluetooth needs "BT"
    {"COM3", ZELT_IO_ERR_INVALID_SETTING},                    // too few fields
    {"NET", ZELT_IO_ERR_INVALID_SETTING},
    {"zelt:/dev/bus/USB", ZELT_IO_ERR_INVALID_SETTING},
    {"NET,10.0.0.5, ", ZELT_IO_ERR_INVALID_SETTING},  // an empty third field is the port
    {"zelt:/dev/bus/NET/DEVICE?ip=10.0.0.5+port=", ZELT_IO_ERR_INVALID_SETTING},
    {"zelt:/dev/bus/NET/DEVICE?port=9100", ZELT_IO_ERR_INVALID_SETTING},  // no ip
    {"zelt:/dev/bus/BT/DEVICE?pin=8602", ZELT_IO_ERR_INVALID_SETTING},   // no address
};

// Each refused text must leave the caller's pointer as it was, so a factory that writes the output
// on failure fails the check. After the loop no library reference may remain. That includes the
// texts refused only by set_uri, after the record and driver had already been made.
TEST(PortFactory, RefusesUnsupportedAndInvalidTextsWithoutTouchingOut)
{
    for (const FactoryCase& c : kRefused) {
        // An odd fixed value rather than nullptr, so the test can tell an untouched pointer from
        // one the factory cleared.
        zelt_io_port* const sentinel = reinterpret_cast<zelt_io_port*>(0x1234);
        zelt_io_port* port = sentinel;
        EXPECT_EQ(c.result, zelt_io_port_creator(&port, c.text)) << c.text;
        EXPECT_EQ(sentinel, port) << c.text;
    }
    EXPECT_FALSE(library_lock_is_live()) << "a refused text kept its reference";
}

// A null text counts as a bad setting, while a null output pointer is a parameter error. The first
// call must also leave port at nullptr.
TEST(PortFactory, RefusesNullArguments)
{
    zelt_io_port* port = nullptr;
    EXPECT_EQ(ZELT_IO_ERR_INVALID_SETTING, zelt_io_port_creator(&port, nullptr));
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_port_creator(nullptr, "BUF"));
    EXPECT_EQ(nullptr, port);
    EXPECT_FALSE(library_lock_is_live());
}

// Every bus name reaches its port type, and every type but FILE has a driver.
struct BusCase {
    const char* text;
    int type;
};

// Legacy type names match in any case ("bt", "buf"), but URI bus names do not:
// "zelt:/dev/bus/buf/DEVICE" is refused in kRefused. "Bluetooth" is accepted as a URI bus yet
// refused as a legacy type.
const BusCase kBuses[] = {
    {"zelt:/dev/bus/COM/COM3?baudrate=9600+parity=n+bytesize=8+stopbits=1+flowcontrol=n",
     ZELT_IO_PORT_SERIAL},
    {"zelt:/dev/bus/BSP/COM4?baudrate=9600+parity=n+bytesize=8+stopbits=1+flowcontrol=n",
     ZELT_IO_PORT_SERIAL},
    {"COM3,9600", ZELT_IO_PORT_SERIAL},
    {"zelt:/dev/bus/LPT/LPT1", ZELT_IO_PORT_PARALLEL},
    {"LPT1", ZELT_IO_PORT_PARALLEL},
    {"zelt:/dev/bus/USB/DEVICE", ZELT_IO_PORT_USB},
    {"USB,a1b2c3", ZELT_IO_PORT_USB},
    {"zelt:/dev/bus/NET/DEVICE?ip=127.0.0.1", ZELT_IO_PORT_NET},
    {"NET,127.0.0.1,9100", ZELT_IO_PORT_NET},
    {"zelt:/dev/bus/BT/DEVICE?address=1A2B3C4D5E6F", ZELT_IO_PORT_BLUETOOTH},
    {"zelt:/dev/bus/Bluetooth/DEVICE?address=1A2B3C4D5E6F", ZELT_IO_PORT_BLUETOOTH},
    {"bt,1A2B3C4D5E6F", ZELT_IO_PORT_BLUETOOTH},
    {"zelt:/dev/bus/BUF/DEVICE", ZELT_IO_PORT_BUFFER},
    {"BUF", ZELT_IO_PORT_BUFFER},
    {"buf,anything", ZELT_IO_PORT_BUFFER},
};

// Each text must give a record carrying magic 60 and the expected type. Destroy must succeed and
// release the reference each port takes; that is checked once, after every port is gone.
TEST(PortFactory, PicksThePortTypeByBusName)
{
    for (const BusCase& c : kBuses) {
        zelt_io_port* port = nullptr;
        ASSERT_EQ(ZELT_IO_OK, zelt_io_port_creator(&port, c.text)) << c.text;
        ASSERT_NE(nullptr, port);
        EXPECT_EQ(60, port->magic);
        EXPECT_EQ(c.type, port->type) << c.text;
        EXPECT_EQ(ZELT_IO_OK, zelt_io_port_destroy(port));
    }
    EXPECT_FALSE(library_lock_is_live()) << "a destroyed port kept its reference";
}

// The legacy string has only a name and a baud rate, so the conversion fills parity n, bytesize 8,
// stopbits 1 and flowcontrol n. get_uri then returns the very same text for both ports.
TEST(PortFactory, SerialPortsFromUriAndLegacyStringAreEqual)
{
    const char uri[] = "zelt:/dev/bus/COM/COM3?baudrate=9600+parity=n+bytesize=8+stopbits=1+flowcontrol=n";
    zelt_io_port* from_uri = nullptr;
    zelt_io_port* from_legacy = nullptr;
    ASSERT_EQ(ZELT_IO_OK, zelt_io_port_creator(&from_uri, uri));
    ASSERT_EQ(ZELT_IO_OK, zelt_io_port_creator(&from_legacy, "COM3,9600"));
    char a[256] = {};
    char b[256] = {};
    int length = 0;
    EXPECT_EQ(ZELT_IO_OK, zelt_io_get_uri(from_uri, a, sizeof a, &length));
    EXPECT_EQ(ZELT_IO_OK, zelt_io_get_uri(from_legacy, b, sizeof b, &length));
    EXPECT_STREQ(uri, a);
    EXPECT_STREQ(uri, b);
    EXPECT_EQ(from_uri->type, from_legacy->type);
    zelt_io_port_destroy(from_uri);
    zelt_io_port_destroy(from_legacy);
}

TEST(PortFactory, CutsTextToItsFirst255Characters)
{
    // Valid once cut: the option value simply ends at character 255.
    std::string text = "zelt:/dev/bus/BUF/DEVICE?pad=" + std::string(400, 'x');
    zelt_io_port* port = nullptr;
    ASSERT_EQ(ZELT_IO_OK, zelt_io_port_creator(&port, text.c_str()));
    zelt_io_port_destroy(port);

    // Cut right after "=": an option without its value.
    text = "zelt:/dev/bus/BUF/DEVICE?" + std::string(255 - 26, 'y') + "=" + "z";
    // The 25-character prefix plus 229 'y', '=' and 'z' makes 256 characters. '=' is the 255th and
    // 'z' is cut off, leaving an option with no value.
    ASSERT_EQ(256u, text.size());
    port = nullptr;
    EXPECT_EQ(ZELT_IO_ERR_INVALID_SETTING, zelt_io_port_creator(&port, text.c_str()));
    EXPECT_EQ(nullptr, port);
}

// Each operation pointer in the record must equal the export of the same name, so a holder calling
// through the record gets the same handle and argument checks.
TEST(PortFactory, FillsThePublicOperationPointers)
{
    zelt_io_port* port = nullptr;
    ASSERT_EQ(ZELT_IO_OK, zelt_io_port_creator(&port, "BUF"));
    EXPECT_EQ(&zelt_io_set_uri, port->set_uri);
    EXPECT_EQ(&zelt_io_get_uri, port->get_uri);
    EXPECT_EQ(&zelt_io_open, port->open);
    EXPECT_EQ(&zelt_io_close, port->close);
    EXPECT_EQ(&zelt_io_kill, port->kill);
    EXPECT_EQ(&zelt_io_flush, port->flush);
    EXPECT_EQ(&zelt_io_set_timeout, port->set_timeout);
    EXPECT_EQ(&zelt_io_get_timeout, port->get_timeout);
    EXPECT_EQ(&zelt_io_write, port->write);
    EXPECT_EQ(&zelt_io_read, port->read);
    EXPECT_EQ(&zelt_io_readexist, port->readexist);
    EXPECT_EQ(&zelt_io_control, port->control);

    // A holder of the record calls the operations through it.
    int done = -1;
    EXPECT_EQ(ZELT_IO_OK, port->open(port));
    EXPECT_EQ(ZELT_IO_OK, port->write(port, "abc", 0, 3, &done));
    EXPECT_EQ(3, done);
    // The fourth byte stays 0 so the three bytes read back compare as a C string.
    char back[4] = {};
    EXPECT_EQ(ZELT_IO_OK, port->read(port, back, 0, 3, &done));
    EXPECT_STREQ("abc", back);
    EXPECT_EQ(ZELT_IO_OK, zelt_io_port_destroy(port));
}

// Calls every exported port operation on one handle; returns their results.
std::vector<int> call_every_operation(zelt_io_port* port)
{
    char buffer[16] = {};
    int number = 0;
    zelt_io_timeouts timeouts = {};
    // List initialization runs these calls left to right, so destroy comes last and cannot free a
    // valid handle before the others see it. The other arguments are non-null, so a refusal comes
    // from the handle.
    return {
        zelt_io_set_uri(port, "zelt:/dev/bus/BUF/DEVICE"),
        zelt_io_get_uri(port, buffer, sizeof buffer, &number),
        zelt_io_open(port),
        zelt_io_close(port),
        zelt_io_kill(port),
        zelt_io_flush(port),
        zelt_io_set_timeout(port, 1, 2, 3, 4, 5, 6),
        zelt_io_get_timeout(port, &timeouts),
        zelt_io_write(port, buffer, 0, 1, &number),
        zelt_io_read(port, buffer, 0, 1, &number),
        zelt_io_readexist(port, buffer, 0, 1, &number),
        zelt_io_control(port, 1, 0, buffer, 1, buffer, 1, &number),
        zelt_io_port_destroy(port),
    };
}

TEST(PortOperations, RejectNullHandle)
{
    for (int result : call_every_operation(nullptr))
        EXPECT_EQ(ZELT_IO_ERR_HANDLE, result);
}

// creator2 fills the type and operation pointers but not magic 60. Every export therefore refuses
// the record, destroy included, and no library reference is taken.
TEST(PortOperations, RejectPortMadeByCreator2Alone)
{
    zelt_io_port* port = nullptr;
    ASSERT_EQ(ZELT_IO_OK, zelt_io_port_creator2(&port, ZELT_IO_PORT_BUFFER));
    ASSERT_NE(nullptr, port);
    EXPECT_NE(60, port->magic);
    EXPECT_EQ(ZELT_IO_PORT_BUFFER, port->type);
    EXPECT_EQ(&zelt_io_write, port->write);
    for (int result : call_every_operation(port))
        EXPECT_EQ(ZELT_IO_ERR_HANDLE, result);
    EXPECT_FALSE(library_lock_is_live());
    // Nothing can destroy it through the exports; release it by hand.
    io_driver_of_type(ZELT_IO_PORT_BUFFER)->free(port->driver);
    // The record is freed after its driver, because the driver is reached through port->driver.
    free(port);
}

// A magic one off from 60 is enough for every operation to refuse the handle. Setting it back to
// 60 lets destroy release the port and its reference.
TEST(PortOperations, RejectHandleWithWrongMagic)
{
    zelt_io_port* port = nullptr;
    ASSERT_EQ(ZELT_IO_OK, zelt_io_port_creator(&port, "BUF"));
    port->magic = 61;
    for (int result : call_every_operation(port))
        EXPECT_EQ(ZELT_IO_ERR_HANDLE, result);
    port->magic = 60;
    EXPECT_EQ(ZELT_IO_OK, zelt_io_port_destroy(port));
}

// FILE names a port type but has no driver, and the other values pick none either. Each is refused
// as not supported with out left null. A null out pointer is a parameter error instead.
TEST(PortFactory, Creator2RefusesTypesWithoutDriver)
{
    const int types[] = {ZELT_IO_PORT_FILE, 7, -1, 100};
    for (int type : types) {
        zelt_io_port* port = nullptr;
        EXPECT_EQ(ZELT_IO_ERR_NOT_SUPPORTED, zelt_io_port_creator2(&port, type)) << type;
        EXPECT_EQ(nullptr, port);
    }
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_port_creator2(nullptr, ZELT_IO_PORT_BUFFER));
}

// Counters start at 99, so a 0 after the call shows the export layer cleared them before the
// driver ran. control also takes a null returned pointer without error, unlike the done counter of
// read and write.
TEST(PortOperations, ClearResultCountsBeforeTheDriverRuns)
{
    zelt_io_port* port = nullptr;
    ASSERT_EQ(ZELT_IO_OK, zelt_io_port_creator(&port, "BUF"));
    ASSERT_EQ(ZELT_IO_OK, zelt_io_open(port));
    char buffer[8] = {};
    int done = 99;
    // The memory port reports nothing for an empty read: done is the
    // layer's own 0.
    EXPECT_EQ(ZELT_IO_OK, zelt_io_read(port, buffer, 0, 8, &done));
    EXPECT_EQ(0, done);
    done = 99;
    EXPECT_EQ(ZELT_IO_OK, zelt_io_readexist(port, buffer, 0, 8, &done));
    EXPECT_EQ(0, done);
    int returned = 99;
    EXPECT_EQ(ZELT_IO_OK, zelt_io_control(port, 3, 0, nullptr, 0, nullptr, 0, &returned));
    EXPECT_EQ(0, returned);
    EXPECT_EQ(ZELT_IO_OK, zelt_io_control(port, 3, 0, nullptr, 0, nullptr, 0, nullptr));
    zelt_io_port_destroy(port);
}

// The done counter is required for write, read and readexist; a null counter is refused with a
// parameter error.
TEST(PortOperations, RefuseMissingDoneCounter)
{
    zelt_io_port* port = nullptr;
    ASSERT_EQ(ZELT_IO_OK, zelt_io_port_creator(&port, "BUF"));
    char buffer[4] = {};
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_write(port, buffer, 0, 4, nullptr));
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_read(port, buffer, 0, 4, nullptr));
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_readexist(port, buffer, 0, 4, nullptr));
    zelt_io_port_destroy(port);
}

}  // namespace
