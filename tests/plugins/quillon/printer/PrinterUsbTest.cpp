// A printer opened by its USB serial number: the library's USB search is
// shown one printer whose device path is the test printer's named pipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "plugins/quillon/deviceio/usb/usb_printer_source.h"
#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/PrinterCommand.h"
#include "plugins/quillon/printer/PrinterOperations.h"
#include "plugins/quillon/printer/PrinterRegistry.h"
#include "plugins/quillon/printer/PrinterState.h"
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

// A long reply in pieces that leave a few bytes of room at the end of each
// chunk: the USB port hands out whole packets only, and no byte may get
// lost between the chunks.
TEST_F(PrinterOnUsb, LongEofReplyInPiecesArrivesWhole)
{
    std::string reply(10001, '\0');
    for (size_t i = 0; i + 1 < reply.size(); ++i)
        reply[i] = static_cast<char>('A' + i % 26);
    device.setValue("labels", reply);
    testprinter::Behaviour behaviour = device.behaviour();
    testprinter::ReplyStyle pieces;
    pieces.chunkSize = 4090;
    pieces.chunkGapMs = 50;
    behaviour.keyReplies["labels"] = pieces;
    device.setBehaviour(behaviour);

    ASSERT_EQ(0, QZPrinterOpen("t", id, "ANY", "", "USB", "", "", "", "", "", "SN123", "", ""));
    ASSERT_EQ(0, QZSetDelayTime("t", id, 50));
    ASSERT_EQ(0, QZWriteData("t", id, buildGetValCommand("labels")));
    std::string data;
    EXPECT_EQ(0, QZReadDataEOF("t", id, data, 20));
    ASSERT_EQ(reply.size(), data.size());
    EXPECT_TRUE(reply == data) << "first wrong byte at "
                               << std::mismatch(reply.begin(), reply.end(), data.begin()).first -
                                      reply.begin();
}

// The printer is gone for good: every attempt fails, the last attempt's code
// is the result, and the printer stays disconnected.
TEST_F(PrinterOnUsb, ReconnectWhoseAttemptsAllFail)
{
    ASSERT_EQ(0, QZPrinterOpen("t", id, "ANY", "", "USB", "", "", "", "", "", "SN123", "", ""));
    usb_set_printer_source([] { return UsbEnumeration(); });
    PrinterBase* taken = printerRegistry().takeExclusive(id);
    ASSERT_NE(nullptr, taken);
    ASSERT_NE(PrinterRegistry::Busy, taken);
    auto* printer = static_cast<CZELTPrinter*>(taken);
    EXPECT_EQ(-372, printer->reConnect(""));  // no USB printer matches
    EXPECT_EQ(PrinterDisconnected, printer->state());
    EXPECT_EQ("USB,SN123", printer->desc());
    taken->unlock();
    EXPECT_EQ(10, log.count("reConnect retry..."));
}

// After a reconnect that found no printer the port stays closed: each read
// mode reports the port's failure as -331 and keeps nothing.
TEST_F(PrinterOnUsb, ReadsOfAPortLeftClosedFail331)
{
    ASSERT_EQ(0, QZPrinterOpen("t", id, "ANY", "", "USB", "", "", "", "", "", "SN123", "", ""));
    usb_set_printer_source([] { return UsbEnumeration(); });
    ASSERT_EQ(-372, QZPrinterReOpen("t", id));
    const struct {
        const char* mode;
        std::function<int(std::string&)> read;
    } reads[] = {
        {"EOF", [&](std::string& data) { return QZReadDataEOF("t", id, data, 2); }},
        {"Exist", [&](std::string& data) { return QZReadDataExist("t", id, data, 2); }},
        {"Full", [&](std::string& data) { return QZReadDataFull("t", id, data, 8, 2); }},
    };
    for (const auto& r : reads) {
        std::string data = "kept";
        EXPECT_EQ(-331, r.read(data)) << r.mode;
        EXPECT_EQ("kept", data) << r.mode;
    }
    // The port's own code is logged by each read.
    EXPECT_EQ(3, log.count("(Code: -309 )"));
}

