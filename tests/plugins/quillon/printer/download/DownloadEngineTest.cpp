// The engine's pieces without a printer: checksums, the status reporter's
// callback rule and the precondition check.
#include <gtest/gtest.h>

#include <vector>

#include "plugins/quillon/printer/download/Checksums.h"
#include "plugins/quillon/printer/download/DownloadBase.h"

using namespace ZeltCommon;

namespace {

// Stands in for a transfer: download() does nothing, so reportStatus, getProgress and checkHandle
// can be driven without a printer or a readable file.
class Recording : public DownloadBase {
public:
    Recording() : DownloadBase("font", "bin", "no/such/file.bin", 3) {}
    void download() override {}
};

// Progress callback: the context is the test's vector, and each call appends the percent it was
// given.
void __cdecl record(int progress, void* context)
{
    static_cast<std::vector<int>*>(context)->push_back(progress);
}

}  // namespace

TEST(DownloadChecksums, KnownValues)
{
    EXPECT_EQ(0x359A672Fu, calcCrc32("abc", 0, 3));
    EXPECT_EQ(0x0126u, calcSum16("abc", 0, 3));
    EXPECT_EQ(0x9DD6u, calcCrc16("abc", 3));
    // The published CRC-32 check value, for the register that starts at 0
    // and the inverted result; and CRC-16/XMODEM's.
    EXPECT_EQ(0xD202D277u, calcCrc32("123456789", 0, 9));
    EXPECT_EQ(0x31C3u, calcCrc16("123456789", 9));
    // One byte from offset 2 is summed: 'b' is 0x62.
    EXPECT_EQ(0x0062u, calcSum16("xabcx", 2, 1));
    EXPECT_EQ(0x0000u, calcCrc16(std::string(128, '\0'), 128));
    // The sum wraps at 16 bits: 300 × 255 = 76500, and 76500 mod 65536 = 10964.
    EXPECT_EQ(static_cast<std::uint16_t>(300 * 255 % 65536),
              calcSum16(std::string(300, '\xFF'), 0, 300));
}

TEST(DownloadStatusReporter, CallsBackOncePerWholePercentGained)
{
    Recording downloader;
    std::vector<int> calls;
    downloader.setCallback(record, &calls);
    // Traced: 0.5 and 0.9 call nothing, 1.0 gives 1, 1.7 nothing, 2.0 gives 2, 50.0 gives 50, the
    // drop to 40.0 nothing, 99.99 gives 99, and 100.0 gives 100 once.
    for (double p : {0.5, 0.9, 1.0, 1.7, 2.0, 50.0, 40.0, 99.99, 100.0, 100.0})
        downloader.reportStatus(DownloadProgressStep, p);
    EXPECT_EQ((std::vector<int>{1, 2, 50, 99, 100}), calls);
    EXPECT_EQ(100.0, downloader.getProgress().progress);
}

TEST(DownloadStatusReporter, StoresEachStepsCodeAndIgnoresUnknownSteps)
{
    // Each pair is a step and the status code it stores, checked on a fresh downloader.
    const std::pair<int, int> steps[] = {{-1, 699}, {0, 0},     {1, 702},   {3, 704},
                                         {100, 705}, {101, 706}, {102, 707}, {103, 708},
                                         {104, 709}, {105, 710}, {108, 698}};
    for (const auto& step : steps) {
        Recording downloader;
        downloader.reportStatus(step.first);
        EXPECT_EQ(step.second, downloader.getProgress().status) << step.first;
    }
    Recording downloader;
    downloader.reportStatus(DownloadCancel);
    // After the cancel, steps with no code leave status 704 and progress 0, even with a progress
    // value of 50.
    for (int ignored : {4, 99, 106, 107, 109, -2})
        downloader.reportStatus(ignored, 50.0);
    EXPECT_EQ(704, downloader.getProgress().status);
    EXPECT_EQ(0.0, downloader.getProgress().progress);
}

TEST(DownloadStatusReporter, WithoutPrinterTheCheckFailsWithMinusOne)
{
    Recording downloader;
    EXPECT_FALSE(downloader.checkHandle());
    EXPECT_EQ(-1, downloader.getProgress().status);
}
