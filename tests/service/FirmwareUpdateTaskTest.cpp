// The firmware-update task against the project's test printer, presented to
// Brevlin as a USB printer of the maker's product whose device path is the
// printer's named pipe.
#include <gtest/gtest.h>

#include "ServiceTestSupport.h"
#include "TestPrinter.h"
#include "plugins/quillon/deviceio/usb/usb_printer_source.h"
#include "qz_printer.h"
#include "service/FirmwareVersionFile.h"
#include "service/PrintQueue.h"
#include "service/TaskUpdateFirewareVersion.h"
#include "service/USBPrinterList.h"

namespace {

using quillon::testprinter::Config;
using quillon::testprinter::TestPrinter;

// The exact command the task is expected to send to ask for the version. QueriedVersion compares
// each received command line with it.
const char* const VersionQuery = "\x1b\x1c& V1 getval \"printer_version\"\r\n";

// Builds the identity the USB source reports for one printer. The serial goes into the instance ID
// and the vid/pid into the hardware and instance IDs. The bus relation ends in USB001, the port
// that RunTask expects FindUSBPrinter to report.
UsbPrinterIdentity UsbPrinter(const std::string& serial, const std::string& devicePath,
                              const std::string& vidPid = "VID_3E91&PID_9007")
{
    UsbPrinterIdentity p;
    p.has_device_path = true;
    p.device_path = devicePath;
    p.has_hardware_id = true;
    p.hardware_id = "USB\\" + vidPid + "&REV_0100";
    p.has_location = true;
    p.location = "Port_#0001.Hub_#0003";
    p.bus_relation = "USBPRINT\\Model\\7&2fdb3c4&0&USB001";
    p.instance_id = "USB\\" + vidPid + "\\" + serial;
    p.child_id = "USBPRINT\\MODEL\\7&2FDB3C4&0&USB001";
    return p;
}

class FirmwareUpdateTaskTest : public ::testing::Test {
protected:
    // The test printer listens on a named pipe whose name includes the process ID, with tcpPort
    // set to -1. The USB source reports one printer whose device path is that pipe. The queue
    // source reports only LPT1:, which is not the printer's port. Both sources are set before
    // QZInit, and any version file left from an earlier test is deleted.
    void SetUp() override
    {
        Config config;
        config.tcpPort = -1;
        config.pipeName = "tarnwick-task-" + std::to_string(GetCurrentProcessId());
        printer_ = std::make_unique<TestPrinter>(config);
        ASSERT_TRUE(printer_->start()) << printer_->lastError();
        usb_set_printer_source([path = printer_->pipePath()] {
            UsbEnumeration e;
            e.printers.push_back(UsbPrinter("SNTASK1", path));
            return e;
        });
        SetPrintQueueSource([](std::vector<PrintQueueInfo>& queues) {
            queues.push_back({"LPT1:", 3});
            return true;
        });
        QZInit(0);
        mark_ = servicetest::MarkLog();
        DeleteFileA(versionFile_.c_str());
    }
    // QZDeInit runs first, then both sources are reset to empty functions, and the version file is
    // removed.
    void TearDown() override
    {
        QZDeInit();
        SetPrintQueueSource({});
        usb_set_printer_source({});
        DeleteFileA(versionFile_.c_str());
    }

    // Looks the printer up as the service would and checks its serial and port, then runs the task
    // synchronously. log_ holds only the lines logged since mark_, so tests that run the task more
    // than once reset mark_ first.
    void RunTask()
    {
        const USBPrinterInfo info = FindUSBPrinter("SNTASK1");
        ASSERT_EQ("SNTASK1", info.sn);
        ASSERT_EQ("USB001", info.usbNum);
        TaskUpdateFirewareVersion task(info);
        task.Run();
        log_ = servicetest::LogSince(mark_);
        EXPECT_TRUE(servicetest::Contains(log_, "TaskUpdateFirewareVersion deviceKey(), sn(SNTASK1), usbnum(USB001)"))
            << log_;
    }

    // True when any command line the printer received equals VersionQuery exactly.
    bool QueriedVersion() const
    {
        for (const auto& c : printer_->commands()) {
            if (c.line == VersionQuery)
                return true;
        }
        return false;
    }

