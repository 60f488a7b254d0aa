// Every type and method of the factory against the test printer over
// loopback TCP: the printer's reassembled file equals the source byte for
// byte, the printer refused nothing, and the callback rises to 100 on the
// thread of the transfer.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "tests/plugins/quillon/printer/download/DownloadTestSupport.h"

using namespace downloadtest;

namespace {

using Received = std::function<std::string(const testprinter::TestPrinter&)>;

Received stored(const char* category, const char* name)
{
    return [=](const testprinter::TestPrinter& p) { return p.storedFile(category, name); };
}

const Received kFont = [](const testprinter::TestPrinter& p) { return p.font(); };
const Received kFirmware = [](const testprinter::TestPrinter& p) { return p.firmware(); };
const Received kWifi = [](const testprinter::TestPrinter& p) { return p.wifiFirmware(); };

// A DFU image file: records of a 76-byte header (image length in bytes 4 to
// 7) and the image.
std::string dfuImageFile(const std::array<std::uint32_t, 2>& lengths)
{
    std::string file;
    unsigned seed = 1;
    for (std::uint32_t length : lengths) {
        std::string header = patternBytes(76, seed++);
        for (int i = 0; i < 4; ++i)
            header[4 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
        file += header + patternBytes(length, seed++);
    }
    return file;
}

struct Case {
    const char* name;
    const char* type;
    const char* method;
    const char* packagesize;
    const char* source;  // file name of the source
    std::size_t size;    // 0: a DFU image file of two records of `images` bytes
    bool sync;
    std::uint32_t packLength;  // 0: the printer names none
    const char* unit;          // what carries the file: "packet", "frame", "ymodem" or "dfu"
    std::uint32_t piece;       // data bytes of every packet or frame but the last
    Received received;
    std::uint32_t fontFrame = 1024;  // the printer model's frame size after 12 46
    int delayMs = 0;                 // the printer's delay time; 0: the library's own
    std::array<std::uint32_t, 2> images = {3000, 1500 + 7};
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Sizes: a few hundred KB where a packet or a large frame carries it; a few
// KB for 1 KB frames, each paced by the frame transfer's fixed pause. The
// rows ending in "Exact" are whole multiples of their packet, frame or
// block size, where the last piece is a full one: nothing may follow it.
const Case kCases[] = {
    {"FontBin", "font", "bin", "", "f.bin", 300 * 1024 + 7, true, 0, "packet", 1024, kFont},
    {"FontBinExact", "font", "bin", "", "f.bin", 16 * 1024, false, 0, "packet", 1024, kFont},
    {"FontBinPrinterLength", "font", "bin", "", "f.bin", 200 * 1024 + 1, false, 2000, "packet",
     2000, kFont},
    {"FontBinPrinterLengthExact", "font", "bin", "", "f.bin", 10 * 2000, true, 2000, "packet",
     2000, kFont},
    {"FontFile1k", "font", "file", "1k", "f.fnt", 5000, true, 0, "frame", 1024, kFont},
    {"FontFile1kExact", "font", "file", "1k", "f.fnt", 3 * 1024, false, 0, "frame", 1024, kFont},
    {"FontFile2k", "font", "file", "2k", "f.fnt", 5000, false, 0, "frame", 2048, kFont, 2048},
    {"FontFile2kExact", "font", "file", "2k", "f.fnt", 2 * 2048, true, 0, "frame", 2048, kFont,
     2048},
    {"FontFile4k", "font", "file", "4k", "f.fnt", 60 * 1024 + 3, true, 0, "frame", 4096, kFont},
    {"FontFile4kExact", "font", "file", "4k", "f.fnt", 3 * 4096, false, 0, "frame", 4096, kFont},
    {"VectorFontFile", "vector font", "file", "", "Sans.ttf", 4000, true, 0, "frame", 1024,
     stored("fonts", "E_Sans.ttf")},
    {"VectorFontFileExact", "vector font", "file", "", "Sans.ttf", 2 * 1024, false, 0, "frame",
     1024, stored("fonts", "E_Sans.ttf")},
    {"VectorFontBin", "vector font", "bin", "", "Sans.ttf", 300 * 1024 + 5, false, 0, "packet",
     4096, stored("fonts", "E_Sans.ttf")},
    {"VectorFontBinExact", "vector font", "bin", "", "Sans.ttf", 4 * 4096, true, 0, "packet", 4096,
     stored("fonts", "E_Sans.ttf")},
    {"TemplateFile", "template", "file", "", "Box.lbl", 2500, false, 0, "frame", 1024,
     stored("labels", "E_Box.prn")},
    {"TemplateFileExact", "template", "file", "", "Box.lbl", 3 * 1024, true, 0, "frame", 1024,
     stored("labels", "E_Box.prn")},
    {"TemplateBin", "template", "bin", "", "Box.lbl", 300 * 1024 + 1, true, 0, "packet", 1024,
     stored("labels", "E_Box.prn")},
    {"TemplateBinExact", "template", "bin", "", "Box.lbl", 8 * 1024, false, 0, "packet", 1024,
     stored("labels", "E_Box.prn")},
    {"AutoTemplateFile", "auto template", "file", "", "a.b.c", 3000, true, 0, "frame", 1024,
     stored("autoform", "E_a.b.prn")},
    {"AutoTemplateFileExact", "auto template", "file", "", "a.b.c", 2 * 1024, false, 0, "frame",
     1024, stored("autoform", "E_a.b.prn")},
    {"AutoTemplateBin", "auto template", "bin", "", "Auto", 200 * 1024 + 9, false, 0, "packet",
     1024, stored("autoform", "E_Auto.prn")},
    {"AutoTemplateBinPrinterLengthExact", "auto template", "bin", "", "Auto", 20 * 512, true, 512,
     "packet", 512, stored("autoform", "E_Auto.prn")},
    {"ApplicationFile", "application", "file", "", "app.bin", 300 * 1024 + 11, false, 0, "frame",
     64512, stored("application", "E_app.bin")},
    {"ApplicationFileExact", "application", "file", "", "app.bin", 2 * 64512, true, 0, "frame",
     64512, stored("application", "E_app.bin")},
    {"FirmwareBin", "firmware", "bin", "", "fw.bin", 300 * 1024 + 3, true, 0, "packet", 1024,
     kFirmware},
    {"FirmwareBinExact", "firmware", "bin", "", "fw.bin", 16 * 1024, false, 0, "packet", 1024,
     kFirmware},
    {"FirmwareBinPrinterLengthExact", "firmware", "bin", "", "fw.bin", 5 * 4096, true, 4096,
     "packet", 4096, kFirmware},
    {"FirmwareYmodem", "firmware", "ymodem", "", "fw.bin", 100 * 1024 + 500, false, 0, "ymodem", 0,
     kFirmware},
    {"FirmwareYmodemExactBlocks", "firmware", "ymodem", "", "fw.bin", 2048, true, 0, "ymodem", 0,
     kFirmware},
    // 257 data blocks: block numbers run 1 to 255, then 0 and 1. The delay
    // time paces each block's answer poll, so a short one keeps this brief.
    {"FirmwareYmodemPast256Blocks", "firmware", "ymodem", "", "fw.bin", 256 * 1024 + 1, false, 0,
     "ymodem", 0, kFirmware, 1024, 50},
    {"FirmwareDfuImg", "firmware", "dfu-img", "", "fw.img", 0, true, 0, "dfu", 0, kFirmware},
    {"FirmwareDfuImgExact", "firmware", "dfu-img", "", "fw.img", 0, false, 0, "dfu", 0, kFirmware,
     1024, 0, {2 * 1024, 1024}},
    {"WifiFirmware", "wifi firmware", "file", "", "wifi.bin", 100 * 1024 + 9, false, 0, "packet",
     1024, kWifi},
    {"WifiFirmwareExact", "wifi firmware", "file", "", "wifi.bin", 8 * 1024, true, 0, "packet",
     1024, kWifi},
};

// The units of one kind the printer took, in order.
std::vector<testprinter::TransferRecord> unitsOf(const testprinter::TestPrinter& device,
                                                 const std::string& kind)
{
    std::vector<testprinter::TransferRecord> units;
    for (const testprinter::TransferRecord& unit : device.transfers()) {
        if (unit.kind == kind)
            units.push_back(unit);
    }
    return units;
}

class DownloadEndToEnd : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.start()) << device.lastError();
        // Room for every file: the capacity check is tested on its own.
        device.setCapacity(0, 1LL << 30);
        ASSERT_EQ(0, openNet(device, id));
    }
    void TearDown() override { QZPrinterClose("t", id); }

