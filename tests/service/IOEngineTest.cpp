// The USB printer watch: the scan at start and the monitor's callback post
// tasks for the maker's product only (the task workers are not started
// there, so the posted tasks stay queued); the number of task workers.
#include <gtest/gtest.h>

#include <memory>

#include "ServiceTestSupport.h"
#include "plugins/quillon/deviceio/usb/usb_printer_source.h"
#include "qz_printer.h"
#include "service/ConfigFile.h"
#include "service/IOEngine.h"
#include "service/USBPrinterList.h"

namespace {

// The device path names a pipe that no code in this file creates, so these printers can be listed
// but not opened. The port given ends both the bus relation and the child ID.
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
        // Two printers of PID 9007 (SNA on USB001 and SNC on USB003) and one of another PID (SNB
        // on USB002) are set before QZInit.
        usb_set_printer_source([] {
            UsbEnumeration e;
            e.printers = {Printer("SNA", "VID_3E91&PID_9007", "USB001"), Printer("SNB", "VID_3E91&PID_6001", "USB002"),
                          Printer("SNC", "VID_3E91&PID_9007", "USB003")};
            return e;
        });
        QZInit(0);
        mark_ = servicetest::MarkLog();
    }
    void TearDown() override
    {
        QZDeInit();
        usb_set_printer_source({});
    }
    logtest::LogMark mark_ = servicetest::MarkLog();
};

TEST_F(IOEngineTest, ListEntriesAreSplitIntoTheirSixFields)
{
    // Entries come in source order. usb is "USB," plus the serial, and usbNum is the port passed
    // to Printer: Printer("SNA", ..., "USB001") gives "USB,SNA" and "USB001".
    const auto printers = QueryUSBPrinterList();
    ASSERT_EQ(3u, printers.size());
    EXPECT_EQ("USB,SNA", printers[0].usb);
    EXPECT_EQ("SNA", printers[0].sn);
    EXPECT_EQ("VID_3E91&PID_9007", printers[0].vidPid);
    EXPECT_EQ("USB001", printers[0].usbNum);
    EXPECT_EQ("VID_3E91&PID_6001", FindUSBPrinter("SNB").vidPid);
    // When no serial matches, FindUSBPrinter returns an entry whose sn is empty.
    EXPECT_EQ("", FindUSBPrinter("snb").sn) << "serials compare exactly";
}

TEST_F(IOEngineTest, ScanPostsOneTaskPerPrinterOfTheProduct)
{
    // Only SNA and SNC get a Join task. SNB is skipped without the warning that the monitor's
    // callback logs for it.
    ScanAttachedPrinters();
    const std::string log = servicetest::LogSince(mark_);
    EXPECT_TRUE(servicetest::Contains(log, "Post Join Task sn(SNA)")) << log;
    EXPECT_TRUE(servicetest::Contains(log, "Post Join Task sn(SNC)"));
    EXPECT_FALSE(servicetest::Contains(log, "sn(SNB)"));
    EXPECT_FALSE(servicetest::Contains(log, "Invalid vid/pid")) << "the scan skips others silently";
}

TEST_F(IOEngineTest, ArrivalsOfTheProductPostOthersWarnRemovalsAndUnknownsNothing)
{
    // The callback returns 0 in every case. With 0 as the third argument, a printer of the product
    // posts a task and one of another vid/pid is warned about. With 1 (SNC), and for an unknown,
    // empty or null serial, nothing of that printer is logged.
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

// A task that reports its start and, when asked to, waits until released.
class ProbeTask final : public TaskBase {
public:
    // The events belong to the test; the task only signals started_ and waits up to 60 seconds on
    // release_. With release_ null it ends at once.
    ProbeTask(HANDLE started, HANDLE release) : started_(started), release_(release) {}
    void Run() override
    {
        SetEvent(started_);
        if (release_)
            WaitForSingleObject(release_, 60000);
    }
    void Stop() override {}

private:
    HANDLE started_;
    HANDLE release_;
};

// threadcount from the configuration: its log line shows the value read, and
// a value below one gives one worker (a second task waits while the first
// runs); two workers run both at once.
TEST(IOEngineThreadCount, ValuesBelowOneGiveOneWorker)
{
    // With no printers reported, no printer task is posted by the scan, so the workers run only
    // the probes below.
    usb_set_printer_source([] { return UsbEnumeration{}; });
    const std::string configPath = servicetest::ProgramDirectory() + "/TarnwickConfig.ini";
    const struct {
        const char* value;
        const char* line;
        bool oneWorker;
    } cases[] = {{"0", "task thread count = 0", true},
                 {"-3", "task thread count = -3", true},
                 {"many", "task thread count = 0", true},
                 {"2", "task thread count = 2", false}};
    for (const auto& c : cases) {
        // Each case rewrites the file and clears the cached values, so init reads the new
        // threadcount.
        servicetest::WriteFile(configPath, std::string("[Base]\nthreadcount = ") + c.value + "\n");
        ClearConfig();
        const logtest::LogMark mark = servicetest::MarkLog();
        ASSERT_EQ(0, TheIOEngine.init()) << c.value;
        EXPECT_TRUE(servicetest::Contains(servicetest::LogSince(mark), std::string("LLInfo\t\t:") + c.line))
            << c.value << "\n" << servicetest::LogSince(mark);

        // The events are manual-reset and start unset, so a signal stays visible to any later
        // wait.
        const HANDLE firstStarted = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        const HANDLE releaseFirst = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        const HANDLE secondStarted = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        // The first probe holds its worker until releaseFirst is set. With one worker the second
        // probe stays queued, which the one-second timeout checks. With two workers it starts at
        // once.
        TheTaskManager.PostTask(std::make_shared<ProbeTask>(firstStarted, releaseFirst));
        TheTaskManager.PostTask(std::make_shared<ProbeTask>(secondStarted, nullptr));
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(firstStarted, 60000)) << c.value << ": no worker";
        if (c.oneWorker)
            EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(secondStarted, 1000)) << c.value;
        else
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(secondStarted, 60000)) << c.value;
        // Releasing the first probe lets a single worker take the second, so in every case both
        // probes have run before stop and uninit.
        SetEvent(releaseFirst);
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(secondStarted, 60000)) << c.value;

        // stop and uninit end each case, so the next init builds its workers from that case's
        // value.
        TheIOEngine.stop();
        TheIOEngine.uninit();
        for (HANDLE h : {firstStarted, releaseFirst, secondStarted})
            CloseHandle(h);
    }
    DeleteFileA(configPath.c_str());
    ClearConfig();
    usb_set_printer_source({});
}

}  // namespace
