// USB ports over named pipes that stand in for printer interfaces: the real
// search, stream core and port API, with printers the test presents.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../stream/pipe_peer.h"
#include "plugins/quillon/deviceio/usb/usb_driver.h"
#include "usb_test_support.h"
#include "zelt_io.h"

namespace {

using usb_test::PresentPrinters;

// Builds an identity with the shared helper and model "Model", then points device_path at the
// given pipe so that opening the found printer connects to a test peer.
UsbPrinterIdentity printer_at(const std::string& path, const std::string& hardware_id,
                              const std::string& location, const std::string& serial,
                              const std::string& port) {
    UsbPrinterIdentity p = usb_test::printer(hardware_id, location, serial, "Model", port);
    p.device_path = path;
    return p;
}

// A port made from text by the port factory, destroyed at the end.
class Port {
public:
    // Keeps the creator's result for created() to check; port_ stays null unless the creator fills
    // it, and the destructor destroys only a non-null port.
    explicit Port(const char* text) { result_ = zelt_io_port_creator(&port_, text); }
    ~Port() {
        if (port_) zelt_io_port_destroy(port_);
    }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    int created() const { return result_; }
    zelt_io_port* get() const { return port_; }
    // The string is built from the length the call reports rather than from a terminator, so the
    // buffer needs none.
    std::string uri() const {
        char buffer[256];
        int length = 0;
        zelt_io_get_uri(port_, buffer, sizeof buffer, &length);
        return std::string(buffer, static_cast<std::size_t>(length));
    }

private:
    zelt_io_port* port_ = nullptr;
    int result_ = 0;
};

// Each search restarts one character past the last hit, so overlapping hits count too: "aa" in
// "aaa" gives 2.
int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// One row of the open table: the port text and which of the two presented printers it must reach.
struct OpenCase {
    const char* text;
    int printer;  // index of the printer opened; -1: none
};

TEST(UsbPort, OpensThePrinterTheTextNames) {
    // Printer 0 is serial A1 at Port_#0001.Hub_#0003 on USB001 with PID 6001; printer 1 is B2 at
    // Port_#0002.Hub_#0003 on USB002 with PID 9007. Rows name a printer by device path, serial,
    // location, spooler port, or vendor and product id; a bare DEVICE takes printer 0, the first
    // presented.
    const OpenCase cases[] = {
        {"zelt:/dev/bus/USB/DEVICE", 0},
        {"USB,b2", 1},  // the serial number, any case
        {"zelt:/dev/bus/USB/DEVICE?location=Port_#0002.Hub_#0003", 1},
        {"USB,PORT_#0002.HUB_#0003", 1},
        {"USB,USB002", 1},
        {"zelt:/dev/bus/USB/DEVICE?portnum=USB002", 1},
        {"USB,VID:0x3E91,PID:0x9007", 1},
        {"zelt:/dev/bus/USB/DEVICE?vid=3e91+pid=9007", 1},
        // "portnum" counts only without "location"; "vid" only with "pid".
        {"zelt:/dev/bus/USB/DEVICE?location=Port_#0001.Hub_#0003+portnum=USB002", 0},
        {"zelt:/dev/bus/USB/DEVICE?vid=3E91", 0},
        {"zelt:/dev/bus/USB/USBPRINT\\MODEL\\7&2fdb3c4&0&USB002", 1},
        {"USB,C3", -1},
        {"zelt:/dev/bus/USB/DEVICE?location=Port_#0009.Hub_#0003", -1},
    };
    // Indexed by OpenCase::printer.
    const char* serials[] = {"A1", "B2"};
    for (const OpenCase& c : cases) {
        // Fresh pipe peers and a fresh presentation for every row, since a pipe takes one client
        // and this scope ends at each continue or loop turn.
        PipePeer first, second;
        ASSERT_TRUE(first.ok() && second.ok());
        PresentPrinters present(
            {printer_at(first.path(), "USB\\VID_3E91&PID_6001&REV_0100", "Port_#0001.Hub_#0003", "A1", "USB001"),
             printer_at(second.path(), "USB\\VID_3E91&PID_9007&REV_0100", "Port_#0002.Hub_#0003", "B2", "USB002")});
        // Creation succeeds even for rows that match nothing; a failed search shows only at open.
        Port port(c.text);
        ASSERT_EQ(port.created(), 0) << c.text;
        const int opened = zelt_io_open(port.get());
        if (c.printer < 0) {
            // A failed search returns -372 and records no serial in the URI.
            EXPECT_EQ(opened, -372) << c.text;
            EXPECT_EQ(port.uri().find("sn="), std::string::npos) << c.text;
            continue;
        }
        ASSERT_EQ(opened, 0) << c.text;
        // After a successful open the URI carries the found printer's serial, its device path as
        // deviceid, and its location.
        const std::string uri = port.uri();
        const std::string path = c.printer == 0 ? first.path() : second.path();
        EXPECT_NE(uri.find(std::string("sn=") + serials[c.printer]), std::string::npos) << uri;
        EXPECT_NE(uri.find("deviceid=" + path), std::string::npos) << uri;
        EXPECT_NE(uri.find(c.printer == 0 ? "location=Port_#0001.Hub_#0003" : "location=Port_#0002.Hub_#0003"),
                  std::string::npos)
            << uri;
        // The bytes reach the named printer.
        PipePeer& peer = c.printer == 0 ? first : second;
        // The peer reads from before the write, and its reads are gathered only after the port is
        // closed, so all four bytes have been sent by then.
        peer.start_reading();
        int done = 0;
        // Arguments are data, offset, count and the bytes-done output.
        EXPECT_EQ(zelt_io_write(port.get(), "ping", 0, 4, &done), 0);
        EXPECT_EQ(done, 4);
        zelt_io_close(port.get());
        std::string received;
        for (const std::string& r : peer.wait_reads()) received += r;
        EXPECT_EQ(received, "ping") << c.text;
    }
}

// The port is made from the serial alone. The first open records Port_#0001.Hub_#0003; when Z9
// takes that spot and A1 moves, the next open follows the serial, and the URI gets the new
// location in place of the old one rather than beside it.
TEST(UsbPort, FindsAMovedPrinterBySerialAndRecordsItOnce) {
    PipePeer before, after;
    Port port("USB,A1");
    ASSERT_EQ(port.created(), 0);
    {
        PresentPrinters present({printer_at(before.path(), "USB\\VID_3E91&PID_6001&REV_0100", "Port_#0001.Hub_#0003", "A1", "USB001")});
        ASSERT_EQ(zelt_io_open(port.get()), 0);
        ASSERT_EQ(zelt_io_close(port.get()), 0);
    }
    // Another printer now sits at the old hub port.
    PresentPrinters present({printer_at(before.path(), "USB\\VID_3E91&PID_6001&REV_0100", "Port_#0001.Hub_#0003", "Z9", "USB001"),
                             printer_at(after.path(), "USB\\VID_3E91&PID_6001&REV_0100", "Port_#0004.Hub_#0001", "A1", "USB004")});
    ASSERT_EQ(zelt_io_open(port.get()), 0);
    // The text USB,A1 becomes a URI whose path ends in the serial, with location, deviceid and sn
    // options in that order.
    EXPECT_EQ(port.uri(), "zelt:/dev/bus/USB/A1?location=Port_#0004.Hub_#0001+deviceid=" + after.path() + "+sn=A1");
    EXPECT_EQ(count_of(port.uri(), "location="), 1);
}

// Open still succeeds in both rows; only the recording of the found printer in the URI is skipped.
TEST(UsbPort, KeepsItsUriWhenTheFoundPrinterDoesNotFitIn) {
    struct UriCase {
        const char* text;
        std::string location;
    };
    const UriCase cases[] = {
        // Six options and three more would make nine.
        {"zelt:/dev/bus/USB/DEVICE?a=1+b=2+c=3+d=4+e=5+f=6", "Port_#0001"},
        // More than 255 characters.
        {"zelt:/dev/bus/USB/DEVICE", std::string(200, 'L')},
    };
    for (const UriCase& c : cases) {
        PipePeer peer;
        // The location comes from the row; a 200-character one pushes the URI with its added
        // options past 255 characters.
        PresentPrinters present({printer_at(peer.path(), "USB\\VID_3E91&PID_6001&REV_0100", c.location, "A1", "USB001")});
        Port port(c.text);
        ASSERT_EQ(port.created(), 0);
        EXPECT_EQ(zelt_io_open(port.get()), 0);
        EXPECT_EQ(port.uri(), c.text);
    }
}

// VID_ABCD&PID_0102 is on no built-in list, so the same port fails to open until the pattern file
// names it; the file is consulted at open, not at creation.
TEST(UsbPort, QualifiesByThePatternFile) {
    usb_test::ScratchDirectory dir;
    PipePeer peer;
    PresentPrinters present({printer_at(peer.path(), "USB\\VID_ABCD&PID_0102&REV_0100", "Port_#0001", "P1", "USB001")});
    Port port("zelt:/dev/bus/USB/DEVICE");
    ASSERT_EQ(port.created(), 0);
    EXPECT_EQ(zelt_io_open(port.get()), -372);
    dir.write("vidpid_cfg.txt", "VID_ABCD&PID_0102\n");
    EXPECT_EQ(zelt_io_open(port.get()), 0);
}

TEST(UsbPort, ReportsAFailedSearch) {
    Port port("zelt:/dev/bus/USB/DEVICE");
    ASSERT_EQ(port.created(), 0);
    // Under Wine the system presents no USB printer.
    EXPECT_EQ(zelt_io_open(port.get()), -372);
    {
        // The second argument is an enumeration failure to simulate; open passes it on unchanged,
        // whether positive or negative.
        PresentPrinters present({}, 5);
        EXPECT_EQ(zelt_io_open(port.get()), 5);
    }
    {
        PresentPrinters present({}, -300);
        EXPECT_EQ(zelt_io_open(port.get()), -300);
    }
    // Failed searches leave the URI as it was created.
    EXPECT_EQ(port.uri(), "zelt:/dev/bus/USB/DEVICE");
}

// Two ports open the same serial: the second fails with a positive error while the first keeps the
// device and can still write.
TEST(UsbPort, OpensADeviceExclusively) {
    PipePeer peer;
    PresentPrinters present({printer_at(peer.path(), "USB\\VID_3E91&PID_6001&REV_0100", "L", "A1", "USB001")});
    Port first("USB,A1"), second("USB,A1");
    ASSERT_EQ(zelt_io_open(first.get()), 0);
    EXPECT_GT(zelt_io_open(second.get()), 0);  // the system's error
    int done = 0;
    EXPECT_EQ(zelt_io_write(first.get(), "x", 0, 1, &done), 0);
}

// An open port on one presented printer.
class OpenUsbPort : public ::testing::Test {
protected:
    // Presents one printer on peer_'s pipe at Port_#0001 with serial A1 and opens port_ on it.
    // present_ is a member so the printer stays presented for the whole test, and each fixture's
    // SetUp picks the hardware id.
    void open_on(const char* hardware_id) {
        present_ = std::make_unique<PresentPrinters>(
            std::vector<UsbPrinterIdentity>{printer_at(peer_.path(), hardware_id, "Port_#0001", "A1", "USB001")});
        ASSERT_EQ(port_.created(), 0);
        ASSERT_EQ(zelt_io_open(port_.get()), 0);
    }
    void SetUp() override { open_on("USB\\VID_3E91&PID_6001&REV_0100"); }

