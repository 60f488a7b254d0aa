// Serial ports over pseudo-terminal pairs that the line_ports fixture maps as
// COM ports: both ends are opened from the Windows side.
#include "plugins/quillon/deviceio/serial_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "line_port.h"
#include "port_lease.h"

namespace {

DWORD ms_since(DWORD start) {
    return GetTickCount() - start;
}

std::string serial_uri(const std::string& device, const std::string& options) {
    return "zelt:/dev/bus/COM/" + device + "?" + options;
}

const char kPlainLine[] = "baudrate=115200+parity=n+bytesize=8+stopbits=1+flowcontrol=n";

struct SettingCase {
    const char* options;
    int result;
};

// set_uri stops at the first bad option, in the order baudrate, parity,
// bytesize, stopbits, flowcontrol.
const SettingCase kSettings[] = {
    {"baudrate=9601+parity=n+bytesize=8+stopbits=1+flowcontrol=n", ZELT_IO_ERR_BAUDRATE},
    {"baudrate=110+parity=n+bytesize=8+stopbits=1+flowcontrol=n", ZELT_IO_ERR_BAUDRATE},
    {"baudrate=9600.0+parity=n+bytesize=8+stopbits=1+flowcontrol=n", ZELT_IO_ERR_BAUDRATE},
    {"parity=n+bytesize=8+stopbits=1+flowcontrol=n", ZELT_IO_ERR_BAUDRATE},
    {"baudrate=9600+parity=q+bytesize=8+stopbits=1+flowcontrol=n", ZELT_IO_ERR_PARITY},
    {"baudrate=9600+parity=none+bytesize=8+stopbits=1+flowcontrol=n", ZELT_IO_ERR_PARITY},
    {"baudrate=9600+parity=+bytesize=8+stopbits=1+flowcontrol=n", ZELT_IO_ERR_PARITY},
    {"baudrate=9600+parity=n+bytesize=9+stopbits=1+flowcontrol=n", ZELT_IO_ERR_BYTESIZE},
    {"baudrate=9600+parity=n+bytesize=3+stopbits=1+flowcontrol=n", ZELT_IO_ERR_BYTESIZE},
    {"baudrate=9600+parity=n+bytesize=eight+stopbits=1+flowcontrol=n", ZELT_IO_ERR_BYTESIZE},
    {"baudrate=9600+parity=n+bytesize=8+stopbits=3+flowcontrol=n", ZELT_IO_ERR_STOPBITS},
    {"baudrate=9600+parity=n+bytesize=8+stopbits=1.0+flowcontrol=n", ZELT_IO_ERR_STOPBITS},
    {"baudrate=9600+parity=n+bytesize=8+stopbits=1+flowcontrol=r", ZELT_IO_ERR_FLOWCONTROL},
    {"baudrate=9600+parity=n+bytesize=8+stopbits=1", ZELT_IO_ERR_FLOWCONTROL},
    {"baudrate=9601+parity=q+bytesize=9+stopbits=3+flowcontrol=r", ZELT_IO_ERR_BAUDRATE},
    {"baudrate=9600+parity=q+bytesize=9+stopbits=3+flowcontrol=r", ZELT_IO_ERR_PARITY},
    {"baudrate=9600+parity=n+bytesize=9+stopbits=3+flowcontrol=r", ZELT_IO_ERR_BYTESIZE},
    {"baudrate=1200+parity=N+bytesize=7+stopbits=2+flowcontrol=X", 0},
    {"baudrate=2400+parity=o+bytesize=4+stopbits=1.5+flowcontrol=d", 0},
    {"baudrate=4800+parity=O+bytesize=5+stopbits=1+flowcontrol=D", 0},
    {"baudrate=14400+parity=e+bytesize=6+stopbits=1+flowcontrol=c", 0},
    {"baudrate=19200+parity=E+bytesize=8+stopbits=1+flowcontrol=C", 0},
    {"baudrate=38400+parity=m+bytesize=8+stopbits=1+flowcontrol=p", 0},
    {"baudrate=57600+parity=M+bytesize=8+stopbits=1+flowcontrol=P", 0},
    {"baudrate=115200+parity=s+bytesize=8+stopbits=1+flowcontrol=x", 0},
    {"baudrate=9600+parity=S+bytesize=264+stopbits=1+flowcontrol=N", 0},  // low byte 8
};

TEST(SerialPortSettings, BadOptionsAreRefusedWhenThePortIsCreated) {
    for (const SettingCase& c : kSettings) {
        for (const char* bus : {"COM", "BSP"}) {
            const std::string text = std::string("zelt:/dev/bus/") + bus + "/COM3?" + c.options;
            SCOPED_TRACE(text);
            LinePort port;
            EXPECT_EQ(c.result, port.create(text));
            EXPECT_EQ(c.result == 0, port.get() != nullptr);
        }
    }
}

TEST(SerialPortSettings, OptionsBecomeTheLineSettings) {
    LinePort port;
    ASSERT_EQ(0, port.create(serial_uri("COM3", "baudrate=2400+parity=o+bytesize=7+stopbits=1.5+flowcontrol=p")));
    const serial_context* c = port.context<serial_context>();
    EXPECT_EQ(2400, c->baud_rate);
    EXPECT_EQ(ODDPARITY, c->parity);
    EXPECT_EQ(7, c->byte_size);
    EXPECT_EQ(ONE5STOPBITS, c->stop_bits);
    EXPECT_EQ(SERIAL_FLOW_BOTH, c->flow_control);
    EXPECT_STREQ("\\\\.\\COM3", c->stream.path);
    EXPECT_EQ(1, c->stream.overlapped);
    EXPECT_EQ(DEV_STREAM_SERIAL, c->stream.kind);
}

// A legacy string names the port with its five settings; a bad one is found
// by the driver just the same.
TEST(SerialPortSettings, LegacyStringsReachTheDriverAsCanonicalUris) {
    LinePort port;
    ASSERT_EQ(0, port.create("COM12, 38400, e, 7, 2, x"));
    EXPECT_EQ("zelt:/dev/bus/COM/COM12?baudrate=38400+parity=e+bytesize=7+stopbits=2+flowcontrol=x", port.uri());
    EXPECT_STREQ("\\\\.\\COM12", port.stream()->path);

    LinePort bad;
    EXPECT_EQ(ZELT_IO_ERR_BAUDRATE, bad.create("COM3,9601"));
    EXPECT_EQ(ZELT_IO_ERR_STOPBITS, bad.create("COM3,9600,n,8,3"));
}

// A failed set_uri keeps the settings the port had.
TEST(SerialPortSettings, RefusedUriLeavesThePortAsItWas) {
    LinePort port;
    const std::string uri = serial_uri("COM3", "baudrate=4800+parity=e+bytesize=8+stopbits=1+flowcontrol=n");
    ASSERT_EQ(0, port.create(uri));
    EXPECT_EQ(ZELT_IO_ERR_PARITY, zelt_io_set_uri(port.get(), serial_uri("COM4", "baudrate=9600+parity=q+bytesize=8+stopbits=1+flowcontrol=n").c_str()));
    EXPECT_EQ(ZELT_IO_ERR_PARAM, zelt_io_set_uri(port.get(), "COM4,9600"));
    EXPECT_EQ(uri, port.uri());
    EXPECT_EQ(4800, port.context<serial_context>()->baud_rate);
    EXPECT_STREQ("\\\\.\\COM3", port.stream()->path);
}

TEST(SerialPortSettings, AutomaticWriteTimeoutFollowsTheBaudRate) {
    const struct {
        int baud;
        int write_constant;
    } cases[] = {{1200, 16200}, {2400, 7800}, {4800, 3600}, {9600, 2000}, {14400, 2000}, {115200, 2000}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.write_constant, serial_auto_write_constant(c.baud)) << c.baud;
    }
}

