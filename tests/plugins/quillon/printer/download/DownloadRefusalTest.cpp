// What the printer refuses before or during a transfer: a file it already
// holds (714), a refused receive-mode handshake (706), the DFU image's reply
// codes (741 to 746) and a YMODEM start not answered with C (709). Each ends
// with its status and line, and nothing of the file goes to the printer.
// A printer that answers the YMODEM header in the other way a printer may
// (06 alone) ends the transfer with an error, not with a success out of step.
#include <gtest/gtest.h>

#include <functional>

#include "tests/plugins/quillon/printer/download/DownloadTestSupport.h"

using namespace downloadtest;

namespace {

// How many commands of the verb the printer took whose arguments (do) or key
// (setval) begin with the text.
int commandsStartingWith(const testprinter::TestPrinter& device, const std::string& verb,
                         const std::string& text)
{
    int n = 0;
    for (const testprinter::CommandRecord& c : device.commands()) {
        const std::string& field = verb == "setval" ? c.key : c.args;
        n += c.verb == verb && field.rfind(text, 0) == 0 ? 1 : 0;
    }
    return n;
}

class DownloadRefusal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.start()) << device.lastError();
        device.setCapacity(0, 1LL << 30);
        ASSERT_EQ(0, openNet(device, id));
        ASSERT_EQ(0, QZSetDelayTime("t", id, 20));
        dir = scratchDirectory();
    }
    void TearDown() override { QZPrinterClose("t", id); }

    printertest::LibraryLog log;
    testprinter::TestPrinter device{printertest::tcpPrinterConfig()};
    std::string id;
    std::string dir;
};

// The printer's list names the file: 714 before the handshake.
struct Present {
    const char* name;
    const char* type;
    const char* source;    // file name of the source
    const char* category;  // as the line names it
    const char* stored;    // the name the printer lists
};

void PrintTo(const Present& c, std::ostream* os) { *os << c.name; }

const Present kPresent[] = {
    {"VectorFont", "vector font", "Sans.ttf", "fonts", "E_Sans.ttf"},
    {"Template", "template", "Box.lbl", "labels", "E_Box.prn"},
    {"Application", "application", "app.bin", "application", "E_app.bin"},
    // Containment, not equality: "ox.prn" occurs in "E_Box.prn".
    {"TemplateWhoseNameOccursInAListedOne", "template", "ox.lbl", "labels", "E_Box.prn"},
};

class FileAlreadyStored : public DownloadRefusal,
                          public ::testing::WithParamInterface<Present> {};

}  // namespace

TEST_P(FileAlreadyStored, EndsWith714BeforeTheHandshake)
{
    const Present& c = GetParam();
    const std::string held = patternBytes(500, 3);
    device.addStoredFile(c.category, c.stored, held);
    const std::string path = writeSource(dir + "/" + c.source, patternBytes(3000));
    ASSERT_EQ(0, download(id, c.type, "file", path, true));
    const Progress p = getProcess(id);
    EXPECT_EQ(714, p.status);
    EXPECT_EQ(0, p.progress);
    EXPECT_EQ(1, log.count(std::string("download ") + c.category +
                           " failed. The file already exists!"));
    EXPECT_EQ(0, log.count("download start."));
    EXPECT_EQ(0, commandsStartingWith(device, "do", "\"download\""));
    EXPECT_TRUE(device.transfers().empty());
    EXPECT_TRUE(device.storedFile(c.category, c.stored) == held);
}

INSTANTIATE_TEST_SUITE_P(StoredFiles, FileAlreadyStored, ::testing::ValuesIn(kPresent),
                         [](const ::testing::TestParamInfo<Present>& param) {
                             return std::string(param.param.name);
                         });

