// Download requests against the test printer: the printer shared during a
// transfer, progress queries, cancel, faults of the printer, refused
// requests, the clean-up of temporary files and the DFU swap.
#include <gtest/gtest.h>

#include <algorithm>

#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/LibraryStart.h"
#include "plugins/quillon/printer/PrinterRegistry.h"
#include "tests/plugins/quillon/printer/download/DownloadTestSupport.h"

using namespace downloadtest;

namespace {

class DownloadRequest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.start()) << device.lastError();
        ASSERT_EQ(0, openNet(device, id));
        dir = scratchDirectory();
    }
    void TearDown() override
    {
        // TearDown waits for the printer to be released before closing it, because close answers
        // 701 while a transfer still holds the printer (see the running-transfer test); neither
        // result is checked.
        waitForRelease(id);
        QZPrinterClose("t", id);
    }

    // The printer can be closed and opened again, and takes a write.
    void expectUsable()
    {
        // Each step must succeed: release within the wait, close with 0, reopen with 0 and a plain
        // write with 0, so a transfer that ended badly must still have given the printer back.
        ASSERT_TRUE(waitForRelease(id));
        EXPECT_EQ(0, QZPrinterClose("t", id));
        ASSERT_EQ(0, openNet(device, id));
        EXPECT_EQ(0, QZWriteData("t", id, "after"));
    }

    // Waits until the running transfer has passed this progress.
    bool waitForProgress(int atLeast, int timeoutMs = 60000)
    {
        // Polls getProcess every 20 ms and returns true only if the progress reaches atLeast while
        // the status is still 702, the running value. If the status leaves 702 first it returns
        // false: a finished transfer at progress 100 with status 0 gives 100 >= 5 but 0 != 702, so
        // a test that needed to catch the transfer mid-way fails instead of passing.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            const Progress p = getProcess(id);
            if (p.progress >= atLeast || p.status != 702)
                return p.progress >= atLeast && p.status == 702;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Faults act on transfers, so each test sets them before it starts its download.
    void setFaults(const testprinter::TransferFaults& faults) { device.setTransferFaults(faults); }

    printertest::LibraryLog log;
    testprinter::TestPrinter device{printertest::tcpPrinterConfig()};
    std::string id;
    std::string dir;
};

}  // namespace

// The 15 ms answer delay keeps the 150 KiB transfer running long enough for every call below to
// meet it mid-way.
TEST_F(DownloadRequest, RunningTransferSharesThePrinterAndKeepsItsDownloader)
{
    testprinter::TransferFaults slow;
    slow.answerDelayMs = 15;
    setFaults(slow);
    const std::string first = patternBytes(150 * 1024 + 3, 1);
    const std::string path = writeSource(dir + "/first.bin", first);
    const std::string other = writeSource(dir + "/other.bin", patternBytes(5000, 2));

    // With false the call returns while the transfer runs, as the 702 status checked below shows;
    // with true, as in the later request, the status is already final when it returns.
    ASSERT_EQ(0, download(id, "font", "bin", path, false));
    // While the transfer holds the printer, write, read, close, reopen and the delay setting each
    // answer 701 instead of touching it.
    EXPECT_EQ(701, QZWriteData("t", id, "x"));
    std::string data;
    EXPECT_EQ(701, QZReadDataExist("t", id, data, 1));
    EXPECT_EQ(701, QZPrinterClose("t", id));
    EXPECT_EQ(701, QZPrinterReOpen("t", id));
    EXPECT_EQ(701, QZSetDelayTime("t", id, 50));

    ASSERT_TRUE(waitForProgress(5));
    const Progress during = getProcess(id);
    EXPECT_EQ(0, during.result);
    EXPECT_EQ(702, during.status);
    EXPECT_GT(during.progress, 0);
    EXPECT_LT(during.progress, 100);
    // A second request would replace the running downloader: refused.
    const int refusedBefore = log.count("taskid(t), code(701), msg(ERROR_CUSTOM_Working)");
    // Both a file request and a bin request are refused. The count is taken relative to
    // refusedBefore because the 701 calls above may log the same line; exactly two more lines must
    // appear.
    EXPECT_EQ(701, download(id, "font", "file", other, false, nullptr, "1k"));
    EXPECT_EQ(701, download(id, "font", "bin", other, true));
    EXPECT_EQ(refusedBefore + 2, log.count("taskid(t), code(701), msg(ERROR_CUSTOM_Working)"));

    const Progress after = waitForFinal(id);
    EXPECT_EQ(0, after.status);
    EXPECT_EQ(100, after.progress);
    EXPECT_TRUE(device.font() == first);
    // The printer takes a write only after it has been released, so the test waits for that first.
    ASSERT_TRUE(waitForRelease(id));
    EXPECT_EQ(0, QZWriteData("t", id, "x"));
    // Finished, the printer takes the next download.
    ASSERT_EQ(0, download(id, "font", "file", other, true, nullptr, "1k"));
    // Having passed true, the status is already final when the call returns, with no polling.
    EXPECT_EQ(0, getProcess(id).status);
}

