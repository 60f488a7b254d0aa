// A printer opened by its USB serial number: the library's USB search is
// shown one printer whose device path is the test printer's named pipe.
#include <gtest/gtest.h>

#include <string>

#include "plugins/quillon/deviceio/usb/usb_printer_source.h"
#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/PrinterCommand.h"
#include "plugins/quillon/printer/PrinterOperations.h"
#include "plugins/quillon/printer/PrinterRegistry.h"
#include "tests/plugins/quillon/printer/PrinterTestSupport.h"

using namespace printertest;

namespace {

testprinter::Config pipePrinterConfig()
{
    testprinter::Config config;
    config.tcpPort = -1;
    config.pipeName = "quillon-usb-printer-" + logtest::Unique("");
    return config;
}

class PrinterOnUsb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.start()) << device.lastError();
        UsbPrinterIdentity printer;
        printer.has_device_path = true;
        printer.device_path = device.pipePath();
        printer.has_hardware_id = true;
        printer.hardware_id = "USB\\VID_3E91&PID_6001&REV_0100";
        printer.has_location = true;
        printer.location = "Port_#0001.Hub_#0003";
        printer.bus_relation = "USBPRINT\\Model\\7&2fdb3c4&0&USB001";
        printer.instance_id = "USB\\VID_3E91&PID_6001\\SN123";
        printer.child_id = "USBPRINT\\MODEL\\7&2FDB3C4&0&USB001";
        UsbEnumeration present;
        present.printers.push_back(printer);
        usb_set_printer_source([present] { return present; });
    }
    void TearDown() override
    {
        if (!id.empty())
            QZPrinterClose("t", id);
        usb_set_printer_source({});
    }

    LibraryLog log;
    testprinter::TestPrinter device{pipePrinterConfig()};
    std::string id;
};

}  // namespace

TEST_F(PrinterOnUsb, OpensBySerialNumberAndKeepsItsDescOnReopen)
{
    ASSERT_EQ(0, QZPrinterOpen("t", id, "ANY", "", "USB", "", "", "", "", "", "SN123", "", ""));
    EXPECT_EQ("ANY,USB,SN123,", id.substr(0, id.size() - 36));
    PrinterBase* taken = printerRegistry().takeExclusive(id);
    ASSERT_NE(nullptr, taken);
    ASSERT_NE(PrinterRegistry::Busy, taken);
    auto* printer = static_cast<CZELTPrinter*>(taken);
    EXPECT_EQ("SN123", printer->sn());
    // The device path names no vendor and product after a "#".
    EXPECT_EQ("", printer->vidpid());
    EXPECT_EQ(0, printer->writeData(buildGetValCommand("printer_version")));
    EXPECT_EQ(0, printer->clearAndReadDataFull(8, 10));
    EXPECT_EQ(device.value("printer_version"), printer->getReadBuffer());
    taken->unlock();

    // Reopened by its serial number (the default reconnect type).
    ASSERT_EQ(0, QZPrinterReOpen("t", id));
    EXPECT_TRUE(device.waitForConnections(2, 5000));
    EXPECT_EQ(0, QZWriteData("t", id, "label"));
    EXPECT_TRUE(device.waitForPrintData(5, 5000));
    EXPECT_EQ(1u, printerRegistry().list().size());
    EXPECT_EQ("USB,SN123", printerRegistry().list().front().desc);
}

TEST_F(PrinterOnUsb, SecondOpenOfTheSameSerialGivesTheSameId)
{
    ASSERT_EQ(0, QZPrinterOpen("t", id, "ANY", "", "USB", "", "", "", "", "", "SN123", "", ""));
    std::string again;
    EXPECT_EQ(715, QZPrinterOpen("t", again, "ANY", "", "USB", "", "", "", "", "", "SN123", "", ""));
    EXPECT_EQ(id, again);
}

TEST_F(PrinterOnUsb, AnUnknownSerialIsNotFound)
{
    std::string other;
    const int rc = QZPrinterOpen("t", other, "ANY", "", "USB", "", "", "", "", "", "NOPE", "", "");
    EXPECT_LT(rc, 0) << "a device I/O code";
    EXPECT_EQ("", other);
    EXPECT_TRUE(printerRegistry().list().empty());
}