// Wine does not read DSR flow or the DTR/RTS controls back from a
// pseudo-terminal, so the handshake rules are checked on the DCB itself.
TEST(SerialPortSettings, FlowControlSetsTheHandshakeBits) {
    const struct {
        int flow;
        bool cts, dsr, xon;
        DWORD dtr, rts;  // what DTR/RTS control become; kept when unchanged
    } cases[] = {
        {SERIAL_FLOW_NONE, false, false, false, DTR_CONTROL_HANDSHAKE, RTS_CONTROL_TOGGLE},
        {SERIAL_FLOW_DSR_DTR, false, true, false, DTR_CONTROL_ENABLE, RTS_CONTROL_DISABLE},
        {SERIAL_FLOW_CTS_RTS, true, false, false, DTR_CONTROL_DISABLE, RTS_CONTROL_HANDSHAKE},
        {SERIAL_FLOW_BOTH, true, true, false, DTR_CONTROL_ENABLE, RTS_CONTROL_HANDSHAKE},
        {SERIAL_FLOW_XON_XOFF, false, false, true, DTR_CONTROL_HANDSHAKE, RTS_CONTROL_TOGGLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flow);
        DCB dcb{};
        // Start from the opposite of every expected bit, with DTR/RTS
        // controls that no flow value sets.
        dcb.fOutxCtsFlow = !c.cts;
        dcb.fOutxDsrFlow = !c.dsr;
        dcb.fOutX = dcb.fInX = !c.xon;
        dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
        dcb.fRtsControl = RTS_CONTROL_TOGGLE;
        serial_apply_flow_control(&dcb, c.flow);
        EXPECT_EQ(c.cts, dcb.fOutxCtsFlow != 0);
        EXPECT_EQ(c.dsr, dcb.fOutxDsrFlow != 0);
        EXPECT_EQ(c.xon, dcb.fOutX != 0);
        EXPECT_EQ(c.xon, dcb.fInX != 0);
        EXPECT_EQ(c.dtr, dcb.fDtrControl);
        EXPECT_EQ(c.rts, dcb.fRtsControl);
    }
}

