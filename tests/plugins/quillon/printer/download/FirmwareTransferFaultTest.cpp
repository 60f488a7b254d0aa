// Firmware transfers that the printer breaks off after they have started:
// YMODEM steps left unanswered, DFU replies missing or refused, a cancel in
// the middle of either, and a printer that drops its connection when told
// to enter its OTA mode (the library reopens it and goes on).
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "tests/plugins/quillon/printer/download/DownloadTestSupport.h"

using namespace downloadtest;

namespace {

// Every test gets its own TestPrinter on a loopback TCP port, opened through the library as a NET
// printer. log collects the library's log lines so that tests can count them.
class FirmwareFault : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.start()) << device.lastError();
        ASSERT_EQ(0, openNet(device, id));
        ASSERT_EQ(0, QZSetDelayTime("t", id, 20));
        dir = scratchDirectory();
    }
    void TearDown() override
    {
        // An async transfer may still hold the printer when the test body ends, so closing waits
        // until it is released. After 30 s the wait gives up and the close goes ahead anyway.
        waitForRelease(id);
        QZPrinterClose("t", id);
    }

    // A firmware request with no progress callback. With sync it returns after the transfer has
    // ended; without sync it returns at once and the test polls getProcess.
    int firmware(const std::string& method, const std::string& path, bool sync)
    {
        return QZFileDownLoad("t", id, "firmware", method, path, "", "", 0, 0.0, 0, 0, false, 0, 0,
                              nullptr, nullptr, sync, "");
    }

    // The YMODEM steps the printer took, by their names.
    std::vector<std::string> ymodemSteps()
    {
        std::vector<std::string> steps;
        for (const testprinter::TransferRecord& unit : device.transfers())
            steps.push_back(unit.step);
        return steps;
    }

    // Waits until the running transfer has passed this progress.
    bool waitForProgress(int atLeast)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (std::chrono::steady_clock::now() < deadline) {
            const Progress p = getProcess(id);
            // The loop stops as soon as the threshold is reached or the status leaves 702. It
            // returns true only when the threshold is reached while the status is still 702, so a
            // transfer that finished early does not let a cancel test run. For example, progress
            // 100 with status 0 gives false.
            if (p.progress >= atLeast || p.status != 702)
                return p.progress >= atLeast && p.status == 702;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    printertest::LibraryLog log;
    testprinter::TestPrinter device{printertest::tcpPrinterConfig()};
    std::string id;
    std::string dir;
};

// A DFU image file of one record whose image is length bytes long.
std::string dfuFile(std::uint32_t length)
{
    // Bytes 4 to 7 of the 76-byte header hold length, low byte first; 3000, which is 0x0BB8,
    // becomes B8 0B 00 00. The image body uses another seed, so it differs from the header's
    // bytes.
    std::string header = patternBytes(76, 9);
    for (int i = 0; i < 4; ++i)
        header[4 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return header + patternBytes(length, 10);
}

struct YmodemSilence {
    const char* name;
    long long silentFrom;  // YMODEM step number: 0 the 31, 1 the header, 2 and 3 data, 4 the 04, 5 the end block
    int status;
    const char* line;
};

// Lets gtest print a case by its name instead of by its raw fields.
void PrintTo(const YmodemSilence& c, std::ostream* os) { *os << c.name; }

// Silence on a data block ends with 709, while silence on the 04 or on the end block ends with
// 708. Each case has its own log line.
const YmodemSilence kYmodemSilences[] = {
    {"DataBlockUnanswered", 2, 709, "download SlaveResponseFailed."},
    {"EndOfTransmissionUnanswered", 4, 708, "download DataIsMissed."},
    {"EndBlockUnanswered", 5, 708, "download DataIsMissed."},
};

class YmodemSilenceAfterStart : public FirmwareFault,
                                public ::testing::WithParamInterface<YmodemSilence> {};

}  // namespace

TEST_P(YmodemSilenceAfterStart, EndsWithItsStatusAndSendsNothingMore)
{
    const YmodemSilence& c = GetParam();
    testprinter::TransferFaults faults;
    faults.silentFromBlock = c.silentFrom;
    device.setTransferFaults(faults);
    // 1500 bytes fill two 1024-byte blocks, which are the two data steps.
    const std::string path = writeSource(dir + "/fw.bin", patternBytes(1500));
    ASSERT_EQ(0, firmware("ymodem", path, true));
    EXPECT_EQ(c.status, getProcess(id).status);
    EXPECT_EQ(1, log.count("download start."));
    EXPECT_EQ(1, log.count(c.line));
    EXPECT_EQ(0, log.count("download completed."));
    // The unanswered step is the last one the printer got.
    EXPECT_EQ(static_cast<std::size_t>(c.silentFrom + 1), ymodemSteps().size());
}