// 702 with result 0 and progress 0 is also what an open printer reports when it has never
// downloaded.
TEST_F(DownloadRequest, PrinterWithoutDownloadAnswers702)
{
    const Progress p = getProcess(id);
    EXPECT_EQ(0, p.result);
    EXPECT_EQ(0, p.progress);
    EXPECT_EQ(702, p.status);
    EXPECT_EQ(716, getProcess("no such id").result);
    EXPECT_EQ(0, QZFileDownLoadCancle("t", "no such id"));
    // Both the progress query and the cancel for the unknown id log the 716 line; the cancel still
    // returns 0, and so does a cancel with nothing running.
    EXPECT_EQ(2, log.count("printerid(no such id), taskid(t), code(716), msg(ERROR_NOFOUND)"));
    EXPECT_EQ(0, QZFileDownLoadCancle("t", id));
}

// Image requests by file or bin, the packet size "8k" and the unknown word "fonts" are each
// refused with 607 before any transfer starts. The four refusals log the sys error line and the
// unknown printer logs its own line, and the printer stays free: status 702, a write succeeds and
// no transfer is recorded.
TEST_F(DownloadRequest, ImageUnknownWordsAndUnknownPrintersGive607WithoutTakingThePrinter)
{
    const std::string path = writeSource(dir + "/pic.bmp", patternBytes(100));
    EXPECT_EQ(607, download(id, "image", "file", path, true));
    EXPECT_EQ(607, download(id, "image", "bin", path, false));
    EXPECT_EQ(607, download(id, "font", "file", path, true, nullptr, "8k"));
    EXPECT_EQ(607, download(id, "fonts", "bin", path, true));
    EXPECT_EQ(4, log.count("sys error code(607), msg(ERROR_PARAM)"));
    EXPECT_EQ(607, download("not open", "font", "bin", path, true));
    EXPECT_EQ(1, log.count("printerid(not open), taskid(t), code(607), msg(ERROR_PARAM)"));
    EXPECT_EQ(702, getProcess(id).status);
    EXPECT_EQ(0, QZWriteData("t", id, "x"));
    EXPECT_TRUE(device.transfers().empty());
}

// The 20 ms delay on a 400 KiB file makes cancelling after 3% land between packets. The outcome is
// 704 with a partial font and one "download Cancel." line.
TEST_F(DownloadRequest, CancelBetweenPacketsEndsWith704)
{
    testprinter::TransferFaults slow;
    slow.answerDelayMs = 20;
    setFaults(slow);
    const std::string path = writeSource(dir + "/big.bin", patternBytes(400 * 1024));
    ProgressRecord record;
    ASSERT_EQ(0, download(id, "font", "bin", path, false, &record));
    ASSERT_TRUE(waitForProgress(3));
    EXPECT_EQ(0, QZFileDownLoadCancle("t", id));
    const Progress p = waitForFinal(id);
    EXPECT_EQ(704, p.status);
    EXPECT_LT(p.progress, 100);
    EXPECT_LT(device.font().size(), 400u * 1024u);
    EXPECT_EQ(1, log.count("download Cancel."));
    expectUsable();
}