TEST(SerialPortSettings, EveryControlCodeIsRefused) {
    LinePort port;
    ASSERT_EQ(0, port.create(serial_uri("COM3", kPlainLine)));
    unsigned char in = 1;
    unsigned char out = 0;
    int returned = -1;
    for (int code = 0; code <= 8; ++code) {
        EXPECT_EQ(ZELT_IO_ERR_NOT_IMPLEMENTED, zelt_io_control(port.get(), code, 0, &in, 1, &out, 1, &returned)) << code;
        EXPECT_EQ(0, returned);
    }
}

// The line settings are applied to whatever the path opens: a device that
// is no serial port refuses them, and stays open for the caller to close.
TEST(SerialPortSettings, DeviceThatIsNoSerialPortFailsTheConfiguration) {
    const std::string name = "quillon-not-serial-" + std::to_string(GetCurrentProcessId());
    const HANDLE server = CreateNamedPipeA(("\\\\.\\pipe\\" + name).c_str(), PIPE_ACCESS_DUPLEX,
                                           PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, server);
    LinePort port;
    ASSERT_EQ(0, port.create(serial_uri("pipe\\" + name, kPlainLine)));
    EXPECT_EQ(ZELT_IO_ERR_GET_ATTRIBUTES, zelt_io_open(port.get()));
    EXPECT_EQ(1, port.stream()->open);
    EXPECT_EQ(0, zelt_io_close(port.get()));
    EXPECT_EQ(nullptr, port.stream()->handle);
    CloseHandle(server);
}

// Cases that open ports work on a leased socat pair.
class SerialLine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lease_.ok()) << "no free serial pair: is the line_ports fixture running?";
    }

    // Creates and opens one end of the pair with the given options.
    void open(LinePort& port, const std::string& device, const std::string& options = kPlainLine) {
        ASSERT_EQ(0, port.create(serial_uri(device, options)));
        ASSERT_EQ(0, zelt_io_open(port.get())) << device;
    }

    static DCB comm_state(const LinePort& port) {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        EXPECT_TRUE(GetCommState(port.stream()->handle, &dcb));
        return dcb;
    }

    static COMMTIMEOUTS comm_timeouts(const LinePort& port) {
        COMMTIMEOUTS t{};
        EXPECT_TRUE(GetCommTimeouts(port.stream()->handle, &t));
        return t;
    }

    PortLease lease_ = PortLease::serial_pair();
    char buffer_[256] = {};
    int done_ = -1;
};

TEST_F(SerialLine, BytesCrossTheLineBothWays) {
    LinePort a, b;
    open(a, lease_.first());
    open(b, lease_.second());

    EXPECT_EQ(0, zelt_io_write(a.get(), "..hello", 2, 5, &done_));
    EXPECT_EQ(5, done_);
    EXPECT_EQ(0, zelt_io_read(b.get(), buffer_, 3, 5, &done_));
    EXPECT_EQ(5, done_);
    EXPECT_EQ("hello", std::string(buffer_ + 3, 5));

    EXPECT_EQ(0, zelt_io_write(b.get(), "\x1b\x1c& V1 getkey\r\n", 0, 15, &done_));
    EXPECT_EQ(15, done_);
    EXPECT_EQ(0, zelt_io_read(a.get(), buffer_, 0, 15, &done_));
    EXPECT_EQ("\x1b\x1c& V1 getkey\r\n", std::string(buffer_, 15));
}