    printertest::LibraryLog log;
    testprinter::TestPrinter device{printertest::tcpPrinterConfig()};
    std::string id;
};

}  // namespace

TEST_P(DownloadEndToEnd, PrinterReassemblesTheSourceAndProgressRisesTo100)
{
    const Case& c = GetParam();
    if (c.packLength != 0)
        device.setPacketLength(c.packLength);
    testprinter::TransferFaults model;
    model.fontFrameSize = c.fontFrame;
    device.setTransferFaults(model);
    if (c.delayMs != 0) {
        ASSERT_EQ(0, QZSetDelayTime("t", id, c.delayMs));
    }
    const std::string bytes =
        c.size == 0 ? dfuImageFile(c.images) : patternBytes(c.size, c.size % 97);
    const std::string path = writeSource(scratchDirectory() + "/" + c.source, bytes);

    ProgressRecord record;
    ASSERT_EQ(0, download(id, c.type, c.method, path, c.sync, &record, c.packagesize));
    const Progress final = waitForFinal(id);
    ASSERT_TRUE(waitForRelease(id));
    EXPECT_EQ(0, final.status);
    EXPECT_EQ(100, final.progress);

    // The last bytes of a transfer may need no answer (^END): the printer
    // may still be taking them when the library has finished.
    std::string got = c.received(device);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got != bytes && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        got = c.received(device);
    }
    EXPECT_EQ(bytes.size(), got.size());
    EXPECT_TRUE(got == bytes) << "the printer's file differs from the source";
    EXPECT_EQ(0, device.transferCounts().badChecks);
    // Names, frame sizes and fill, packet lengths, modes: all as the printer
    // takes them; and every byte was part of an exchange.
    std::string violations;
    for (const std::string& v : device.violations())
        violations += v + "\n";
    EXPECT_EQ("", violations);
    EXPECT_EQ(0u, device.printData().size());
    // Packets and frames: as many as the size needs, every one but the last
    // full, none empty.
    const std::string unit = c.unit;
    if (unit != "packet") {
        EXPECT_TRUE(unitsOf(device, "packet").empty());
    }
    if (unit == "packet" || unit == "frame") {
        const std::vector<testprinter::TransferRecord> pieces = unitsOf(device, unit);
        EXPECT_EQ((c.size + c.piece - 1) / c.piece, pieces.size()) << unit << "s";
        std::size_t carried = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_NE(0u, pieces[i].length) << unit << " " << i << " is empty";
            if (i + 1 < pieces.size()) {
                EXPECT_EQ(c.piece, pieces[i].length) << unit << " " << i;
            }
            carried += pieces[i].length;
        }
        EXPECT_EQ(c.size, carried) << "file bytes in the " << unit << "s";
    }
    if (std::string(c.method) == "ymodem") {
        EXPECT_EQ(path, device.firmwareName()) << "the header carries the whole path";
    }

    if (c.sync) {
        EXPECT_TRUE(risesTo100On(record, ::GetCurrentThreadId()));
    } else {
        std::lock_guard<std::mutex> hold(record.lock);
        ASSERT_FALSE(record.threads.empty());
        EXPECT_NE(::GetCurrentThreadId(), record.threads.front());
    }
    if (!c.sync) {
        const DWORD transferThread = record.threads.front();
        EXPECT_TRUE(risesTo100On(record, transferThread));
    }
    // The source was the caller's own file: it stays.
    EXPECT_TRUE(mylib::FileExists(path));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DownloadEndToEnd, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.name);
                         });