// The printer stops answering from frame 1. Once two transfers are recorded the test waits another
// 300 ms so the transfer sits waiting for a reply; a cancel there ends with 709 and logs no
// "download Cancel." line, unlike a cancel between packets.
TEST_F(DownloadRequest, CancelWhileWaitingForAFrameReplyEndsWith709)
{
    testprinter::TransferFaults faults;
    faults.silentFromFrame = 1;
    setFaults(faults);
    ASSERT_EQ(0, QZSetDelayTime("t", id, 20));
    const std::string path = writeSource(dir + "/f.fnt", patternBytes(8000));
    ASSERT_EQ(0, download(id, "font", "file", path, false, nullptr, "1k"));
    ASSERT_TRUE(device.waitForTransfers(2, 30000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(0, QZFileDownLoadCancle("t", id));
    const Progress p = waitForFinal(id);
    EXPECT_EQ(709, p.status);
    EXPECT_EQ(0, log.count("download Cancel."));
    expectUsable();
}

namespace {

// One row of the fault table: arrange sets the printer's fault before the download, and the test
// checks the final status, a log line and whether the file still arrived whole.
struct Fault {
    const char* name;
    std::function<void(testprinter::TestPrinter&)> arrange;
    int status;           // final status
    const char* line;     // logged at least once
    bool completes;       // the file arrives whole all the same
};

// Lets gtest print a parameter by its name in failure output instead of its raw bytes.
void PrintTo(const Fault& c, std::ostream* os) { *os << c.name; }

// The printer refuses packet 3, `times` times in a row, answering each refusal with the result
// code given.
testprinter::TransferFaults refuse(int times, int result)
{
    testprinter::TransferFaults f;
    f.refusePacket = 3;
    f.refusePacketTimes = times;
    f.packetResult = result;
    return f;
}

// The table pairs each fault with its outcome: one refusal with result 2 logs CRC_ERROR yet the
// whole file arrives, so the packet is sent again; four refusals with result 5 log FAIL and end
// with 709; silence from packet 2 logs DataIsMissed; dropping the connection after 30 KiB logs
// SlaveResponseFailed. The last three end with 709.
const Fault kFaults[] = {
    {"OneRefusedPacketIsSentAgain",
     [](testprinter::TestPrinter& p) { p.setTransferFaults(refuse(1, 2)); }, 0,
     "download failed, CRC_ERROR.", true},
    {"FourRefusalsEndWith709",
     [](testprinter::TestPrinter& p) { p.setTransferFaults(refuse(4, 5)); }, 709,
     "download failed, FAIL.", false},
    {"SilentPrinter",
     [](testprinter::TestPrinter& p) {
         testprinter::TransferFaults f;
         f.silentFromPacket = 2;
         p.setTransferFaults(f);
     },
     709, "download DataIsMissed.", false},
    {"DroppedConnection",
     [](testprinter::TestPrinter& p) {
         testprinter::Behaviour b = p.behaviour();
         b.dropAfterBytes = 30 * 1024;
         p.setBehaviour(b);
     },
     709, "download SlaveResponseFailed.", false},
};

// Like DownloadRequest, but it also sets a 20 ms delay time before each case and uses no scratch
// directory of its own.
class DownloadFault : public ::testing::TestWithParam<Fault> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.start()) << device.lastError();
        ASSERT_EQ(0, openNet(device, id));
        ASSERT_EQ(0, QZSetDelayTime("t", id, 20));
    }
    void TearDown() override
    {
        waitForRelease(id);
        QZPrinterClose("t", id);
    }

    printertest::LibraryLog log;
    testprinter::TestPrinter device{printertest::tcpPrinterConfig()};
    std::string id;
};

}  // namespace

// The first download must end with the row's status. The faults are then cleared and the drop
// reset to -1, so the second, synchronous 4k download must deliver the same bytes after a close
// and reopen.
TEST_P(DownloadFault, EndsWithItsStatusAndLeavesTheLibraryUsable)
{
    const Fault& f = GetParam();
    f.arrange(device);
    const std::string bytes = patternBytes(100 * 1024 + 1);
    const std::string path = writeSource(scratchDirectory() + "/f.bin", bytes);
    ASSERT_EQ(0, download(id, "font", "bin", path, false));
    const Progress p = waitForFinal(id);
    EXPECT_EQ(f.status, p.status);
    EXPECT_GE(log.count(f.line), 1);
    EXPECT_EQ(f.completes, device.font() == bytes);
    if (!f.completes) {
        EXPECT_LT(p.progress, 100);
    }

    // The printer can be closed and opened again, and downloads again.
    device.setTransferFaults(testprinter::TransferFaults());
    testprinter::Behaviour plain = device.behaviour();
    plain.dropAfterBytes = -1;
    device.setBehaviour(plain);
    ASSERT_TRUE(waitForRelease(id));
    EXPECT_EQ(0, QZPrinterClose("t", id));
    ASSERT_EQ(0, openNet(device, id));
    ASSERT_EQ(0, download(id, "font", "file", path, true, nullptr, "4k"));
    EXPECT_EQ(0, getProcess(id).status);
    EXPECT_TRUE(device.font() == bytes);
}