namespace {

// The printer answers its receive-mode handshake with NG.
struct Handshake {
    const char* name;
    const char* type;
    const char* method;
    const char* packagesize;
    // The handshakes the printer saw.
    std::function<int(const testprinter::TestPrinter&)> attempts;
    int expectedAttempts;  // stored files try twice; fonts stop at NG
};

void PrintTo(const Handshake& c, std::ostream* os) { *os << c.name; }

int downloadCommands(const testprinter::TestPrinter& device)
{
    return commandsStartingWith(device, "do", "\"download\"");
}

int fileInfoValues(const testprinter::TestPrinter& device)
{
    return commandsStartingWith(device, "setval", "file_info");
}

int quickFontCommands(const testprinter::TestPrinter& device)
{
    return commandsStartingWith(device, "do", "\"font_download_quick\"");
}

int fontRequests(const testprinter::TestPrinter& device)
{
    const std::string received = device.received();
    int n = 0;
    for (auto at = received.find("\x12\x46"); at != std::string::npos;
         at = received.find("\x12\x46", at + 2))
        ++n;
    return n;
}

const Handshake kHandshakes[] = {
    {"VectorFontFile", "vector font", "file", "", downloadCommands, 2},
    {"VectorFontBin", "vector font", "bin", "", fileInfoValues, 2},
    {"TemplateFile", "template", "file", "", downloadCommands, 2},
    {"TemplateBin", "template", "bin", "", fileInfoValues, 2},
    {"ApplicationFile", "application", "file", "", downloadCommands, 2},
    {"FontFile1k", "font", "file", "1k", fontRequests, 1},
    {"FontFile4k", "font", "file", "4k", quickFontCommands, 1},
};

class RefusedHandshake : public DownloadRefusal,
                         public ::testing::WithParamInterface<Handshake> {};

}  // namespace

TEST_P(RefusedHandshake, EndsWith706AndSendsNoData)
{
    const Handshake& c = GetParam();
    testprinter::TransferFaults faults;
    faults.refuseHandshake = true;
    device.setTransferFaults(faults);
    const std::string path = writeSource(dir + "/Item.bin", patternBytes(5000));
    ASSERT_EQ(0, download(id, c.type, c.method, path, true, nullptr, c.packagesize));
    const Progress p = getProcess(id);
    EXPECT_EQ(706, p.status);
    EXPECT_EQ(0, p.progress);
    EXPECT_EQ(1, log.count("download EnterModeFailed."));
    EXPECT_EQ(0, log.count("download start."));
    EXPECT_EQ(c.expectedAttempts, c.attempts(device));
    EXPECT_TRUE(device.transfers().empty());
}

INSTANTIATE_TEST_SUITE_P(ReceiveModes, RefusedHandshake, ::testing::ValuesIn(kHandshakes),
                         [](const ::testing::TestParamInfo<Handshake>& param) {
                             return std::string(param.param.name);
                         });

