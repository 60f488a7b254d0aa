// The six download exports as a caller of Brevlin.dll sees them: their
// argument tests (607), what each hands to the download request (type,
// desc, package size, check-space, reconnect type) and how the outcome is
// read back, against the test printer on loopback TCP.
#include "brevlin_dll.h"

#include <stdio.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "TestPrinter.h"

namespace {

namespace testprinter = quillon::testprinter;

// One named call for the parameterised suite; the name becomes the instance suffix through the
// generator at the end of INSTANTIATE_TEST_SUITE_P and is also what PrintTo shows in failure
// messages.
struct ArgumentCase {
    const char* name;
    std::function<int()> call;
};

// Found by googletest through argument-dependent lookup in this namespace, so a failure prints the
// case name instead of the raw bytes of the std::function.
void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class QzDownloadArguments : public ::testing::TestWithParam<ArgumentCase> {};

// Valid targets, so the QZGetProcess cases pass a real pointer for every output except the one
// under test.
int gProgress;
int gStatus;

}  // namespace

TEST_P(QzDownloadArguments, MissingArgumentGives607)
{
    // The ids used in these cases are never opened, and QZGetProcess answers 716 for an unknown
    // id, so getting 607 shows that the argument check runs before the id lookup.
    EXPECT_EQ(607, GetParam().call());
}

// Every case makes exactly one required pointer null; all other arguments are kept plausible so
// that only that pointer can cause the refusal.
INSTANTIATE_TEST_SUITE_P(
    Exports, QzDownloadArguments,
    ::testing::Values(
        ArgumentCase{"FirmwareNullId",
                     [] { return QZ(QZFirmWareDownLoad)(nullptr, "bin", "f", "", nullptr, nullptr, true, ""); }},
        ArgumentCase{"FirmwareNullMethod",
                     [] { return QZ(QZFirmWareDownLoad)("id", nullptr, "f", "", nullptr, nullptr, true, ""); }},
        ArgumentCase{"FirmwareNullPath",
                     [] { return QZ(QZFirmWareDownLoad)("id", "bin", nullptr, "", nullptr, nullptr, true, ""); }},
        ArgumentCase{"FirmwareNullDesc",
                     [] { return QZ(QZFirmWareDownLoad)("id", "bin", "f", nullptr, nullptr, nullptr, true, ""); }},
        ArgumentCase{"FontNullId",
                     [] { return QZ(QZFontDownLoad)(nullptr, "file", "f", "1k", nullptr, nullptr, true); }},
        ArgumentCase{"FontNullMethod",
                     [] { return QZ(QZFontDownLoad)("id", nullptr, "f", "1k", nullptr, nullptr, true); }},
        ArgumentCase{"FontNullPath",
                     [] { return QZ(QZFontDownLoad)("id", "file", nullptr, "1k", nullptr, nullptr, true); }},
        ArgumentCase{"FontNullPackageSize",
                     [] { return QZ(QZFontDownLoad)("id", "file", "f", nullptr, nullptr, nullptr, true); }},
        ArgumentCase{"ImageNullId",
                     [] {
                         return QZ(QZImageDownLoad)(nullptr, "file", "f", "1k", 0, 1.0, 0, 0, false, 0, 0,
                                                    nullptr, nullptr, true);
                     }},
        ArgumentCase{"ImageNullMethod",
                     [] {
                         return QZ(QZImageDownLoad)("id", nullptr, "f", "1k", 0, 1.0, 0, 0, false, 0, 0,
                                                    nullptr, nullptr, true);
                     }},
        ArgumentCase{"ImageNullPath",
                     [] {
                         return QZ(QZImageDownLoad)("id", "file", nullptr, "1k", 0, 1.0, 0, 0, false, 0, 0,
                                                    nullptr, nullptr, true);
                     }},
        ArgumentCase{"ImageNullPackageSize",
                     [] {
                         return QZ(QZImageDownLoad)("id", "file", "f", nullptr, 0, 1.0, 0, 0, false, 0, 0,
                                                    nullptr, nullptr, true);
                     }},
        ArgumentCase{"VectorNullId",
                     [] { return QZ(QZVectorFontDownLoad)(nullptr, "file", "f", 0, nullptr, nullptr, true); }},
        ArgumentCase{"VectorNullMethod",
                     [] { return QZ(QZVectorFontDownLoad)("id", nullptr, "f", 0, nullptr, nullptr, true); }},
        ArgumentCase{"VectorNullPath",
                     [] { return QZ(QZVectorFontDownLoad)("id", "file", nullptr, 0, nullptr, nullptr, true); }},
        ArgumentCase{"ProcessNullId", [] { return QZ(QZGetProcess)(nullptr, &gProgress, &gStatus); }},
        ArgumentCase{"ProcessNullProgress", [] { return QZ(QZGetProcess)("id", nullptr, &gStatus); }},
        ArgumentCase{"ProcessNullStatus", [] { return QZ(QZGetProcess)("id", &gProgress, nullptr); }},
        ArgumentCase{"CancelNullId", [] { return QZ(QZFileDownLoadCancle)(nullptr); }}),
    [](const ::testing::TestParamInfo<ArgumentCase>& test) { return std::string(test.param.name); });