// Each instance is named after its row, for example
// PacketTransfer/DownloadFault.EndsWithItsStatusAndLeavesTheLibraryUsable/SilentPrinter.
INSTANTIATE_TEST_SUITE_P(PacketTransfer, DownloadFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(DownloadRequest, UnreadableSourceEndsWith699)
{
    const std::string path = writeSource(dir + "/locked.bin", patternBytes(3000));
    // Share mode 0 keeps anyone else from opening the file while this handle is held. The request
    // is still accepted with 0 and ends with 699 and "download Exception.", and nothing is sent.
    HANDLE locked = ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, locked);
    ASSERT_EQ(0, download(id, "font", "file", path, true, nullptr, "1k"));
    ::CloseHandle(locked);
    // The handle is closed before the checks, so an assertion failure here cannot leave the file
    // locked.
    EXPECT_EQ(699, getProcess(id).status);
    EXPECT_EQ(1, log.count("download Exception."));
    EXPECT_TRUE(device.transfers().empty());
    // A source that does not exist also returns 0 from the call and ends with status 707.
    ASSERT_EQ(0, download(id, "font", "file", dir + "/missing.bin", true, nullptr, "1k"));
    EXPECT_EQ(707, getProcess(id).status);
    expectUsable();
}

// The 4000-byte file is checked against the second capacity value: 3999 refuses it with 710 before
// any transfer, and nothing is stored; 4000 takes it, so a file exactly as large as that value
// fits. It is stored under fonts as E_Sans.ttf.
TEST_F(DownloadRequest, FileLargerThanTheFreeCapacityEndsWith710)
{
    const std::string path = writeSource(dir + "/Sans.ttf", patternBytes(4000));
    device.setCapacity(10, 3999);
    ASSERT_EQ(0, download(id, "vector font", "file", path, true, nullptr, "", 1));
    EXPECT_EQ(710, getProcess(id).status);
    EXPECT_TRUE(device.transfers().empty());
    EXPECT_FALSE(device.hasStoredFile("fonts", "E_Sans.ttf"));
    device.setCapacity(10, 4000);
    ASSERT_EQ(0, download(id, "vector font", "file", path, true, nullptr, "", 1));
    EXPECT_EQ(0, getProcess(id).status);
    EXPECT_TRUE(device.storedFile("fonts", "E_Sans.ttf") == patternBytes(4000));
}

// Every download here ends at once with 706, because the printer refuses the handshake. Only
// clean-up of the source file is under test.
TEST_F(DownloadRequest, CleanUpDeletesOnlyFilesInsideTheLibrarysTempDirectory)
{
    testprinter::TransferFaults refused;
    refused.refuseHandshake = true;  // each download ends quickly, with 706
    setFaults(refused);
    const std::string tmp = libraryTempDirectory();
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string inside = writeSource(tmp + name + "_a.bin", "abc");
    std::string backslashed = tmp + name + "_b.bin";
    writeSource(backslashed, "abc");
    // The same file inside the temp directory, spelled with backslashes, must still be recognised
    // and deleted.
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    // Begins with the directory's text, but lies beside it.
    const std::string escaped = writeSource(tmp + "../" + name + "_keep.bin", "abc");
    // Holds the directory's text, but not at its start.
    const std::string nested = dir + "/tmp";
    ::CreateDirectoryA(nested.c_str(), nullptr);
    // Both _keep files lie outside the directory, the first reached through "..", the second
    // holding the directory's text after its start, and both must survive.
    const std::string elsewhere = writeSource(nested + "/" + name + "_keep.bin", "abc");

    for (const std::string& path : {inside, backslashed, escaped, elsewhere}) {
        ASSERT_EQ(0, download(id, "font", "file", path, true, nullptr, "1k"));
        EXPECT_EQ(706, getProcess(id).status) << path;
    }
    EXPECT_FALSE(mylib::FileExists(inside));
    EXPECT_FALSE(mylib::FileExists(tmp + name + "_b.bin"));
    EXPECT_TRUE(mylib::FileExists(escaped));
    EXPECT_TRUE(mylib::FileExists(elsewhere));
    // The library keeps this file, and it lies outside the scratch directory, so it is removed by
    // hand.
    std::remove(escaped.c_str());
    EXPECT_TRUE(isLibraryTempFile(tmp + "x.bin"));
    EXPECT_FALSE(isLibraryTempFile(tmp));
    // Replacing the first two characters of tmp with another prefix puts the directory's text in
    // the middle of the path, which must not count.
    EXPECT_FALSE(isLibraryTempFile("C:/elsewhere" + tmp.substr(2) + "x.bin"));
}

