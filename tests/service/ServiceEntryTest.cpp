// The service entry and its control handler outside the service manager
// (registration and status reports fail and are logged; the log's status
// lines show the order of the reports). The handler's stop state lasts for
// the process, so every test here needs a process of its own, as ctest runs
// them.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "ServiceTestSupport.h"
#include "TestPrinter.h"
#include "qz_printer.h"
#include "plugins/quillon/deviceio/usb/usb_printer_source.h"
#include "service/IOEngine.h"
#include "service/Launcher.h"
#include "service/PrintQueue.h"
#include "service/ProgramState.h"
#include "service/ServiceEntry.h"

namespace {

using namespace std::chrono_literals;

const char* const Stopped = "Service Status : SERVICE_STOPPED";

bool WaitForLog(const logtest::LogMark& mark, const std::string& part, std::chrono::seconds limit = 60s)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!servicetest::Contains(servicetest::LogSince(mark), part)) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// Position of part in text, npos when missing.
size_t At(const std::string& text, const std::string& part)
{
    return text.find(part);
}

// A work object whose init waits until the test lets it go; it records the
// order of its calls.
class SlowStartWork final : public mylib::IService {
public:
    int init() override
    {
        initEntered = true;
        WaitForSingleObject(release, 60000);
        initDoneAt = ++clock;
        return 0;
    }
    void run() override
    {
        while (!stopped)
            Sleep(10);
    }
    void stop() override
    {
        stopAt = ++clock;
        stopped = true;
    }
    int uninit() override
    {
        uninitAt = ++clock;
        return 0;
    }

    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> initEntered{false};
    std::atomic<bool> stopped{false};
    std::atomic<int> clock{0};
    std::atomic<int> initDoneAt{0};
    std::atomic<int> stopAt{0};
    std::atomic<int> uninitAt{0};
};

TEST(ServiceEntry, StopDuringStartPendingStopsAfterTheStart)
{
    QZInit(0);  // the log
    ServiceName = "r84tSrv";
    const logtest::LogMark mark = servicetest::MarkLog();
    SlowStartWork work;
    mylib::Launcher launcher(&work);
    TheLauncher = &launcher;

    std::thread service([] { ServiceMain(0, nullptr); });
    for (int i = 0; i < 6000 && !work.initEntered; ++i)
        Sleep(10);
    ASSERT_TRUE(work.initEntered);

    ServiceCtrlHandler(SERVICE_CONTROL_STOP);  // returns at once, the start still pending
    Sleep(500);
    EXPECT_EQ(0, work.stopAt.load()) << "the stop ran while the work initialised";
    SetEvent(work.release);
    service.join();

    ASSERT_TRUE(WaitForLog(mark, Stopped)) << servicetest::LogSince(mark);
    EXPECT_LT(work.initDoneAt.load(), work.stopAt.load());
    EXPECT_LT(work.stopAt.load(), work.uninitAt.load());
    const std::string log = servicetest::LogSince(mark);
    ASSERT_NE(std::string::npos, At(log, "Service Status : SERVICE_START_PENDING")) << log;
    ASSERT_NE(std::string::npos, At(log, "Service Status : SERVICE_RUNNING")) << log;
    EXPECT_LT(At(log, "Service Status : SERVICE_START_PENDING"), At(log, "Service Status : SERVICE_RUNNING"));
    EXPECT_LT(At(log, "Service Status : SERVICE_RUNNING"), At(log, Stopped)) << log;
    TheLauncher = nullptr;
    QZDeInit();
}

// The service's own work object. The service program has a log of its own;
// here the log is Brevlin's, which the work's end (QZDeInit) stops, so it
// is started again for the lines that follow.
class ServiceWork final : public mylib::IService {
public:
    int init() override { return TheIOEngine.init(); }
    void run() override { TheIOEngine.run(); }
    void stop() override { TheIOEngine.stop(); }
    int uninit() override
    {
        const int result = TheIOEngine.uninit();
        theLogManager.Start();
        return result;
    }
};

// The service's own work object with a firmware-update task for an attached
// printer of the maker's product, held in its print-queue test until the
// test lets it go.
TEST(ServiceEntry, StopWhileAFirmwareTaskRunsReportsStoppedAfterTheTask)
{
    quillon::testprinter::Config config;
    config.tcpPort = -1;
    config.pipeName = "tarnwick-stop-" + std::to_string(GetCurrentProcessId());
    quillon::testprinter::TestPrinter printer(config);
    ASSERT_TRUE(printer.start()) << printer.lastError();
    printer.setValue("printer_version", std::string("V1.2.30\0", 8));
    usb_set_printer_source([path = printer.pipePath()] {
        UsbPrinterIdentity p;
        p.has_device_path = true;
        p.device_path = path;
        p.has_hardware_id = true;
        p.hardware_id = "USB\\VID_3E91&PID_9007&REV_0100";
        p.has_location = true;
        p.location = "Port_#0001.Hub_#0003";
        p.bus_relation = "USBPRINT\\Model\\7&2fdb3c4&0&USB001";
        p.instance_id = "USB\\VID_3E91&PID_9007\\SNSTOP";
        p.child_id = "USBPRINT\\MODEL\\7&2FDB3C4&0&USB001";
        UsbEnumeration e;
        e.printers.push_back(p);
        return e;
    });
    const HANDLE taskEntered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const HANDLE releaseTask = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetPrintQueueSource([=](std::vector<PrintQueueInfo>& queues) {
        SetEvent(taskEntered);
        WaitForSingleObject(releaseTask, 60000);
        queues.push_back({"USB001", 0});
        return true;
    });
    ServiceName = "r84tSrv";
    const logtest::LogMark mark = servicetest::MarkLog();
    static ServiceWork work;
    static mylib::Launcher launcher(&work);
    TheLauncher = &launcher;

    ServiceMain(0, nullptr);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(taskEntered, 60000))
        << "the task did not start\n" << servicetest::LogSince(mark);
    ServiceCtrlHandler(SERVICE_CONTROL_STOP);
    Sleep(1000);
    EXPECT_FALSE(servicetest::Contains(servicetest::LogSince(mark), Stopped)) << "STOPPED while the task ran";
    SetEvent(releaseTask);

    ASSERT_TRUE(WaitForLog(mark, Stopped)) << servicetest::LogSince(mark);
    const std::string log = servicetest::LogSince(mark);
    ASSERT_NE(std::string::npos, At(log, "FirmVersion more than 3, not update!!")) << log;
    EXPECT_LT(At(log, "FirmVersion more than 3, not update!!"), At(log, Stopped)) << log;
    EXPECT_TRUE(printer.waitForAllClosed(5000)) << "the task closed the printer";
    TheLauncher = nullptr;
    SetPrintQueueSource({});
    usb_set_printer_source({});
}

}  // namespace