namespace {

// A DFU image file of two records.
std::string twoRecords()
{
    std::string file;
    for (std::uint32_t length : {3000u, 1500u}) {
        std::string header = patternBytes(76, length);
        for (int i = 0; i < 4; ++i)
            header[4 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
        file += header + patternBytes(length, length + 1);
    }
    return file;
}

struct DfuReply {
    int byte;
    int status;
    const char* line;
    bool reported;  // ended through the status reporter (709) rather than stored directly
};

void PrintTo(const DfuReply& c, std::ostream* os) { *os << "Byte" << c.byte; }

const DfuReply kDfuReplies[] = {
    {1, 741, "printerid(%s), firmware update img failed, err_Type.", false},
    {2, 742, "printerid(%s),firmware update img failed, err_Head.", false},
    {3, 743, "printerid(%s),firmware update img failed, err_Crc.", false},
    {4, 744, "printerid(%s),firmware update img failed, err_Storage.", false},
    {5, 745, "printerid(%s),firmware update img failed, err_StorageCheck.", false},
    {6, 746, "printerid(%s),firmware update img failed, err_Name.", false},
    // Bytes the printer does not define end the transfer all the same, and
    // with it its status.
    {7, 709, "printerid(%s), firmware update img failed, reply 7.", true},
    {0x80, 709, "printerid(%s), firmware update img failed, reply -128.", true},
};

class DfuRefusal : public DownloadRefusal, public ::testing::WithParamInterface<DfuReply> {};

std::string withId(const char* line, const std::string& id)
{
    std::string text(line);
    return text.replace(text.find("%s"), 2, id);
}

}  // namespace

TEST_P(DfuRefusal, ReplyToAHeaderEndsTheTransferWithItsCode)
{
    const DfuReply& c = GetParam();
    testprinter::TransferFaults faults;
    faults.refuseDfu = 0;  // the first header's reply
    faults.dfuResult = c.byte;
    device.setTransferFaults(faults);
    const std::string path = writeSource(dir + "/fw.img", twoRecords());
    ProgressRecord record;
    ASSERT_EQ(0, download(id, "firmware", "dfu-img", path, true, &record));
    const Progress p = getProcess(id);
    EXPECT_EQ(c.status, p.status);
    for (const DfuReply& other : kDfuReplies) {
        EXPECT_EQ(other.line == c.line ? 1 : 0, log.count(withId(other.line, id)))
            << "reply " << c.byte << ", line of " << other.byte;
    }
    // No other report follows, no callback runs, nothing more is sent.
    EXPECT_EQ(0, log.count("download completed."));
    EXPECT_EQ(c.reported ? 1 : 0, log.count("download SlaveResponseFailed."));
    EXPECT_TRUE(record.snapshot().empty());
    const auto units = device.transfers();
    ASSERT_EQ(1u, units.size());
    EXPECT_EQ("dfu", units[0].kind);
}

INSTANTIATE_TEST_SUITE_P(ReplyBytes, DfuRefusal, ::testing::ValuesIn(kDfuReplies),
                         [](const ::testing::TestParamInfo<DfuReply>& param) {
                             return "Byte" + std::to_string(param.param.byte);
                         });

TEST_F(DownloadRefusal, YmodemStartNotAnsweredWithCEndsWith709AndSendsNoBlock)
{
    testprinter::TransferFaults faults;
    faults.ymodemStartAnswer = "\x15";  // NAK
    device.setTransferFaults(faults);
    const std::string path = writeSource(dir + "/fw.bin", patternBytes(1500));
    ASSERT_EQ(0, download(id, "firmware", "ymodem", path, true));
    EXPECT_EQ(709, getProcess(id).status);
    EXPECT_EQ(1, log.count("download SlaveResponseFailed."));
    EXPECT_EQ(0, log.count("download start."));
    const auto units = device.transfers();
    ASSERT_EQ(1u, units.size());
    EXPECT_EQ("start", units[0].step);
    EXPECT_TRUE(device.firmware().empty());
}

namespace {

// A DFU record: the 76-byte header naming length, then the image bytes given.
std::string record(std::uint32_t length, std::size_t imageBytes)
{
    std::string header = patternBytes(76, length);
    for (int i = 0; i < 4; ++i)
        header[4 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return header + patternBytes(imageBytes, length + 1);
}

struct BadImage {
    const char* name;
    std::string file;
    const char* line;
    std::size_t unitsSent;  // headers and images the printer took
};

void PrintTo(const BadImage& c, std::ostream* os) { *os << c.name; }

const BadImage kBadImages[] = {
    {"HeaderCutShort", record(100, 100) + std::string(30, '\x11'),
     "firmware update img failed, record header cut short at byte 176.", 2},
    {"ImageRunsPastTheEnd", record(100, 100) + record(5000, 4999),
     "firmware update img failed, image of 5000 bytes runs past the end of the file.", 3},
};

class DfuBadImage : public DownloadRefusal, public ::testing::WithParamInterface<BadImage> {};

}  // namespace

TEST_P(DfuBadImage, EndsWith711AndSaysWhy)
{
    const BadImage& c = GetParam();
    const std::string path = writeSource(dir + "/fw.img", c.file);
    ASSERT_EQ(0, download(id, "firmware", "dfu-img", path, true));
    EXPECT_EQ(711, getProcess(id).status);
    EXPECT_EQ(1, log.count(c.line));
    EXPECT_EQ(0, log.count("download completed."));
    EXPECT_TRUE(device.waitForTransfers(c.unitsSent, 10000));
    EXPECT_EQ(c.unitsSent, device.transfers().size());
}

INSTANTIATE_TEST_SUITE_P(Records, DfuBadImage, ::testing::ValuesIn(kBadImages),
                         [](const ::testing::TestParamInfo<BadImage>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(DownloadRefusal, YmodemPathTooLongForTheHeaderEndsWith698AndSaysWhy)
{
    // 128 bytes hold the path, a zero byte and the size text "1500".
    const std::string path =
        writeSource(dir + "/" + std::string(124 - dir.size() - 1, 'p'), patternBytes(1500));
    ASSERT_EQ(124u, path.size());
    ASSERT_EQ(0, download(id, "firmware", "ymodem", path, true));
    EXPECT_EQ(698, getProcess(id).status);
    EXPECT_EQ(1, log.count("ymodem header cannot hold the path (129 bytes with the size, 128 fit)."));
    EXPECT_EQ(1, log.count("download ERROR_FAILED."));
    EXPECT_TRUE(device.transfers().empty());
    EXPECT_TRUE(device.received().empty()) << "the printer is not switched";
}

TEST_F(DownloadRefusal, ApplicationWithMethodBinHasNoTransferAndEndsWith698)
{
    // Run on the download thread, as a caller that polls for the end would.
    const std::string path = writeSource(dir + "/app.bin", patternBytes(1500));
    ASSERT_EQ(0, download(id, "application", "bin", path, false));
    const Progress p = waitForFinal(id);
    EXPECT_EQ(0, p.result);
    EXPECT_EQ(698, p.status);
    EXPECT_EQ(1, log.count("download ERROR_FAILED."));
    EXPECT_EQ(0, log.count("download start."));
    EXPECT_TRUE(device.received().empty());
}

TEST_F(DownloadRefusal, YmodemHeaderAnsweredWithAckAloneEndsWith708AndSendsNoBlock)
{
    testprinter::TransferFaults faults;
    faults.ymodemHeaderAnswer = "\x06";
    device.setTransferFaults(faults);
    const std::string path = writeSource(dir + "/fw.bin", patternBytes(1500));
    ASSERT_EQ(0, download(id, "firmware", "ymodem", path, true));
    EXPECT_EQ(708, getProcess(id).status);
    EXPECT_EQ(1, log.count("download DataIsMissed."));
    EXPECT_EQ(0, log.count("download start."));
    const auto units = device.transfers();
    ASSERT_EQ(2u, units.size());
    EXPECT_EQ("start", units[0].step);
    EXPECT_EQ("header", units[1].step);
}

namespace {

// A printer that answers every 1024-byte chunk of a DFU image (the other
// reading of the printer's side) leaves answers the library does not expect.
struct ChunkAnswers {
    const char* name;
    long long refusedUnit;  // -1: every unit accepted
};

void PrintTo(const ChunkAnswers& c, std::ostream* os) { *os << c.name; }

// Units of twoRecords(): header 0, chunks 1 to 3, header 4, chunks 5 and 6.
const ChunkAnswers kChunkAnswers[] = {
    {"EveryChunkAccepted", -1},
    {"LastChunkRefused", 6},
};

class DfuChunkAnswers : public DownloadRefusal,
                        public ::testing::WithParamInterface<ChunkAnswers> {};

}  // namespace

TEST_P(DfuChunkAnswers, EndInAnErrorNotInASuccessOutOfStep)
{
    const ChunkAnswers& c = GetParam();
    testprinter::TransferFaults faults;
    faults.dfuAnswerEachChunk = true;
    faults.refuseDfu = c.refusedUnit;
    faults.dfuResult = 3;
    device.setTransferFaults(faults);
    const std::string path = writeSource(dir + "/fw.img", twoRecords());
    ASSERT_EQ(0, download(id, "firmware", "dfu-img", path, true));
    const Progress p = getProcess(id);
    EXPECT_NE(0, p.status);
    EXPECT_EQ(0, log.count("download completed."));
    // With every answer 0 only the surplus answers can end the transfer.
    if (c.refusedUnit < 0) {
        EXPECT_EQ(709, p.status);
        EXPECT_EQ(1, log.count("answer bytes out of step."));
    }
}

INSTANTIATE_TEST_SUITE_P(OtherReading, DfuChunkAnswers, ::testing::ValuesIn(kChunkAnswers),
                         [](const ::testing::TestParamInfo<ChunkAnswers>& param) {
                             return std::string(param.param.name);
                         });

// The look for answers out of step between records takes only what has
// arrived: a printer that answers in step costs no pause for it.
TEST_F(DownloadRefusal, InStepDfuAnswersCostNoPauseBetweenRecords)
{
    const std::string path = writeSource(dir + "/fw.img", twoRecords());
    ASSERT_EQ(0, download(id, "firmware", "dfu-img", path, true));
    EXPECT_EQ(0, getProcess(id).status);
    const std::string text = log.settle();
    const std::size_t start = text.find(withId("printerid(%s), download start.", id));
    const std::size_t end = text.find(withId("printerid(%s), download completed.", id));
    ASSERT_NE(std::string::npos, start);
    ASSERT_NE(std::string::npos, end);
    EXPECT_EQ(std::string::npos, text.substr(start, end - start).find("ReadDataExist Sleep"))
        << "an empty poll between the records paused";
}