// DeInit runs while the transfer is going; the transfer still ends with 0 and the whole font.
// Init(0) comes before the checks, so TearDown runs against an initialised library.
TEST_F(DownloadRequest, TransferGoesOnAfterDeInitAndEndsNormally)
{
    const std::string bytes = patternBytes(50 * 1024 + 5);
    const std::string path = writeSource(dir + "/f.bin", bytes);
    ASSERT_EQ(0, download(id, "font", "bin", path, false));
    DeInit();
    const Progress p = waitForFinal(id);
    Init(0);
    EXPECT_EQ(0, p.status);
    EXPECT_TRUE(device.font() == bytes);
}

TEST_F(DownloadRequest, DfuStandardReplacesThePrinterByADfuDeviceUnderItsId)
{
    const std::string path = writeSource(dir + "/fw.bin", patternBytes(2000));
    // After a dfu-standard request every connection of the printer closes, and the registry holds
    // a single entry, still under the same id but with model dfu_device. The request result is 0,
    // while the status 608 and the log line say DFU is not supported.
    ASSERT_EQ(0, QZFileDownLoad("t", id, "firmware", "dfu-standard", path, "USB,DFU0001", "", 0,
                                0.0, 0, 0, false, 0, 0, nullptr, nullptr, true, "VIDPID"));
    EXPECT_TRUE(device.waitForAllClosed(10000));
    const auto printers = printerRegistry().list();
    ASSERT_EQ(1u, printers.size());
    EXPECT_EQ(id, printers[0].id);
    EXPECT_EQ("dfu_device", printers[0].model);
    const Progress p = getProcess(id);
    EXPECT_EQ(0, p.result);
    EXPECT_EQ(608, p.status) << "the request has ended: not supported";
    EXPECT_EQ(1, log.count("printerid(" + id + "), not support dfu."));
    // The DFU device has no port: I/O fails, close works.
    EXPECT_NE(0, QZWriteData("t", id, "x"));

    // An id that is not open gets a DFU device of its own.
    ASSERT_EQ(0, QZFileDownLoad("t", "dfu-new", "firmware", "dfu-standard", path, "", "", 0, 0.0,
                                0, 0, false, 0, 0, nullptr, nullptr, true, ""));
    // Closing both DFU devices must empty the registry.
    EXPECT_EQ(608, getProcess("dfu-new").status);
    EXPECT_EQ(0, QZPrinterClose("t", "dfu-new"));
    EXPECT_EQ(0, QZPrinterClose("t", id));
    EXPECT_TRUE(printerRegistry().list().empty());
}

// The dfu-img request fails on its empty file with 707, yet the printer's reconnect type is
// already set to 1. takeExclusive returns nullptr or the Busy marker when it cannot hand the
// printer over; otherwise the printer is locked and must be unlocked.
TEST_F(DownloadRequest, FirmwareRequestSetsTheReconnectType)
{
    const std::string path = writeSource(dir + "/empty.img", "");
    ASSERT_EQ(0, QZFileDownLoad("t", id, "firmware", "dfu-img", path, "", "", 0, 0.0, 0, 0, false,
                                0, 0, nullptr, nullptr, true, "VIDPID"));
    EXPECT_EQ(707, getProcess(id).status);
    PrinterBase* taken = printerRegistry().takeExclusive(id);
    ASSERT_NE(nullptr, taken);
    ASSERT_NE(PrinterRegistry::Busy, taken);
    EXPECT_EQ(1, static_cast<CZELTPrinter*>(taken)->reConnectType());
    taken->unlock();
}