namespace {

struct Empty {
    const char* name;
    const char* type;
    const char* method;
    const char* packagesize;
};

void PrintTo(const Empty& c, std::ostream* os) { *os << c.name; }

const Empty kEmpty[] = {
    {"PacketTransfer", "font", "bin", ""},
    {"FrameTransfer", "font", "file", "1k"},
    {"StoredFrame", "template", "file", ""},
    {"Ymodem", "firmware", "ymodem", ""},
    {"DfuImage", "firmware", "dfu-img", ""},
};

class EmptySource : public ::testing::TestWithParam<Empty> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.start()) << device.lastError();
        ASSERT_EQ(0, openNet(device, id));
    }
    void TearDown() override { QZPrinterClose("t", id); }

    printertest::LibraryLog log;
    testprinter::TestPrinter device{printertest::tcpPrinterConfig()};
    std::string id;
};

}  // namespace

TEST_P(EmptySource, EndsWith707AndSendsNothing)
{
    const Empty& c = GetParam();
    const std::string path = writeSource(scratchDirectory() + "/empty.bin", "");
    ProgressRecord record;
    ASSERT_EQ(0, download(id, c.type, c.method, path, true, &record, c.packagesize));
    const Progress p = getProcess(id);
    EXPECT_EQ(707, p.status);
    EXPECT_EQ(0, p.progress);
    EXPECT_TRUE(record.snapshot().empty());
    EXPECT_TRUE(device.transfers().empty());
    EXPECT_EQ(1, log.count("download FileIsNull."));
}

INSTANTIATE_TEST_SUITE_P(EveryTransfer, EmptySource, ::testing::ValuesIn(kEmpty),
                         [](const ::testing::TestParamInfo<Empty>& param) {
                             return std::string(param.param.name);
                         });