INSTANTIATE_TEST_SUITE_P(Steps, YmodemSilenceAfterStart, ::testing::ValuesIn(kYmodemSilences),
                         [](const ::testing::TestParamInfo<YmodemSilence>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(FirmwareFault, YmodemNakOnADataBlockEndsWith709AndSendsNothingMore)
{
    testprinter::TransferFaults faults;
    faults.nakBlock = 3;  // the second data block
    device.setTransferFaults(faults);
    const std::string path = writeSource(dir + "/fw.bin", patternBytes(1500));
    ASSERT_EQ(0, firmware("ymodem", path, true));
    const Progress p = getProcess(id);
    EXPECT_EQ(709, p.status);
    EXPECT_EQ(0, p.progress) << "only the first block's report";
    EXPECT_EQ(1, log.count("download SlaveResponseFailed."));
    EXPECT_EQ(0, log.count("download completed."));
    EXPECT_EQ((std::vector<std::string>{"start", "header", "data", "data"}), ymodemSteps())
        << "neither the block again nor the 04";
}

TEST_F(FirmwareFault, DfuHeaderUnansweredEndsWith708)
{
    testprinter::TransferFaults faults;
    // The DFU reply counter starts at 0, the header, so the header itself goes unanswered.
    faults.silentFromDfu = 0;
    device.setTransferFaults(faults);
    const std::string path = writeSource(dir + "/fw.img", dfuFile(3000));
    ASSERT_EQ(0, firmware("dfu-img", path, true));
    EXPECT_EQ(708, getProcess(id).status);
    EXPECT_EQ(1, log.count("download DataIsMissed."));
    EXPECT_EQ(1u, device.transfers().size()) << "no image after an unanswered header";
}

TEST_F(FirmwareFault, DfuImageRefusedEndsWithItsCode)
{
    testprinter::TransferFaults faults;
    // The printer refuses its reply to the first image with result 4. The library must turn that
    // into status 744 and the err_Storage log line.
    faults.refuseDfu = 1;  // the reply to the first image
    faults.dfuResult = 4;
    device.setTransferFaults(faults);
    const std::string path = writeSource(dir + "/fw.img", dfuFile(3000));
    ASSERT_EQ(0, firmware("dfu-img", path, true));
    const Progress p = getProcess(id);
    EXPECT_EQ(744, p.status);
    EXPECT_EQ(100, p.progress) << "every byte had gone out";
    EXPECT_EQ(1, log.count("firmware update img failed, err_Storage."));
    EXPECT_EQ(0, log.count("download completed."));
}

TEST_F(FirmwareFault, CancelDuringYmodemEndsWith704)
{
    testprinter::TransferFaults slow;
    // Each answer is held back 20 ms, so the 300 KiB transfer is still running when the cancel
    // arrives.
    slow.answerDelayMs = 20;
    device.setTransferFaults(slow);
    const std::string path = writeSource(dir + "/fw.bin", patternBytes(300 * 1024));
    ASSERT_EQ(0, firmware("ymodem", path, false));
    ASSERT_TRUE(waitForProgress(2));
    EXPECT_EQ(0, QZFileDownLoadCancle("t", id));
    const Progress p = waitForFinal(id);
    EXPECT_EQ(704, p.status);
    EXPECT_LT(p.progress, 100);
    EXPECT_EQ(1, log.count("download Cancel."));
    const std::vector<std::string> steps = ymodemSteps();
    // No eot step may follow the cancel: the transfer stops before ending the YMODEM session.
    EXPECT_EQ(0, std::count(steps.begin(), steps.end(), std::string("eot")));
}

TEST_F(FirmwareFault, CancelDuringADfuImageEndsWith704)
{
    testprinter::TransferFaults slow;
    slow.answerDelayMs = 20;
    device.setTransferFaults(slow);
    // Small chunks go out without replies: hold the printer's reading back.
    testprinter::Behaviour behaviour = device.behaviour();
    // After 100 bytes the printer stops reading for 3 s. Unanswered chunks then back up, and the 4
    // MiB image is still going out when the cancel comes.
    behaviour.readPauseAfterBytes = 100;
    behaviour.readPauseMs = 3000;
    device.setBehaviour(behaviour);
    const std::string path = writeSource(dir + "/fw.img", dfuFile(4 * 1024 * 1024));
    ASSERT_EQ(0, firmware("dfu-img", path, false));
    ASSERT_TRUE(waitForProgress(1));
    EXPECT_EQ(0, QZFileDownLoadCancle("t", id));
    const Progress p = waitForFinal(id);
    EXPECT_EQ(704, p.status);
    EXPECT_LT(p.progress, 100);
    EXPECT_EQ(1, log.count("download Cancel."));
}

TEST_F(FirmwareFault, PrinterThatDropsTheConnectionOnEnterOtaIsReopened)
{
    testprinter::TransferFaults faults;
    faults.dropOnFirmwareMode = true;
    device.setTransferFaults(faults);
    const std::string bytes = patternBytes(5000);
    const std::string path = writeSource(dir + "/fw.bin", bytes);
    ASSERT_EQ(0, firmware("bin", path, true));
    EXPECT_EQ(0, getProcess(id).status);
    // The printer takes the firmware at ^END, which needs no answer: it may
    // still be reading when the library has finished.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (device.firmware() != bytes && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(device.firmware() == bytes);
    for (const std::string& v : device.violations())
        ADD_FAILURE() << "the printer refused: " << v;
    // At least two connections must exist: the one dropped on the OTA command and the one the
    // library reopened.
    EXPECT_GE(device.connections().size(), 2u) << "reopened after the drop";
    EXPECT_EQ(0, QZWriteData("t", id, "after")) << "the reopened connection stays in use";
}