// clearRecords runs for each length, so transfers() and font() describe only that round. Each
// length ends with 709 and a log line naming it in decimal, with nothing sent.
TEST_F(DownloadRequest, PackLengthThatCannotBeSentEndsWith709AndSendsNothing)
{
    const std::string path = writeSource(dir + "/f.bin", patternBytes(3000));
    // Erased flash, and one byte past the largest packet a printer takes.
    for (const std::uint32_t length : {0xFFFFFFFFu, 0x100001u}) {
        SCOPED_TRACE(length);
        device.clearRecords();
        device.setPacketLength(length);
        ASSERT_EQ(0, download(id, "font", "bin", path, true));
        EXPECT_EQ(709, getProcess(id).status);
        EXPECT_EQ(1, log.count("download failed, pack_length " + std::to_string(length) +
                               " cannot be sent."));
        EXPECT_TRUE(device.transfers().empty());
        EXPECT_TRUE(device.font().empty());
    }
    EXPECT_EQ(0, log.count("download completed."));
}

// While the font transfer holds the printer, the firmware request is refused with 701 for the bin,
// ymodem and dfu-img methods alike. Unlike the accepted request above, which sets the reconnect
// type to 1, these must leave it at 2.
TEST_F(DownloadRequest, RefusedFirmwareRequestLeavesTheReconnectType)
{
    testprinter::TransferFaults slow;
    slow.answerDelayMs = 15;
    setFaults(slow);
    const std::string font = writeSource(dir + "/font.bin", patternBytes(150 * 1024, 3));
    const std::string firmware = writeSource(dir + "/fw.bin", patternBytes(2000, 4));
    ASSERT_EQ(0, download(id, "font", "bin", font, false));
    ASSERT_TRUE(waitForProgress(1));
    for (const char* method : {"bin", "ymodem", "dfu-img"}) {
        EXPECT_EQ(701, QZFileDownLoad("t", id, "firmware", method, firmware, "", "", 0, 0.0, 0, 0,
                                      false, 0, 0, nullptr, nullptr, false, "AUTO"))
            << method;
    }
    EXPECT_EQ(0, waitForFinal(id).status);
    PrinterBase* taken = printerRegistry().takeExclusive(id);
    ASSERT_NE(nullptr, taken);
    ASSERT_NE(PrinterRegistry::Busy, taken);
    EXPECT_EQ(2, static_cast<CZELTPrinter*>(taken)->reConnectType()) << "still SN";
    taken->unlock();
}

namespace {

// Holds the transfer's thread in the callback of 100, after the transfer
// has completed and before it lets the printer go.
void __cdecl slowAtTheEnd(int progress, void*)
{
    // Only the callback for 100 sleeps, for 1.5 s, so earlier progress callbacks are not slowed.
    if (progress == 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
}

}  // namespace

// The status is polled every 5 ms, for up to 120 s, while it stays 702. If it turned 0 before the
// callback's 1.5 s sleep ended and the printer was freed, the write right after would meet a held
// printer and get 701 instead of 0.
TEST_F(DownloadRequest, FinalStatusShowsOnlyOnceThePrinterIsFree)
{
    const std::string path = writeSource(dir + "/f.bin", patternBytes(3000));
    ASSERT_EQ(0, QZFileDownLoad("t", id, "font", "file", path, "", "1k", 0, 0.0, 0, 0, false, 0, 0,
                                reinterpret_cast<void*>(&slowAtTheEnd), nullptr, false, ""));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    Progress p = getProcess(id);
    while (p.status == 702 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        p = getProcess(id);
    }
    ASSERT_EQ(0, p.status);
    // Whoever sees the outcome may use the printer at once.
    EXPECT_EQ(0, QZWriteData("t", id, "next"));
    EXPECT_TRUE(device.font() == patternBytes(3000));
}

// Both capacity values exceed what a signed 32-bit int holds (2147483647). The 4000-byte file must
// still be accepted with 0 and stored whole.
TEST_F(DownloadRequest, FreeCapacityBeyond2GBIsReadInFull)
{
    const std::string path = writeSource(dir + "/Serif.ttf", patternBytes(4000));
    device.setCapacity(3000000000LL, 5000000000LL);
    ASSERT_EQ(0, download(id, "vector font", "file", path, true, nullptr, "", 1));
    EXPECT_EQ(0, getProcess(id).status);
    EXPECT_TRUE(device.storedFile("fonts", "E_Serif.ttf") == patternBytes(4000));
}
