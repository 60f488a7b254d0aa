// The USB printer watch: the scan at start and the monitor's callback post
// tasks for the maker's product only. The task workers are not started
// here, so the posted tasks stay queued.
#include <gtest/gtest.h>

#include "ServiceTestSupport.h"
#include "plugins/quillon/deviceio/usb/usb_printer_source.h"
#include "qz_printer.h"
#include "service/IOEngine.h"
#include "service/USBPrinterList.h"

namespace {

UsbPrinterIdentity Printer(const std::string& serial, const std::string& vidPid, const std::string& port)
{
    UsbPrinterIdentity p;
    p.has_device_path = true;
    p.device_path = "\\\\.\\pipe\\no-printer-" + serial;
    p.has_hardware_id = true;
    p.hardware_id = "USB\\" + vidPid + "&REV_0100";
    p.has_location = true;
    p.location = "Port_#0001.Hub_#0003";
    p.bus_relation = "USBPRINT\\Model\\7&2fdb3c4&0&" + port;
    p.instance_id = "USB\\" + vidPid + "\\" + serial;
    p.child_id = "USBPRINT\\MODEL\\7&2FDB3C4&0&" + port;
    return p;
}

class IOEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        usb_set_printer_source([] {
            UsbEnumeration e;
            e.printers = {Printer("SNA", "VID_3E91&PID_9007", "USB001"), Printer("SNB", "VID_3E91&PID_6001", "USB002"),
                          Printer("SNC", "VID_3E91&PID_9007", "USB003")};
            return e;
        });
        QZInit(0);
        mark_ = servicetest::LogText().size();
    }
    void TearDown() override
    {
        QZDeInit();
        usb_set_printer_source({});
    }
    size_t mark_ = 0;
};

TEST_F(IOEngineTest, ListEntriesAreSplitIntoTheirSixFields)
{
    const auto printers = QueryUSBPrinterList();
    ASSERT_EQ(3u, printers.size());
    EXPECT_EQ("USB,SNA", printers[0].usb);
    EXPECT_EQ("SNA", printers[0].sn);
    EXPECT_EQ("VID_3E91&PID_9007", printers[0].vidPid);
    EXPECT_EQ("USB001", printers[0].usbNum);
    EXPECT_EQ("VID_3E91&PID_6001", FindUSBPrinter("SNB").vidPid);
    EXPECT_EQ("", FindUSBPrinter("snb").sn) << "serials compare exactly";
}

TEST_F(IOEngineTest, ScanPostsOneTaskPerPrinterOfTheProduct)
{
    ScanAttachedPrinters();
    const std::string log = servicetest::LogSince(mark_);
    EXPECT_TRUE(servicetest::Contains(log, "Post Join Task sn(SNA)")) << log;
    EXPECT_TRUE(servicetest::Contains(log, "Post Join Task sn(SNC)"));
    EXPECT_FALSE(servicetest::Contains(log, "sn(SNB)"));
    EXPECT_FALSE(servicetest::Contains(log, "Invalid vid/pid")) << "the scan skips others silently";
}

TEST_F(IOEngineTest, ArrivalsOfTheProductPostOthersWarnRemovalsAndUnknownsNothing)
{
    EXPECT_EQ(0, OnUSBPrinterNotify(nullptr, "SNA", 0));
    EXPECT_EQ(0, OnUSBPrinterNotify(nullptr, "SNB", 0));
    EXPECT_EQ(0, OnUSBPrinterNotify(nullptr, "SNC", 1));
    EXPECT_EQ(0, OnUSBPrinterNotify(nullptr, "SNX", 0));
    EXPECT_EQ(0, OnUSBPrinterNotify(nullptr, "", 0));
    EXPECT_EQ(0, OnUSBPrinterNotify(nullptr, nullptr, 0));
    const std::string log = servicetest::LogSince(mark_);
    EXPECT_TRUE(servicetest::Contains(log, "Post Join Task sn(SNA)")) << log;
    EXPECT_TRUE(servicetest::Contains(log, "LLWarnings\t:Invalid vid/pid VID_3E91&PID_6001"));
    EXPECT_FALSE(servicetest::Contains(log, "sn(SNC)"));
    EXPECT_FALSE(servicetest::Contains(log, "SNX"));
}

}  // namespace
