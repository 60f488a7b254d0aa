// The printer API driven the way an outside program drives it: Brevlin.dll
// loaded by name, the test printer answering on loopback TCP, odd and
// hostile arguments, and calls from several threads at once.
#include "brevlin_dll.h"

#include <string.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TestPrinter.h"

namespace {

namespace testprinter = quillon::testprinter;

// The getval command line for key, as the printer expects it.
std::string getval(const std::string& key)
{
    // Builds the printer's command prefix followed by the V1 getval line; for example, key "k"
    // ends with V1 getval "k" and then CR LF.
    return std::string("\x1B\x1C\x26\x20" "V1 getval \"") + key + "\"\r\n";
}

std::string pattern(size_t size)
{
    // Letters a to z repeating, so a long text contains no percent signs of its own.
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

// A test printer on loopback TCP, opened through the network export.
class QzTestPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.start()) << device.lastError();
        port = std::to_string(device.tcpPort());
        char opened[256] = {};
        ASSERT_EQ(0, QZ(QZPrinterOpenNet)(opened, sizeof opened - 1, "ANY", "127.0.0.1", port.c_str()));
        id = opened;
        // Sets 50 ms between polls; the busy test below depends on this value.
        ASSERT_EQ(0, QZ(QZSetDelayTime)(id.c_str(), 50));
    }
    void TearDown() override
    {
        QZ(QZPrinterClose)(id.c_str());
        device.stop();
    }

    // An ASSERT inside this void helper returns only from ask, but the failure still fails the
    // calling test.
    void ask(const std::string& key)
    {
        const std::string command = getval(key);
        ASSERT_EQ(0, QZ(QZWriteData)(id.c_str(), command.data(), static_cast<int>(command.size())));
    }

    testprinter::TestPrinter device;
    std::string port;
    std::string id;
};

}  // namespace