TEST_F(SerialLine, LongWriteArrivesWhole) {
    LinePort a, b;
    open(a, lease_.first());
    open(b, lease_.second());
    std::string data(20000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31 + i / 256);

    std::string received(data.size(), '\0');
    int read_rc = -1;
    int read_done = 0;
    // Long enough gaps that a pause of the pseudo-terminal relay on a busy
    // machine does not end the read early (the device takes them at open).
    ASSERT_EQ(0, zelt_io_set_timeout(b.get(), 5000, 1, 20000, 10, 2000, 0));
    ASSERT_EQ(0, zelt_io_close(b.get()));
    ASSERT_EQ(0, zelt_io_open(b.get()));
    std::thread reader([&] {
        read_rc = zelt_io_read(b.get(), &received[0], 0, static_cast<int>(received.size()), &read_done);
    });
    EXPECT_EQ(0, zelt_io_write(a.get(), data.data(), 0, static_cast<int>(data.size()), &done_));
    EXPECT_EQ(20000, done_);
    reader.join();
    EXPECT_EQ(0, read_rc);
    EXPECT_EQ(20000, read_done);
    EXPECT_TRUE(received == data);
}

TEST_F(SerialLine, ReadOnASilentLineTimesOut) {
    LinePort a, b;
    open(a, lease_.first());
    open(b, lease_.second());
    ASSERT_EQ(0, zelt_io_set_timeout(a.get(), 10, 0, 300, 10, 2000, 0));
    ASSERT_EQ(0, zelt_io_close(a.get()));
    ASSERT_EQ(0, zelt_io_open(a.get()));

    const DWORD start = GetTickCount();
    EXPECT_EQ(ZELT_IO_ERR_READ_TIMEOUT, zelt_io_read(a.get(), buffer_, 0, 10, &done_));
    const DWORD took = ms_since(start);
    EXPECT_EQ(0, done_);
    EXPECT_GE(took, 250u);
    EXPECT_LT(took, 5000u);

    // What arrives after the time-out is there for the next read.
    EXPECT_EQ(0, zelt_io_write(b.get(), "late", 0, 4, &done_));
    Sleep(1000);  // time for the relay to pass it on
    EXPECT_EQ(0, zelt_io_read(a.get(), buffer_, 0, 4, &done_));
    EXPECT_EQ("late", std::string(buffer_, 4));
}

TEST_F(SerialLine, ReadexistTakesWhatArrivedAndRestoresThePortsTimeouts) {
    LinePort a, b;
    open(a, lease_.first());
    open(b, lease_.second());
    ASSERT_EQ(0, zelt_io_write(b.get(), "status", 0, 6, &done_));
    Sleep(1000);  // time for the relay to pass it on

    EXPECT_EQ(0, zelt_io_readexist(a.get(), buffer_, 0, 64, &done_));
    EXPECT_EQ(6, done_);
    EXPECT_EQ("status", std::string(buffer_, 6));

    const DWORD start = GetTickCount();
    EXPECT_EQ(0, zelt_io_readexist(a.get(), buffer_, 0, 64, &done_));
    EXPECT_EQ(0, done_);
    EXPECT_LT(ms_since(start), 2000u);

    const COMMTIMEOUTS t = comm_timeouts(a);
    EXPECT_EQ(10u, t.ReadIntervalTimeout);
    EXPECT_EQ(5u, t.ReadTotalTimeoutMultiplier);
    EXPECT_EQ(2000u, t.ReadTotalTimeoutConstant);
    EXPECT_EQ(10u, t.WriteTotalTimeoutMultiplier);
    EXPECT_EQ(2000u, t.WriteTotalTimeoutConstant);
}

// Until set_timeout is called, each open derives the write constant from the
// baud rate; afterwards the caller's values stay, from the next open on.
TEST_F(SerialLine, OpenAppliesThePortsTimeouts) {
    LinePort a;
    open(a, lease_.first(), "baudrate=1200+parity=n+bytesize=8+stopbits=1+flowcontrol=n");
    zelt_io_timeouts t{};
    EXPECT_EQ(0, zelt_io_get_timeout(a.get(), &t));
    EXPECT_EQ(16200, t.write_constant);
    COMMTIMEOUTS ct = comm_timeouts(a);
    EXPECT_EQ(10u, ct.ReadIntervalTimeout);
    EXPECT_EQ(5u, ct.ReadTotalTimeoutMultiplier);
    EXPECT_EQ(2000u, ct.ReadTotalTimeoutConstant);
    EXPECT_EQ(10u, ct.WriteTotalTimeoutMultiplier);
    EXPECT_EQ(16200u, ct.WriteTotalTimeoutConstant);

    EXPECT_EQ(0, zelt_io_set_timeout(a.get(), 7, 3, 450, 2, 900, 1234));
    EXPECT_EQ(16200u, comm_timeouts(a).WriteTotalTimeoutConstant);
    ASSERT_EQ(0, zelt_io_close(a.get()));
    ASSERT_EQ(0, zelt_io_open(a.get()));
    ct = comm_timeouts(a);
    EXPECT_EQ(7u, ct.ReadIntervalTimeout);
    EXPECT_EQ(3u, ct.ReadTotalTimeoutMultiplier);
    EXPECT_EQ(450u, ct.ReadTotalTimeoutConstant);
    EXPECT_EQ(2u, ct.WriteTotalTimeoutMultiplier);
    EXPECT_EQ(900u, ct.WriteTotalTimeoutConstant);
    EXPECT_EQ(0, zelt_io_get_timeout(a.get(), &t));
    EXPECT_EQ(900, t.write_constant);
    EXPECT_EQ(1234, t.connect);
}