    std::unique_ptr<TestPrinter> printer_;
    logtest::LogMark mark_ = servicetest::MarkLog();
    std::string log_;
    std::string versionFile_ = servicetest::ProgramDirectory() + "/FirmwareVersion";
};

TEST_F(FirmwareUpdateTaskTest, CurrentPrinterIsAskedItsVersionAndClosed)
{
    // The reply is eight bytes, seven characters and a terminating zero. Shorter replies are
    // rejected, as ShortAnswer and PrinterThatDoesNotAnswer show.
    printer_->setValue("printer_version", std::string("V1.2.30\0", 8));
    RunTask();
    EXPECT_TRUE(QueriedVersion());
    EXPECT_TRUE(servicetest::Contains(log_, "Driver not installed deviceKey(), sn(SNTASK1), usbnum(USB001)."));
    EXPECT_TRUE(servicetest::Contains(log_, "FirmVersion more than 3, not update!!")) << log_;
    EXPECT_TRUE(printer_->waitForAllClosed(5000)) << "the printer is closed";
}

TEST_F(FirmwareUpdateTaskTest, VersionTestOnBytesFiveAndSix)
{
    // The task judges the two digits at offsets 5 and 6 of the reply: 03 and 10 count as current,
    // 02 and 00 do not, whatever comes before them.
    const struct {
        const char* reply;
        bool current;
    } cases[] = {{"V1.2.03", true}, {"V1.2.10", true}, {"V1.2.02", false}, {"V9.9.00", false}};
    for (const auto& c : cases) {
        // Appending the zero makes each reply eight bytes.
        printer_->setValue("printer_version", std::string(c.reply) + '\0');
        // Re-marking the log for each case keeps one case's lines from matching the next.
        mark_ = servicetest::MarkLog();
        RunTask();
        EXPECT_EQ(c.current, servicetest::Contains(log_, "FirmVersion more than 3, not update!!")) << c.reply;
        // Due for an update, without a version file: nothing to send.
        EXPECT_EQ(!c.current, servicetest::Contains(log_, "FirmVersion Config format error!!")) << c.reply;
    }
}

TEST_F(FirmwareUpdateTaskTest, BusyPrintQueueEndsTheTaskBeforeTheOpen)
{
    // A queue named usb001 with two jobs marks the printer busy, so the port compares without
    // regard to case. The task then ends without opening the pipe.
    SetPrintQueueSource([](std::vector<PrintQueueInfo>& queues) {
        queues.push_back({"usb001", 2});
        return true;
    });
    RunTask();
    EXPECT_TRUE(servicetest::Contains(log_, "The printer is busy deviceKey(), sn(SNTASK1), usbnum(USB001).")) << log_;
    EXPECT_TRUE(printer_->connections().empty()) << "the printer is not opened";
}

TEST_F(FirmwareUpdateTaskTest, IdleQueueGoesOn)
{
    SetPrintQueueSource([](std::vector<PrintQueueInfo>& queues) {
        // A queue on the printer's own port with zero jobs is not busy. "Driver not installed"
        // appears only when no queue names the printer's port.
        queues.push_back({"USB001", 0});
        return true;
    });
    RunTask();
    EXPECT_FALSE(servicetest::Contains(log_, "Driver not installed"));
    EXPECT_TRUE(QueriedVersion());
}

TEST_F(FirmwareUpdateTaskTest, FailedSpoolerEnumerationIsLoggedAndTheTaskGoesOn)
{
    // A failed enumeration is logged with its error code and then treated like having no queue for
    // the port, so the task still asks for the version.
    SetPrintQueueSource([](std::vector<PrintQueueInfo>&) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    });
    RunTask();
    EXPECT_TRUE(servicetest::Contains(log_, "GetJobsNumFromUsbNum failed(error: ")) << log_;
    EXPECT_TRUE(servicetest::Contains(log_, "Driver not installed"));
    EXPECT_TRUE(QueriedVersion());
}

TEST_F(FirmwareUpdateTaskTest, PrinterThatDoesNotAnswer)
{
    // With no value set, the task reads 0 bytes, logs the failure and still closes the printer.
    printer_->removeValue("printer_version");
    RunTask();
    EXPECT_TRUE(QueriedVersion());
    EXPECT_TRUE(servicetest::Contains(log_, "GetFirmVersion Error,readLength != 8 ,readLength:(0) ")) << log_;
    EXPECT_TRUE(printer_->waitForAllClosed(5000));
}

TEST_F(FirmwareUpdateTaskTest, ShortAnswer)
{
    // "V1.2" without a terminator gives a 4-byte read, which is rejected like an empty one.
    printer_->setValue("printer_version", "V1.2");
    RunTask();
    EXPECT_TRUE(servicetest::Contains(log_, "GetFirmVersion Error,readLength != 8 ,readLength:(4) ")) << log_;
}

TEST_F(FirmwareUpdateTaskTest, MissingAndMalformedVersionFile)
{
    // 02 is below 3, so the task looks for the version file. This first run finds none and logs
    // the open failure with the path, then the format error.
    printer_->setValue("printer_version", std::string("V1.2.02\0", 8));
    RunTask();
    EXPECT_TRUE(servicetest::Contains(log_, "Error opening file\xA3\xBA" + versionFile_)) << log_;
    EXPECT_TRUE(servicetest::Contains(log_, "FirmVersion Config format error!!"));

    // A matching Version line followed by a line other than FileName still ends in the format
    // error.
    servicetest::WriteFile(versionFile_, "UpdateVersion=3\nVersion=3\nNotAFileName=x.bin\n");
    mark_ = servicetest::MarkLog();
    RunTask();
    EXPECT_TRUE(servicetest::Contains(log_, "FirmVersion Config format error!!")) << log_;
    EXPECT_TRUE(printer_->waitForAllClosed(5000));
}