namespace {

// A linear congruential sequence: each seed always produces the same bytes, so tests can compare
// downloads exactly. Each byte is taken from bits above 16 of the state, which are less regular
// than the low bits.
std::string pattern(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    unsigned x = seed;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(x >> 16);
    }
    return bytes;
}

// A source file beside the test program, removed at the end.
class SourceFile {
public:
    // The file is written in binary mode so the bytes arrive unchanged; if fopen fails, nothing is
    // written and no error is raised.
    SourceFile(std::string name, const std::string& bytes) : path_(std::move(name))
    {
        FILE* file = fopen(path_.c_str(), "wb");
        if (file != nullptr) {
            fwrite(bytes.data(), 1, bytes.size(), file);
            fclose(file);
        }
    }
    // Removing the file in the destructor means each source file lasts exactly as long as its
    // SourceFile object.
    ~SourceFile() { remove(path_.c_str()); }
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

// Gathers every progress value a download reports; the mutex lets record push from whatever thread
// the export calls it on.
struct Callbacks {
    std::mutex lock;
    std::vector<int> values;
    // The context argument is the Callbacks object that the test passes next to this function.
    static void QZ_CALL record(int progress, void* context)
    {
        auto* self = static_cast<Callbacks*>(context);
        std::lock_guard<std::mutex> hold(self->lock);
        self->values.push_back(progress);
    }
};

// A test printer on loopback TCP, opened through the network export.
class QzDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        // On failure, the test printer's own error text is added to the message.
        ASSERT_TRUE(device.start()) << device.lastError();
        const std::string port = std::to_string(device.tcpPort());
        char opened[256] = {};
        // Passing one byte less than the buffer keeps the last byte zero, so the id always ends in
        // a terminator; an id that fills the given length exactly gets none.
        ASSERT_EQ(0, QZ(QZPrinterOpenNet)(opened, sizeof opened - 1, "ANY", "127.0.0.1", port.c_str()));
        id = opened;
        // Sets 20 ms between polls, which keeps the reads in these tests short.
        ASSERT_EQ(0, QZ(QZSetDelayTime)(id.c_str(), 20));
    }
    void TearDown() override
    {
        // The result is ignored because a test may already have closed the printer.
        QZ(QZPrinterClose)(id.c_str());
        device.stop();
    }

    // The printer's download state: {result, progress, status}.
    std::vector<int> process(const std::string& printer)
    {
        int progress = -1;
        int status = -1;
        // All three values go into one vector, so a single EXPECT_EQ checks the whole state and
        // prints all of it on failure.
        const int result = QZ(QZGetProcess)(printer.c_str(), &progress, &status);
        return {result, progress, status};
    }

    testprinter::TestPrinter device;
    std::string id;
};

}  // namespace

TEST_F(QzDownload, FontFramesArriveAndTheOutcomeIsReadBack)
{
    // The state before any download is result 0, progress 0 and status 702.
    EXPECT_EQ((std::vector<int>{0, 0, 702}), process(id)) << "no download yet";
    const std::string bytes = pattern(5000, 1);
    SourceFile source("qz_font.bin", bytes);
    // A model whose font frames hold 2048 bytes, the size "2k" names.
    testprinter::TransferFaults model;
    // 5000 bytes in 2048-byte frames gives 2048 + 2048 + 904, which is the three frames checked
    // below.
    model.fontFrameSize = 2048;
    device.setTransferFaults(model);
    Callbacks callbacks;
    ASSERT_EQ(0, QZ(QZFontDownLoad)(id.c_str(), "file", source.path(), "2k", &Callbacks::record,
                                     &callbacks, true));
    // The state is read straight after the export returns and already shows a finished download:
    // progress 100, status 0.
    EXPECT_EQ((std::vector<int>{0, 100, 0}), process(id));
    EXPECT_TRUE(device.font() == bytes);
    ASSERT_FALSE(callbacks.values.empty());
    EXPECT_EQ(100, callbacks.values.back());
    // Frames of the chosen size: 2048 data bytes each.
    const auto units = device.transfers();
    // units[1] is not checked, but with three frames totalling 5000 and the end frames at 2048 and
    // 904, it must hold 2048.
    ASSERT_EQ(3u, units.size());
    EXPECT_EQ(2048u, units[0].length);
    EXPECT_EQ(904u, units[2].length);

    // An unknown package size has no downloader.
    EXPECT_EQ(607, QZ(QZFontDownLoad)(id.c_str(), "file", source.path(), "8k", nullptr, nullptr, true));
    // The write succeeds, which shows that the refused request did not leave the printer busy.
    EXPECT_EQ(0, QZ(QZWriteData)(id.c_str(), "x", 1)) << "the refused request did not take the printer";
}

