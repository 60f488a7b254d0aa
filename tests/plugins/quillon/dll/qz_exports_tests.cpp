// The printer API as a caller of the DLL sees it: each export found by its
// plain name, its argument tests (607), its copies at the buffer limits
// (718) and its wiring to the operations behind it. A memory-buffer port
// ("BUF") serves as the printer where one is needed.
#include "brevlin_dll.h"

#include <string.h>

#include <functional>
#include <string>

namespace {

// Eighteen export names, each of which the DLL must expose.
const char* const kPrinterExports[] = {
    "QZInit",          "QZDeInit",       "QZPrinterOpenUSB",    "QZPrinterOpenCOM",
    "QZPrinterOpenNet", "QZPrinterClose", "QZPrinterReOpen",     "QZWriteData",
    "QZReadDataFull",  "QZReadDataExist", "QZReadDataEOF",       "QZSetDelayTime",
    "QZGetVersion",    "QZGetErrorString", "QZGetUSBPrinterList", "QZAddUSBMonitor",
    "QZRemoveUSBMonitor", "QZCommand",
};

TEST(QzExports, EveryPrinterFunctionUnderItsPlainName)
{
    // The module handle that the BrevlinDll singleton loaded.
    HMODULE dll = BrevlinDll::instance().module();
    ASSERT_NE(nullptr, dll);
    for (const char* name : kPrinterExports) {
        EXPECT_NE(nullptr, GetProcAddress(dll, name)) << name;
        // The underscore-prefixed name must not be found, so each function is exported under its
        // plain name only.
        EXPECT_EQ(nullptr, GetProcAddress(dll, (std::string("_") + name).c_str())) << name;
    }
}

// A printer on a memory port, closed at the end.
class BufPrinter {
public:
    // Opening through the USB export with the description "BUF" gives a memory port. rc is kept
    // because a constructor cannot use ASSERT; the tests check it.
    BufPrinter()
    {
        char opened[256] = {};
        rc = QZ(QZPrinterOpenUSB)(opened, sizeof opened - 1, "ANY", "BUF", "");
        id = opened;
    }
    // The close result is ignored; after a test has closed the printer itself, this call just gets
    // 716.
    ~BufPrinter() { QZ(QZPrinterClose)(id.c_str()); }
    int rc;
    std::string id;
};

struct ArgumentCase {
    const char* name;
    std::function<int()> call;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class QzArguments : public ::testing::TestWithParam<ArgumentCase> {};

// Valid targets for the outputs that a case is not testing.
char gBuffer[64];
int gLength;

}  // namespace

TEST_P(QzArguments, MissingArgumentGives607)
{
    EXPECT_EQ(607, GetParam().call());
}

// The cases also cover zero and negative lengths, which must be refused with the same 607 as a
// null pointer.
INSTANTIATE_TEST_SUITE_P(
    Exports, QzArguments,
    ::testing::Values(
        ArgumentCase{"CloseNullId", [] { return QZ(QZPrinterClose)(nullptr); }},
        ArgumentCase{"ReOpenNullId", [] { return QZ(QZPrinterReOpen)(nullptr); }},
        ArgumentCase{"DelayNullId", [] { return QZ(QZSetDelayTime)(nullptr, 100); }},
        ArgumentCase{"VersionNullOut", [] { return QZ(QZGetVersion)("id", nullptr, 16); }},
        ArgumentCase{"VersionZeroLength", [] { return QZ(QZGetVersion)("id", gBuffer, 0); }},
        ArgumentCase{"ErrorNullOut", [] { return QZ(QZGetErrorString)(0, nullptr, 16); }},
        ArgumentCase{"ErrorZeroLength", [] { return QZ(QZGetErrorString)(0, gBuffer, 0); }},
        ArgumentCase{"ErrorNegativeLength", [] { return QZ(QZGetErrorString)(0, gBuffer, -1); }},
        ArgumentCase{"UsbNullOut", [] { return QZ(QZPrinterOpenUSB)(nullptr, 64, "ANY", "BUF", ""); }},
        ArgumentCase{"UsbNullModel", [] { return QZ(QZPrinterOpenUSB)(gBuffer, 64, nullptr, "BUF", ""); }},
        ArgumentCase{"UsbNullDesc", [] { return QZ(QZPrinterOpenUSB)(gBuffer, 64, "ANY", nullptr, ""); }},
        ArgumentCase{"UsbNullSn", [] { return QZ(QZPrinterOpenUSB)(gBuffer, 64, "ANY", "BUF", nullptr); }},
        ArgumentCase{"ComNullOut",
                     [] { return QZ(QZPrinterOpenCOM)(nullptr, 64, "ANY", "9600", "n", "8", "1", "n"); }},
        ArgumentCase{"ComNullModel",
                     [] { return QZ(QZPrinterOpenCOM)(gBuffer, 64, nullptr, "9600", "n", "8", "1", "n"); }},
        ArgumentCase{"ComNullBaud",
                     [] { return QZ(QZPrinterOpenCOM)(gBuffer, 64, "ANY", nullptr, "n", "8", "1", "n"); }},
        ArgumentCase{"ComNullParity",
                     [] { return QZ(QZPrinterOpenCOM)(gBuffer, 64, "ANY", "9600", nullptr, "8", "1", "n"); }},
        ArgumentCase{"ComNullBits",
                     [] { return QZ(QZPrinterOpenCOM)(gBuffer, 64, "ANY", "9600", "n", nullptr, "1", "n"); }},
        ArgumentCase{"ComNullStop",
                     [] { return QZ(QZPrinterOpenCOM)(gBuffer, 64, "ANY", "9600", "n", "8", nullptr, "n"); }},
        ArgumentCase{"ComNullFlow",
                     [] { return QZ(QZPrinterOpenCOM)(gBuffer, 64, "ANY", "9600", "n", "8", "1", nullptr); }},
        ArgumentCase{"NetNullOut", [] { return QZ(QZPrinterOpenNet)(nullptr, 64, "ANY", "1.2.3.4", "9100"); }},
        ArgumentCase{"NetNullModel", [] { return QZ(QZPrinterOpenNet)(gBuffer, 64, nullptr, "1.2.3.4", "9100"); }},
        ArgumentCase{"NetNullIp", [] { return QZ(QZPrinterOpenNet)(gBuffer, 64, "ANY", nullptr, "9100"); }},
        ArgumentCase{"NetNullPort", [] { return QZ(QZPrinterOpenNet)(gBuffer, 64, "ANY", "1.2.3.4", nullptr); }},
        ArgumentCase{"FullNullId", [] { return QZ(QZReadDataFull)(nullptr, gBuffer, 64, &gLength, 1, 1); }},
        ArgumentCase{"FullNullBuffer", [] { return QZ(QZReadDataFull)("id", nullptr, 64, &gLength, 1, 1); }},
        ArgumentCase{"FullZeroLength", [] { return QZ(QZReadDataFull)("id", gBuffer, 0, &gLength, 1, 1); }},
        ArgumentCase{"FullNullOutLen", [] { return QZ(QZReadDataFull)("id", gBuffer, 64, nullptr, 1, 1); }},
        ArgumentCase{"ExistNullId", [] { return QZ(QZReadDataExist)(nullptr, gBuffer, 64, &gLength, 1); }},
        ArgumentCase{"ExistNullBuffer", [] { return QZ(QZReadDataExist)("id", nullptr, 64, &gLength, 1); }},
        ArgumentCase{"ExistZeroLength", [] { return QZ(QZReadDataExist)("id", gBuffer, 0, &gLength, 1); }},
        ArgumentCase{"ExistNullOutLen", [] { return QZ(QZReadDataExist)("id", gBuffer, 64, nullptr, 1); }},
        ArgumentCase{"EofNullId", [] { return QZ(QZReadDataEOF)(nullptr, gBuffer, 64, &gLength, 1); }},
        ArgumentCase{"EofNullBuffer", [] { return QZ(QZReadDataEOF)("id", nullptr, 64, &gLength, 1); }},
        ArgumentCase{"EofZeroLength", [] { return QZ(QZReadDataEOF)("id", gBuffer, 0, &gLength, 1); }},
        ArgumentCase{"EofNullOutLen", [] { return QZ(QZReadDataEOF)("id", gBuffer, 64, nullptr, 1); }},
        ArgumentCase{"WriteNullId", [] { return QZ(QZWriteData)(nullptr, "x", 1); }},
        ArgumentCase{"WriteNullData", [] { return QZ(QZWriteData)("id", nullptr, 1); }},
        ArgumentCase{"WriteZeroLength", [] { return QZ(QZWriteData)("id", "x", 0); }},
        ArgumentCase{"WriteNegativeLength", [] { return QZ(QZWriteData)("id", "x", -5); }},
        ArgumentCase{"CommandNull", [] { return QZ(QZCommand)(nullptr); }}),
    [](const ::testing::TestParamInfo<ArgumentCase>& test) { return std::string(test.param.name); });

TEST(QzOpen, IdCopiesAtTheBufferLimit)
{
    BufPrinter printer;
    ASSERT_EQ(0, printer.rc);
    const std::string& id = printer.id;
    // The id is "ANY,BUF," followed by 36 more characters, 44 in all.
    ASSERT_EQ(std::string("ANY,BUF,"), id.substr(0, 8));
    ASSERT_EQ(8u + 36u, id.size());

    char exact[64];
    memset(exact, '#', sizeof exact);
    // Opening the same printer again answers with its id.
    EXPECT_EQ(0, QZ(QZPrinterOpenUSB)(exact, static_cast<unsigned>(id.size()), "ANY", "BUF", ""));
    EXPECT_EQ(id, std::string(exact, id.size()));
    EXPECT_EQ('#', exact[id.size()]) << "an exactly filling id has no terminator";

    char shorter[64];
    memset(shorter, '#', sizeof shorter);
    // One byte short gives 718 and leaves the buffer untouched; nothing partial is copied. A
    // length of 0 gives 718 as well.
    EXPECT_EQ(718, QZ(QZPrinterOpenUSB)(shorter, static_cast<unsigned>(id.size() - 1), "ANY", "BUF", ""));
    EXPECT_EQ('#', shorter[0]);
    EXPECT_EQ(718, QZ(QZPrinterOpenUSB)(shorter, 0, "ANY", "BUF", ""));

    char larger[64];
    memset(larger, '#', sizeof larger);
    // A larger buffer gets the id and then zeros up to its last byte.
    EXPECT_EQ(0, QZ(QZPrinterOpenUSB)(larger, sizeof larger, "ANY", "BUF", ""));
    EXPECT_STREQ(id.c_str(), larger);
    EXPECT_EQ('\0', larger[63]) << "the rest of the buffer is zero-filled";
}

TEST(QzOpen, NetAndComBuildTheirConnectionTexts)
{
    char id[128] = {};
    // Nothing listens on this loopback port: the device layer's refusal.
    const int net = QZ(QZPrinterOpenNet)(id, sizeof id, "ANY", "127.0.0.1", "1");
    EXPECT_NE(0, net);
    EXPECT_NE(607, net);
    EXPECT_EQ('\0', id[0]);
    // An unknown model gives -8 for both the network and serial opens, even with empty serial
    // settings.
    EXPECT_EQ(-8, QZ(QZPrinterOpenNet)(id, sizeof id, "NO SUCH MODEL", "127.0.0.1", "1"));
    EXPECT_EQ(-8, QZ(QZPrinterOpenCOM)(id, sizeof id, "NO SUCH MODEL", "", "", "", "", ""));
}

TEST(QzData, WriteAndTheThreeReads)
{
    BufPrinter printer;
    ASSERT_EQ(0, printer.rc);
    const char* id = printer.id.c_str();
    // The memory port hands back everything written to it.
    ASSERT_EQ(0, QZ(QZWriteData)(id, "AB\0CD", 5));

    char buffer[16];
    int length = -1;
    memset(buffer, '#', sizeof buffer);
    // The EOF read stops after the first zero byte and includes it: 3 bytes "AB\0", with no
    // terminator added.
    EXPECT_EQ(0, QZ(QZReadDataEOF)(id, buffer, sizeof buffer, &length, 1));
    EXPECT_EQ(3, length);
    EXPECT_EQ(0, memcmp(buffer, "AB\0", 3));
    EXPECT_EQ('#', buffer[3]) << "no terminator";

    // Exist still returns all 5 bytes, because reading does not consume data on the memory port.
    EXPECT_EQ(0, QZ(QZReadDataExist)(id, buffer, sizeof buffer, &length, 1));
    EXPECT_EQ(5, length);
    EXPECT_EQ(0, memcmp(buffer, "AB\0CD", 5));

    EXPECT_EQ(0, QZ(QZReadDataFull)(id, buffer, 5, &length, 5, 1));
    EXPECT_EQ(5, length);
    length = -1;
    // A room of 4 is less than the 5 stored bytes, so the read gives 718 and reports 0 bytes.
    EXPECT_EQ(718, QZ(QZReadDataExist)(id, buffer, 4, &length, 1));
    EXPECT_EQ(0, length);

    EXPECT_EQ(0, QZ(QZSetDelayTime)(id, 5));
    EXPECT_EQ(0, QZ(QZPrinterReOpen)(id));
}

TEST(QzData, UnknownPrinterId)
{
    char buffer[8];
    int length = -1;
    // An unknown id gives 716, and the length output is set to 0 even on failure.
    EXPECT_EQ(716, QZ(QZReadDataFull)("no such printer", buffer, sizeof buffer, &length, 8, 1));
    EXPECT_EQ(0, length);
    EXPECT_EQ(716, QZ(QZWriteData)("no such printer", "x", 1));
    EXPECT_EQ(716, QZ(QZPrinterClose)("no such printer"));
    BufPrinter printer;
    // The first close succeeds; a second close of the same id finds nothing open and gives 716.
    ASSERT_EQ(0, QZ(QZPrinterClose)(printer.id.c_str()));
    EXPECT_EQ(716, QZ(QZPrinterClose)(printer.id.c_str()));
}

TEST(QzTexts, VersionAndErrorStringsAtTheirLimits)
{
    char out[16];
    memset(out, '#', sizeof out);
    // The version ignores the id, so both null and "any" work. Its 8 characters are copied without
    // a terminator, and a length of 7 is refused with 718.
    EXPECT_EQ(0, QZ(QZGetVersion)(nullptr, out, 8));
    EXPECT_EQ(std::string("1.0.1.12"), std::string(out, 8));
    EXPECT_EQ('#', out[8]);
    EXPECT_EQ(718, QZ(QZGetVersion)("any", out, 7));

    char text[64];
    memset(text, '#', sizeof text);
    // The text for 718 is ERROR_BUFFER_LENGTH, and the rest of the buffer is zero-filled. Unlike
    // the version, an error text is cut to fit: a length of 5 gives "ERROR" and still returns 0.
    EXPECT_EQ(0, QZ(QZGetErrorString)(718, text, sizeof text));
    EXPECT_STREQ("ERROR_BUFFER_LENGTH", text);
    EXPECT_EQ('\0', text[63]);
    memset(text, '#', sizeof text);
    EXPECT_EQ(0, QZ(QZGetErrorString)(718, text, 5));
    EXPECT_EQ(std::string("ERROR"), std::string(text, 5));
    EXPECT_EQ('#', text[5]);
    EXPECT_EQ(0, QZ(QZGetErrorString)(0, text, sizeof text));
    EXPECT_STREQ("SUCCESS", text);
}

TEST(QzLibrary, InitDeInitAndMonitorRegistrations)
{
    EXPECT_EQ(0, QZ(QZInit)(0));
    auto callback = [](void*, const char*, int) -> int { return 0; };
    const long long id = QZ(QZAddUSBMonitor)(callback, nullptr);
    // A lambda with no captures converts to a USBNotifyCallback function pointer, and the monitor
    // id is that pointer's address widened to long long.
    EXPECT_EQ(static_cast<long long>(reinterpret_cast<intptr_t>(static_cast<USBNotifyCallback>(callback))), id);
    // Removing the registered id returns 1.
    EXPECT_EQ(1, QZ(QZRemoveUSBMonitor)(id));
    // An unknown command text still returns 0.
    EXPECT_EQ(0, QZ(QZCommand)("no such command"));
    char list[64];
    EXPECT_EQ(0, QZ(QZGetUSBPrinterList)(list, sizeof list));
    EXPECT_EQ(0, QZ(QZDeInit)());
}