TEST_F(FirmwareUpdateTaskTest, PrinterThatIsNotAttached)
{
    // SNGONE on USB009 matches nothing the source reports, so opening fails and the log line ends
    // with the failure code.
    const USBPrinterInfo absent{"USB,SNGONE", "SNGONE", "Model", "VID_3E91&PID_9007", "USB009", ""};
    TaskUpdateFirewareVersion task(absent);
    task.Run();
    const std::string log = servicetest::LogSince(mark_);
    EXPECT_TRUE(servicetest::Contains(log, "Printer failed to open deviceKey(), sn(SNGONE), usbnum(USB009), code(")) << log;
}

TEST_F(FirmwareUpdateTaskTest, OldPrinterReceivesTheNamedFileByteForByte)
{
    // The firmware is 40 KiB plus 13 bytes of a pattern that keeps changing, so a lost, repeated
    // or reordered part shows in the byte comparison.
    std::string firmware;
    for (int i = 0; i < 40 * 1024 + 13; ++i)
        firmware += static_cast<char>((i * 131 + i / 251) & 0xFF);
    const std::string firmwarePath = servicetest::ProgramDirectory() + "/fw-test.bin";
    servicetest::WriteFile(firmwarePath, firmware);
    // Version 2 is listed first, so receiving fw-test.bin shows the task skips entries for other
    // versions and takes the one matching UpdateVersion.
    servicetest::WriteFile(versionFile_, "UpdateVersion=3\nVersion=2\nFileName=other.bin\nVersion=3\nFileName=fw-test.bin\n");
    printer_->setValue("printer_version", std::string("V1.2.02\0", 8));

    RunTask();
    EXPECT_TRUE(QueriedVersion());
    EXPECT_FALSE(servicetest::Contains(log_, "FirmVersion Config format error!!")) << log_;
    // The printer takes the firmware at ^END, which has no answer: once the
    // task's connection has ended, everything sent on it has been taken.
    EXPECT_TRUE(printer_->waitForAllClosed(5000));
    EXPECT_EQ(firmware.size(), printer_->firmware().size());
    EXPECT_TRUE(printer_->firmware() == firmware) << "the printer received other bytes";
    DeleteFileA(firmwarePath.c_str());
}

struct VersionFileCase {
    const char* name;
    const char* content;
    const char* expected;
};

// ReadFirmwareVersionConfig reads the FirmwareVersion file in the program directory. It writes
// into out the FileName value of the first Version line whose text equals UpdateVersion's, with
// blanks kept. With no UpdateVersion line, the empty version matches the first line. The line
// after a matching Version must be FileName=; any other line is consumed, so a Version line in
// that place is never tested.
TEST(FirmwareVersionFile, TableOfFiles)
{
    const std::string path = servicetest::ProgramDirectory() + "/FirmwareVersion";
    const VersionFileCase cases[] = {
        {"plain", "UpdateVersion=3\nVersion=3\nFileName=fw3.bin\n", "fw3.bin"},
        {"CR LF", "UpdateVersion=3\r\nVersion=3\r\nFileName=fw3.bin\r\n", "fw3.bin"},
        {"other versions first", "UpdateVersion=3\nVersion=2\nFileName=fw2.bin\nVersion=3\nFileName=fw3.bin\n",
         "fw3.bin"},
        {"blanks belong to values", "UpdateVersion=3\nVersion= 3\nFileName=a.bin\nVersion=3\nFileName= b.bin \n",
         " b.bin "},
        {"versions compare as texts", "UpdateVersion=3\nVersion=03\nFileName=a.bin\n", ""},
        {"no update line: empty version matches the first other line",
         "Header\nComment\nFileName=first.bin\n", "first.bin"},
        {"matching version without a file name line skips that line",
         "UpdateVersion=3\nVersion=3\nVersion=3\nFileName=later.bin\n", ""},
        {"skipped line, then found", "UpdateVersion=3\nVersion=3\nx\nVersion=3\nFileName=c.bin\n", "c.bin"},
        {"file name without equals sign", "UpdateVersion=3\nVersion=3\nFileName\n", ""},
        {"no entry", "UpdateVersion=4\nVersion=3\nFileName=fw3.bin\n", ""},
        {"empty file", "", ""},
    };
    for (const VersionFileCase& c : cases) {
        servicetest::WriteFile(path, c.content);
        // out starts zeroed, so a case that finds nothing reads as the empty string.
        char out[128] = {0};
        ReadFirmwareVersionConfig(out);
        EXPECT_EQ(std::string(c.expected), std::string(out)) << c.name;
    }
    DeleteFileA(path.c_str());
}

}  // namespace