TEST_F(QzDownload, VectorFontPassesItsCheckSpace)
{
    SourceFile source("Qz.ttf", pattern(4000, 2));
    // A capacity of 3999 is one byte less than the 4000-byte source, so only a download that
    // checks the space should be stopped.
    device.setCapacity(0, 3999);
    ASSERT_EQ(0, QZ(QZVectorFontDownLoad)(id.c_str(), "file", source.path(), 0, nullptr, nullptr, true));
    EXPECT_EQ(0, process(id)[2]) << "checkspace 0: the capacity is not asked";
    // The printer stores the font under "fonts" with "E_" put in front of the source's file name.
    EXPECT_TRUE(device.hasStoredFile("fonts", "E_Qz.ttf"));

    SourceFile other("Qz2.ttf", pattern(4000, 3));
    ASSERT_EQ(0, QZ(QZVectorFontDownLoad)(id.c_str(), "file", other.path(), 1, nullptr, nullptr, true));
    // With checkspace 1 the capacity is asked, the download ends with status 710, and nothing is
    // stored.
    EXPECT_EQ(710, process(id)[2]);
    EXPECT_FALSE(device.hasStoredFile("fonts", "E_Qz2.ttf"));
}

TEST_F(QzDownload, FirmwareImageAndItsReconnectTypeMayBeNull)
{
    // The file is a 76-byte header of 0x5A with the image length in bytes 4 to 7, low byte first.
    // For 3000 these are B8 0B 00 00, so the file is 3076 bytes in total.
    std::string file(76, '\x5A');
    const std::string image = pattern(3000, 4);
    for (int i = 0; i < 4; ++i)
        file[4 + i] = static_cast<char>((image.size() >> (8 * i)) & 0xFF);
    file += image;
    SourceFile source("qz_fw.img", file);
    // A null reconnect type is accepted, and the whole file, header included, must reach the
    // printer.
    ASSERT_EQ(0, QZ(QZFirmWareDownLoad)(id.c_str(), "dfu-img", source.path(), "", nullptr, nullptr,
                                         true, nullptr));
    EXPECT_EQ((std::vector<int>{0, 100, 0}), process(id));
    EXPECT_TRUE(device.firmware() == file);

    // The "xmodem" method is refused with 607 even when a reconnect type is given.
    EXPECT_EQ(607, QZ(QZFirmWareDownLoad)(id.c_str(), "xmodem", source.path(), "", nullptr, nullptr,
                                          true, "SN"));
}

TEST_F(QzDownload, RefusalsAndPrinterIdsThatAreNotOpen)
{
    SourceFile source("qz_pic.bmp", pattern(100, 5));
    // This image request is refused with 607, and nothing reaches the device, as the empty
    // transfer list at the end confirms.
    EXPECT_EQ(607, QZ(QZImageDownLoad)(id.c_str(), "file", source.path(), "1k", 1, 1.5, 1, 2, true, 8,
                                       8, nullptr, nullptr, true));
    // A font request with method "bin" for an id that is not open also gets 607, not 716.
    EXPECT_EQ(607, QZ(QZFontDownLoad)("no such printer", "bin", source.path(), "", nullptr, nullptr,
                                      true));
    // QZGetProcess reports an unknown id as 716.
    EXPECT_EQ(716, process("no such printer")[0]);
    // Cancel answers 0 both for an unknown id and for an open printer with no download running.
    EXPECT_EQ(0, QZ(QZFileDownLoadCancle)("no such printer"));
    EXPECT_EQ(0, QZ(QZFileDownLoadCancle)(id.c_str())) << "nothing runs: no error";
    EXPECT_TRUE(device.transfers().empty());
    // After only refusals, the printer still shows the state it had before any download.
    EXPECT_EQ((std::vector<int>{0, 0, 702}), process(id));
}