TEST_F(QzTestPrinter, IdCopiesAtTheBufferLimit)
{
    const std::string expectedStart = "ANY,NET,127.0.0.1," + port + ",";
    ASSERT_EQ(expectedStart, id.substr(0, expectedStart.size()));
    ASSERT_EQ(expectedStart.size() + 36, id.size());

    // The vector is 8 bytes longer than the id so the byte just past the copy can be checked.
    std::vector<char> exact(id.size() + 8, '#');
    EXPECT_EQ(0, QZ(QZPrinterOpenNet)(exact.data(), static_cast<unsigned>(id.size()), "ANY", "127.0.0.1",
                                      port.c_str()));
    EXPECT_EQ(id, std::string(exact.data(), id.size()));
    EXPECT_EQ('#', exact[id.size()]);

    std::vector<char> shorter(id.size() + 8, '#');
    EXPECT_EQ(718, QZ(QZPrinterOpenNet)(shorter.data(), static_cast<unsigned>(id.size() - 1), "ANY",
                                        "127.0.0.1", port.c_str()));
    EXPECT_EQ('#', shorter[0]);
    // Still one connection: the second and third open found the first.
    ASSERT_TRUE(device.waitForConnections(1, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(1u, device.connections().size());
}

TEST_F(QzTestPrinter, IdsThatAreNotOpenGive716)
{
    // The id of a printer opened on a second test printer and then closed; that TestPrinter is
    // destroyed when the lambda returns.
    const std::string closedId = [&] {
        testprinter::TestPrinter other;
        EXPECT_TRUE(other.start());
        char opened[256] = {};
        const std::string otherPort = std::to_string(other.tcpPort());
        EXPECT_EQ(0, QZ(QZPrinterOpenNet)(opened, sizeof opened - 1, "ANY", "127.0.0.1", otherPort.c_str()));
        EXPECT_EQ(0, QZ(QZPrinterClose)(opened));
        return std::string(opened);
    }();
    // Near misses of a real id (empty, one character short, one extra, only the first 8, 100000
    // extra), a closed id, and text made of percent signs, which must be treated as plain text.
    const std::vector<std::string> ids = {
        "", id.substr(0, id.size() - 1), id + "x", id.substr(0, 8), id + std::string(100000, 'x'), closedId,
        "%s%s%s%n%n",
    };
    char buffer[64];
    for (const std::string& bad : ids) {
        const char* p = bad.c_str();
        int length = -1;
        // Every per-printer export gives 716 for each bad id, and every read sets its length to 0.
        EXPECT_EQ(716, QZ(QZWriteData)(p, "x", 1));
        EXPECT_EQ(716, QZ(QZReadDataFull)(p, buffer, sizeof buffer, &length, 4, 1));
        EXPECT_EQ(0, length);
        length = -1;
        EXPECT_EQ(716, QZ(QZReadDataExist)(p, buffer, sizeof buffer, &length, 1));
        EXPECT_EQ(0, length);
        length = -1;
        EXPECT_EQ(716, QZ(QZReadDataEOF)(p, buffer, sizeof buffer, &length, 1));
        EXPECT_EQ(0, length);
        EXPECT_EQ(716, QZ(QZSetDelayTime)(p, 100));
        EXPECT_EQ(716, QZ(QZPrinterReOpen)(p));
        EXPECT_EQ(716, QZ(QZPrinterClose)(p));
    }
    // The real one is untouched.
    EXPECT_EQ(0, QZ(QZWriteData)(id.c_str(), "x", 1));
}

TEST_F(QzTestPrinter, TheThreeReads)
{
    char buffer[64];
    int length = -1;
    ask("printer_version");
    memset(buffer, '#', sizeof buffer);
    // The version answer is 8 bytes ending in a zero byte; the EOF read includes that byte and
    // stops there, so buffer[8] keeps its '#'.
    EXPECT_EQ(0, QZ(QZReadDataEOF)(id.c_str(), buffer, sizeof buffer, &length, 20));
    EXPECT_EQ(std::string("V1.2.30\0", 8), std::string(buffer, length));
    EXPECT_EQ('#', buffer[8]);

    ask("printer_version");
    EXPECT_EQ(0, QZ(QZReadDataFull)(id.c_str(), buffer, 8, &length, 8, 20));
    EXPECT_EQ(std::string("V1.2.30\0", 8), std::string(buffer, length));

    device.setValue("k", "12345");
    ask("k");
    // Exist returns only what has already arrived, so the test waits until the printer has
    // received all three getval commands.
    ASSERT_TRUE(device.waitForCommands(3, 5000));
    EXPECT_EQ(0, QZ(QZReadDataExist)(id.c_str(), buffer, sizeof buffer, &length, 20));
    EXPECT_EQ("12345", std::string(buffer, length));

    // Nothing asked: Exist gives 0 with nothing, EOF -332, Full the time-out.
    length = -1;
    // Two polls with nothing asked: Exist returns 0 with 0 bytes, and EOF returns -332.
    EXPECT_EQ(0, QZ(QZReadDataExist)(id.c_str(), buffer, sizeof buffer, &length, 2));
    EXPECT_EQ(0, length);
    length = -1;
    EXPECT_EQ(-332, QZ(QZReadDataEOF)(id.c_str(), buffer, sizeof buffer, &length, 2));
    EXPECT_EQ(0, length);
}

TEST_F(QzTestPrinter, ABusyPrinterAnswers701AtOnceAndListsStillWork)
{
    // A silent printer never replies, so the reader thread's Exist call runs through all 40 polls
    // while it holds the printer.
    testprinter::Behaviour silent;
    silent.reply.silent = true;
    device.setBehaviour(silent);
    std::atomic<bool> reading{true};
    int readResult = -1;
    std::thread reader([&] {
        char buffer[16];
        int length = 0;
        // 40 polls 50 ms apart: about two seconds in use.
        readResult = QZ(QZReadDataExist)(id.c_str(), buffer, sizeof buffer, &length, 40);
        reading = false;
    });
    // The pause lets the reader start; reading still being true confirms the printer is in use.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(reading.load());
    char buffer[16];
    int length = -1;
    // While the reader holds the printer, every per-printer call answers 701 at once instead of
    // waiting.
    EXPECT_EQ(701, QZ(QZWriteData)(id.c_str(), "x", 1));
    EXPECT_EQ(701, QZ(QZReadDataFull)(id.c_str(), buffer, sizeof buffer, &length, 1, 1));
    EXPECT_EQ(0, length);
    EXPECT_EQ(701, QZ(QZSetDelayTime)(id.c_str(), 100));
    EXPECT_EQ(701, QZ(QZPrinterReOpen)(id.c_str()));
    EXPECT_EQ(701, QZ(QZPrinterClose)(id.c_str()));
    // Lists and the duplicate test do not wait for the reader.
    EXPECT_EQ(0, QZ(QZCommand)("sps"));
    char again[256] = {};
    // Opening the same address again returns the existing id without waiting for the reader.
    EXPECT_EQ(0, QZ(QZPrinterOpenNet)(again, sizeof again - 1, "ANY", "127.0.0.1", port.c_str()));
    EXPECT_EQ(id, std::string(again));
    EXPECT_TRUE(reading.load());
    reader.join();
    // Once its polls run out, Exist on the silent printer still returns 0.
    EXPECT_EQ(0, readResult);
    // After the reader finishes, the printer accepts writes again.
    EXPECT_EQ(0, QZ(QZWriteData)(id.c_str(), "x", 1));
}

TEST_F(QzTestPrinter, TextsWithPercentSignsAndLongTexts)
{
    ASSERT_EQ(0, QZ(QZInit)(0));
    // 12 + 1048576 + 2 = 1048590 bytes; the percent signs are data and must reach the printer byte
    // for byte.
    const std::string data = "%s%s%n%d%x%%" + pattern(1 << 20) + "%n";
    EXPECT_EQ(0, QZ(QZWriteData)(id.c_str(), data.data(), static_cast<int>(data.size())));
    ASSERT_TRUE(device.waitForPrintData(data.size(), 20000));
    EXPECT_TRUE(device.printData() == data);

    char other[256] = {};
    const std::string longText(20000, '%');
    // Opens given percent signs and 20000-character texts fail with a nonzero code, while
    // QZCommand answers 0 even for such text.
    EXPECT_NE(0, QZ(QZPrinterOpenUSB)(other, sizeof other, "ANY", ("USB,%s%n" + longText).c_str(), ""));
    EXPECT_NE(0, QZ(QZPrinterOpenUSB)(other, sizeof other, ("%s%n" + longText).c_str(), "", "%s%n"));
    EXPECT_NE(0, QZ(QZPrinterOpenNet)(other, sizeof other, "ANY", ("%s%n" + longText).c_str(), "%n%s"));
    EXPECT_NE(0, QZ(QZPrinterOpenCOM)(other, sizeof other, "%n", "%s", "%n", "%s", "%n", longText.c_str()));
    EXPECT_EQ(0, QZ(QZCommand)(("%s%n" + longText).c_str()));
    EXPECT_EQ(0, QZ(QZCommand)("sps"));
    EXPECT_EQ(0, QZ(QZCommand)("help"));
    EXPECT_EQ(0, QZ(QZCommand)("v"));
    EXPECT_EQ(0, QZ(QZCommand)(""));
    EXPECT_EQ(0, QZ(QZDeInit)());
}

TEST(QzOddArguments, TextsAndCodes)
{
    char text[64];
    // Every code gets some text, including extreme and negative values, and the first byte is
    // always written.
    for (int code : {INT_MIN, INT_MAX, -1, 1, 599, 600, 999, 1000, -332, -100000}) {
        memset(text, '#', sizeof text);
        EXPECT_EQ(0, QZ(QZGetErrorString)(code, text, sizeof text)) << code;
        EXPECT_NE('#', text[0]) << code;
    }
    char one = '#';
    // A length of 1 returns 0 with just the first letter of the text.
    EXPECT_EQ(0, QZ(QZGetErrorString)(716, &one, 1));
    EXPECT_EQ('E', one);
    char version[8];
    EXPECT_EQ(0, QZ(QZGetVersion)(nullptr, version, sizeof version));
    // The USB list refuses a null buffer and a zero or negative length.
    EXPECT_NE(0, QZ(QZGetUSBPrinterList)(nullptr, 64));
    EXPECT_NE(0, QZ(QZGetUSBPrinterList)(text, 0));
    EXPECT_NE(0, QZ(QZGetUSBPrinterList)(text, -1));
    // The result is not checked; removing an id that was never registered only has to return.
    QZ(QZRemoveUSBMonitor)(12345);
}

TEST(QzConcurrency, EightThreadsOnSeveralPrintersEnd)
{
    // Three printers; each of the eight threads steps through them with (t + round) % 3, so
    // threads meet on the same printer.
    testprinter::TestPrinter devices[3];
    std::vector<std::string> ports;
    for (auto& d : devices) {
        ASSERT_TRUE(d.start());
        ports.push_back(std::to_string(d.tcpPort()));
    }
    ASSERT_EQ(0, QZ(QZInit)(0));
    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            int round = 0;
            while (!stop.load()) {
                const std::string& p = ports[(t + round++) % ports.size()];
                char id[256] = {};
                const int open = QZ(QZPrinterOpenNet)(id, sizeof id - 1, "ANY", "127.0.0.1", p.c_str());
                // 701 and 716 are accepted as outcomes of threads racing on one printer, and the
                // round is skipped; any other failure counts as unexpected.
                if (open == 701 || open == 716)
                    continue;
                if (open != 0) {
                    ++unexpected;
                    continue;
                }
                const std::string command = getval("printer_version");
                int rc = QZ(QZWriteData)(id, command.data(), static_cast<int>(command.size()));
                if (rc != 0 && rc != 701 && rc != 716)
                    ++unexpected;
                char buffer[64];
                int length = 0;
                // Two polls only; -332 is accepted when the answer has not arrived yet.
                rc = QZ(QZReadDataEOF)(id, buffer, sizeof buffer, &length, 2);
                if (rc != 0 && rc != 701 && rc != 716 && rc != -332)
                    ++unexpected;
                QZ(QZCommand)("sps");
                // Only the even-numbered threads close, so the printers opened by odd threads stay
                // open for the others to find.
                if (t % 2 == 0) {
                    rc = QZ(QZPrinterClose)(id);
                    if (rc != 0 && rc != 701 && rc != 716)
                        ++unexpected;
                }
            }
        });
    }
    // Runs for four seconds, then every thread finishes its current round and is joined.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    stop = true;
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(0, unexpected.load());
    // After DeInit, each port is opened once more; any open that succeeds, whether it finds a
    // printer left open or makes a new connection, gives an id to close.
    EXPECT_EQ(0, QZ(QZDeInit)());
    // Close what is left open.
    for (const std::string& p : ports) {
        char id[256] = {};
        if (QZ(QZPrinterOpenNet)(id, sizeof id - 1, "ANY", "127.0.0.1", p.c_str()) == 0) {
            EXPECT_EQ(0, QZ(QZPrinterClose)(id));
        }
    }
}