namespace {

// How the port fails once the read holds bytes.
enum class Failure {
    // The printer is unplugged while the read waits for more.
    Unplugged,
    // The port was left closed (by a reconnect that found no printer) after
    // an earlier read; the read appends to that read's bytes.
    PortClosed,
};

struct LateFailure {
    const char* name;
    Failure failure;
    std::function<int(CZELTPrinter&)> read;
};

void PrintTo(const LateFailure& c, std::ostream* os) { *os << c.name; }

const LateFailure kLateFailures[] = {
    {"FullWaitingForTheRest", Failure::Unplugged,
     [](CZELTPrinter& p) { return p.clearAndReadDataFull(10000, 100); }},
    // The polls of EOF and Exist reads take an unplugged USB printer for a
    // silent one: their port fails once it is closed.
    {"EofAfterAnEarlierRead", Failure::PortClosed, [](CZELTPrinter& p) { return p.ReadDataEOF(2); }},
    {"ExistAfterAnEarlierRead", Failure::PortClosed,
     [](CZELTPrinter& p) { return p.ReadDataExist(2); }},
};

class LateReadFailure : public PrinterOnUsb, public ::testing::WithParamInterface<LateFailure> {};

}  // namespace

// A read whose port fails after bytes have come ends with 0 and keeps them;
// the failure is the printer's last error, and the port's code is logged.
TEST_P(LateReadFailure, KeepsTheBytesReadBeforeWith0)
{
    const LateFailure& c = GetParam();
    std::string reply(5000, '\0');
    for (size_t i = 0; i < reply.size(); ++i)
        reply[i] = static_cast<char>('a' + i % 26);
    device.setValue("part", reply);
    ASSERT_EQ(0, QZPrinterOpen("t", id, "ANY", "", "USB", "", "", "", "", "", "SN123", "", ""));
    ASSERT_EQ(0, QZSetDelayTime("t", id, 50));
    PrinterBase* taken = printerRegistry().takeExclusive(id);
    ASSERT_NE(nullptr, taken);
    ASSERT_NE(PrinterRegistry::Busy, taken);
    auto* printer = static_cast<CZELTPrinter*>(taken);
    ASSERT_EQ(0, printer->writeData(buildGetValCommand("part")));

    std::thread unplug;
    if (c.failure == Failure::PortClosed) {
        ASSERT_EQ(0, printer->clearAndReadDataFull(5000, 40));
        ASSERT_EQ(reply, printer->getReadBuffer());
        usb_set_printer_source([] { return UsbEnumeration(); });
        ASSERT_EQ(-372, printer->reConnect(""));
    } else {
        // Once the first chunk is in; the device read then waits for the
        // rest far longer than this takes.
        unplug = std::thread([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
            while (log.count("ReadDataFull: ") == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            device.dropConnections();
        });
    }
    const int rc = c.read(*printer);
    if (unplug.joinable())
        unplug.join();
    const std::string kept = printer->getReadBuffer();
    const int lastError = printer->lastError();
    taken->unlock();

    EXPECT_EQ(0, rc);
    EXPECT_EQ(-331, lastError) << "the port's failure was not seen";
    if (c.failure == Failure::PortClosed) {
        EXPECT_EQ(reply, kept);
        EXPECT_EQ(1, log.count("(Code: -309 )"));
    } else {
        EXPECT_FALSE(kept.empty());
        EXPECT_TRUE(kept.size() <= reply.size() && reply.compare(0, kept.size(), kept) == 0)
            << kept.size() << " bytes";
        EXPECT_EQ(1, log.count("(Code: "));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMode, LateReadFailure, ::testing::ValuesIn(kLateFailures),
                         [](const ::testing::TestParamInfo<LateFailure>& param) {
                             return std::string(param.param.name);
                         });