// What Wine reads back from a pseudo-terminal: the baud rate, one or two
// stop bits and the flow-control bits (byte size and parity it does not).
TEST_F(SerialLine, OpenAppliesTheLineSettings) {
    LinePort a;
    open(a, lease_.first());
    const DCB before = comm_state(a);
    ASSERT_EQ(0, zelt_io_close(a.get()));

    const struct {
        const char* options;
        DWORD baud;
        BYTE stop_bits;
        bool cts, dsr, xon;
    } cases[] = {
        {"baudrate=1200+parity=n+bytesize=8+stopbits=1+flowcontrol=n", 1200, ONESTOPBIT, false, false, false},
        {"baudrate=115200+parity=e+bytesize=8+stopbits=2+flowcontrol=c", 115200, TWOSTOPBITS, true, false, false},
        {"baudrate=9600+parity=n+bytesize=8+stopbits=1+flowcontrol=x", 9600, ONESTOPBIT, false, false, true},
        {"baudrate=57600+parity=n+bytesize=8+stopbits=1+flowcontrol=p", 57600, ONESTOPBIT, true, false, false},
        {"baudrate=19200+parity=n+bytesize=8+stopbits=1+flowcontrol=n", 19200, ONESTOPBIT, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_EQ(0, zelt_io_set_uri(a.get(), serial_uri(lease_.first(), c.options).c_str()));
        ASSERT_EQ(0, zelt_io_open(a.get()));
        const DCB dcb = comm_state(a);
        EXPECT_EQ(c.baud, dcb.BaudRate);
        EXPECT_EQ(c.stop_bits, dcb.StopBits);
        EXPECT_EQ(c.cts, dcb.fOutxCtsFlow != 0);
        EXPECT_EQ(c.xon, dcb.fOutX != 0);
        EXPECT_EQ(c.xon, dcb.fInX != 0);
        if (!c.cts && !c.dsr) {
            // Without a hardware handshake DTR and RTS stay as they were.
            EXPECT_EQ(before.fDtrControl, dcb.fDtrControl);
            EXPECT_EQ(before.fRtsControl, dcb.fRtsControl);
        }
        ASSERT_EQ(0, zelt_io_close(a.get()));
    }
}

// A setting the device refuses fails the open, which still leaves the
// device open so that the caller can close it.
TEST_F(SerialLine, RefusedSettingFailsTheOpenButLeavesTheDeviceOpen) {
    LinePort a;
    ASSERT_EQ(0, a.create(serial_uri(lease_.first(), "baudrate=9600+parity=n+bytesize=4+stopbits=1+flowcontrol=n")));
    EXPECT_EQ(ZELT_IO_ERR_SET_ATTRIBUTES, zelt_io_open(a.get()));
    EXPECT_EQ(1, a.stream()->open);
    EXPECT_NE(nullptr, a.stream()->handle);
    EXPECT_EQ(0, zelt_io_close(a.get()));
    EXPECT_EQ(nullptr, a.stream()->handle);

    // Another open of the device, now with settings it takes.
    ASSERT_EQ(0, zelt_io_set_uri(a.get(), serial_uri(lease_.first(), kPlainLine).c_str()));
    EXPECT_EQ(0, zelt_io_open(a.get()));
}

TEST_F(SerialLine, OpeningAPortThatIsNotThereGivesTheSystemError) {
    LinePort a;
    ASSERT_EQ(0, a.create(serial_uri("COM199", kPlainLine)));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, zelt_io_open(a.get()));
    EXPECT_EQ(0, a.stream()->open);
    EXPECT_EQ(ZELT_IO_ERR_NOT_OPEN, zelt_io_read(a.get(), buffer_, 0, 1, &done_));
}

}  // namespace