    PipePeer peer_;
    std::unique_ptr<PresentPrinters> present_;
    // Declared last, so destroyed first: the port is gone before the presentation and the pipe
    // peer it used.
    Port port_{"zelt:/dev/bus/USB/DEVICE"};
};

TEST_F(OpenUsbPort, WritesInChunksTheDeviceReceivesWhole) {
    peer_.start_reading();
    // Twenty thousand varied bytes, so a lost, doubled or reordered chunk would change what the
    // peer receives.
    std::string data(20000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + 3);
    int done = 0;
    // Offset 2 skips the "--" prefix; the temporary string lives until the write returns.
    EXPECT_EQ(zelt_io_write(port_.get(), ("--" + data).data(), 2, 20000, &done), 0);
    EXPECT_EQ(done, 20000);
    zelt_io_close(port_.get());
    std::string received;
    for (const std::string& r : peer_.wait_reads()) received += r;
    EXPECT_EQ(received, data);
}

TEST_F(OpenUsbPort, ASmallReadKeepsTheLastBytesOfALongerReply) {
    peer_.send("0123456789AB");
    char buffer[16] = {};
    int done = 0;
    // Twelve bytes are waiting and the read asks for 8 at offset 2, so the first 4 are dropped and
    // bytes 4 to 11 land at buffer[2..9].
    EXPECT_EQ(zelt_io_read(port_.get(), buffer, 2, 8, &done), 0);
    EXPECT_EQ(done, 8);
    EXPECT_EQ(std::string(buffer + 2, 8), "456789AB");
}

TEST_F(OpenUsbPort, ReadsAReplyThatArrivesLater) {
    // The reply is sent 150 ms after the read starts, and under these timeouts the read waits for
    // it.
    ASSERT_EQ(zelt_io_set_timeout(port_.get(), 10, 0, 10000, 10, 2000, 2000), 0);
    peer_.send_later(150, "abc");
    char buffer[3] = {};
    int done = 0;
    EXPECT_EQ(zelt_io_read(port_.get(), buffer, 0, 3, &done), 0);
    EXPECT_EQ(std::string(buffer, 3), "abc");
}

TEST_F(OpenUsbPort, ReadTimesOut) {
    // Only the third value differs from the previous test, 300 instead of 10000; with no reply the
    // read ends in -332 with nothing done.
    ASSERT_EQ(zelt_io_set_timeout(port_.get(), 10, 0, 300, 10, 2000, 2000), 0);
    char buffer[4];
    int done = -1;
    // GetTickCount moves in coarse steps, so the lower bound leaves 100 ms of slack; unsigned
    // DWORD subtraction stays correct across a counter wrap.
    const DWORD start = GetTickCount();
    EXPECT_EQ(zelt_io_read(port_.get(), buffer, 0, 4, &done), -332);
    const DWORD took = GetTickCount() - start;
    EXPECT_EQ(done, 0);
    EXPECT_GE(took, 200u);
    EXPECT_LT(took, 5000u);
}

TEST_F(OpenUsbPort, ReadexistTakesTheLastBytesOfWhatCame) {
    std::string pending;
    // Seventy bytes that cycle through the forty characters starting at '0'.
    for (int i = 0; i < 70; ++i) pending += static_cast<char>('0' + i % 40);
    peer_.send(pending);
    char buffer[10] = {};
    int done = 0;
    // Room 10 reads the first 64 of the 70 bytes and keeps 54 to 63, the last ten of those 64
    // rather than of all 70.
    EXPECT_EQ(zelt_io_readexist(port_.get(), buffer, 0, 10, &done), 0);
    EXPECT_EQ(done, 10);
    // A room under 64 bytes reads 64 and keeps the last of them.
    EXPECT_EQ(std::string(buffer, 10), pending.substr(54, 10));
}

TEST_F(OpenUsbPort, KilledPortMovesNothing) {
    // After the kill, write and read both succeed but move zero bytes, even with "late" waiting
    // from the peer.
    ASSERT_EQ(zelt_io_kill(port_.get()), 0);
    peer_.send("late");
    char buffer[4];
    int done = -1;
    EXPECT_EQ(zelt_io_write(port_.get(), "data", 0, 4, &done), 0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(zelt_io_read(port_.get(), buffer, 0, 4, &done), 0);
    EXPECT_EQ(done, 0);
}

// with_in and with_out decide whether one-byte in and out buffers are passed, or null with size
// zero.
struct ControlCase {
    int code;
    bool with_in, with_out;
    int result;
};

TEST_F(OpenUsbPort, ControlChecksItsBuffers) {
    // The two get codes need an out buffer (-2 without), the set code needs an in buffer (-1
    // without), and codes 1 and 8 give -7 even with both; returned stays 0 each time.
    const ControlCase cases[] = {
        {USB_CONTROL_GET_GUARDED, false, false, -2},
        {USB_CONTROL_GET_READ_ENABLE, false, false, -2},
        {USB_CONTROL_SET_READ_ENABLE, false, false, -1},
        {1, true, true, -7},
        {8, true, true, -7},
    };
    for (const ControlCase& c : cases) {
        unsigned char in = 1, out = 9;
        int returned = -1;
        EXPECT_EQ(zelt_io_control(port_.get(), c.code, 0, c.with_in ? &in : nullptr, c.with_in ? 1 : 0,
                                  c.with_out ? &out : nullptr, c.with_out ? 1 : 0, &returned),
                  c.result)
            << "code " << c.code;
        EXPECT_EQ(returned, 0) << "code " << c.code;
    }
}

// Reads one byte from a get code; out starts at 9 so an unwritten byte cannot pass for 0 or 1.
unsigned char control_byte(zelt_io_port* port, int code) {
    unsigned char out = 9;
    int returned = 0;
    EXPECT_EQ(zelt_io_control(port, code, 0, nullptr, 0, &out, 1, &returned), 0);
    EXPECT_EQ(returned, 1);
    return out;
}

// Passes a one-byte in buffer and null for returned, which the set code accepts.
void set_read_enable(zelt_io_port* port, unsigned char value) {
    EXPECT_EQ(zelt_io_control(port, USB_CONTROL_SET_READ_ENABLE, 0, &value, 1, nullptr, 0, nullptr), 0);
}

// On an ordinary printer the stored read setting reads back as 0, yet reads still succeed.
TEST_F(OpenUsbPort, ReadsStayEnabledOnAnOrdinaryPrinter) {
    EXPECT_EQ(control_byte(port_.get(), USB_CONTROL_GET_GUARDED), 0);
    set_read_enable(port_.get(), 0);
    EXPECT_EQ(control_byte(port_.get(), USB_CONTROL_GET_READ_ENABLE), 0);
    peer_.send("ok");
    char buffer[2];
    int done = 0;
    EXPECT_EQ(zelt_io_read(port_.get(), buffer, 0, 2, &done), 0);
}

// Presents the hardware id that the qualification marks as guarded, instead of the ordinary one.
class OpenGuardedPort : public OpenUsbPort {
protected:
    void SetUp() override { open_on("USB\\VID_0FE6&PID_811E&REV_0100"); }
};

// A guarded port starts with reads enabled. While disabled, read and readexist return -7 and take
// nothing, as the "ok" sent earlier is read in full once reads are enabled again.
TEST_F(OpenGuardedPort, RefusesReadsOnlyWhileDisabled) {
    EXPECT_EQ(control_byte(port_.get(), USB_CONTROL_GET_GUARDED), 1);
    EXPECT_EQ(control_byte(port_.get(), USB_CONTROL_GET_READ_ENABLE), 1);
    char buffer[2];
    int done = 0;
    set_read_enable(port_.get(), 0);
    peer_.send("ok");
    EXPECT_EQ(zelt_io_read(port_.get(), buffer, 0, 2, &done), -7);
    EXPECT_EQ(zelt_io_readexist(port_.get(), buffer, 0, 2, &done), -7);
    set_read_enable(port_.get(), 1);
    EXPECT_EQ(zelt_io_read(port_.get(), buffer, 0, 2, &done), 0);
    EXPECT_EQ(std::string(buffer, 2), "ok");
    // Writes never depend on it.
    set_read_enable(port_.get(), 0);
    peer_.start_reading();
    EXPECT_EQ(zelt_io_write(port_.get(), "w", 0, 1, &done), 0);
    zelt_io_close(port_.get());
    EXPECT_EQ(peer_.wait_reads(), std::vector<std::string>{"w"});
}

// The read setting belongs to the port, not to the printer a search found.
TEST_F(OpenGuardedPort, ReadSettingOutlastsAReopen) {
    // The setting is stored before the port closes, then checked against a new presentation.
    set_read_enable(port_.get(), 0);
    ASSERT_EQ(zelt_io_close(port_.get()), 0);
    // The printer comes back on a new interface (a pipe takes one client).
    PipePeer again;
    // Each old presentation is dropped before the new one is made, so two never overlap.
    present_.reset();
    present_ = std::make_unique<PresentPrinters>(std::vector<UsbPrinterIdentity>{
        printer_at(again.path(), "USB\\VID_0FE6&PID_811E&REV_0100", "Port_#0001", "A1", "USB001")});
    ASSERT_EQ(zelt_io_open(port_.get()), 0);
    EXPECT_EQ(control_byte(port_.get(), USB_CONTROL_GET_GUARDED), 1);
    EXPECT_EQ(control_byte(port_.get(), USB_CONTROL_GET_READ_ENABLE), 0);
    again.send("ok");
    char buffer[2];
    int done = 0;
    EXPECT_EQ(zelt_io_read(port_.get(), buffer, 0, 2, &done), -7);
    ASSERT_EQ(zelt_io_close(port_.get()), 0);

    // A search that no longer meets the guarded device lifts the refusal.
    PipePeer plain;
    present_.reset();
    present_ = std::make_unique<PresentPrinters>(std::vector<UsbPrinterIdentity>{
        printer_at(plain.path(), "USB\\VID_3E91&PID_6001&REV_0100", "Port_#0001", "A1", "USB001")});
    // Same serial and location but an ordinary hardware id: guarded drops to 0, and reads work
    // although the setting still reads 0.
    ASSERT_EQ(zelt_io_open(port_.get()), 0);
    EXPECT_EQ(control_byte(port_.get(), USB_CONTROL_GET_GUARDED), 0);
    EXPECT_EQ(control_byte(port_.get(), USB_CONTROL_GET_READ_ENABLE), 0);
    plain.send("ok");
    EXPECT_EQ(zelt_io_read(port_.get(), buffer, 0, 2, &done), 0);
    EXPECT_EQ(std::string(buffer, 2), "ok");
    zelt_io_close(port_.get());
}

}  // namespace
