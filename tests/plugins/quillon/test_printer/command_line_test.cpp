// The printer's command line and settings query over a real loopback TCP
// connection: answers, silence, stored values, recording of print data.
#include <gtest/gtest.h>

#include "TestPrinter.h"
#include "printer_client.h"

namespace tp = quillon::testprinter;

namespace {

// The same seven-byte prefix that starts every command line.
const std::string kIntro("\x1B\x1C\x26\x20V1 ", 7);
constexpr int kWaitMs = 5000;
// How long a printer that answers nothing is listened to.
constexpr int kSilenceMs = 300;

std::string getval(const std::string& key) { return kIntro + "getval \"" + key + "\"\r\n"; }

// A printer with the default configuration, started afresh for every test.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(printer.start()) << printer.lastError(); }
    tp::TestPrinter printer;
};

struct ValueCase {
    std::string key;
    std::string configured;  // empty: the default set
    std::string expected;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.key; }

class GetvalTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(GetvalTest, AnswersTheStoredBytesExactly) {
    tp::Config config;
    // An empty configured value leaves the default set untouched, so those rows check the
    // defaults.
    if (!GetParam().configured.empty()) config.values[GetParam().key] = GetParam().configured;
    tp::TestPrinter printer(config);
    ASSERT_TRUE(printer.start()) << printer.lastError();
    TcpClient client(printer.tcpPort());
    ASSERT_TRUE(client.connected());
    client.send(getval(GetParam().key));
    // Reading exactly the expected size and then hearing silence shows the answer is the stored
    // bytes with nothing added. printer_version, for example, is 8 bytes including its NUL.
    EXPECT_EQ(client.receive(GetParam().expected.size(), kWaitMs), GetParam().expected);
    // Nothing follows the answer.
    EXPECT_EQ(client.receiveSome(kSilenceMs), "");
}

// The fonts and pack_length rows hold NUL bytes, so values are stored and answered by length, not
// cut at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Values, GetvalTest,
    ::testing::Values(ValueCase{"printer_version", "", std::string("V1.2.30\0", 8)},
                      ValueCase{"use_capacity", "", "1024"}, ValueCase{"remain_capacity", "", "7168"},
                      ValueCase{"printer_message", "", "ready"},
                      ValueCase{"fonts", std::string("a.ttf,b.ttf\0", 12), std::string("a.ttf,b.ttf\0", 12)},
                      ValueCase{"pack_length", std::string("\x00\x04\x00\x00", 4), std::string("\x00\x04\x00\x00", 4)}),
    [](const ::testing::TestParamInfo<ValueCase>& param) { return param.param.key; });

TEST_F(CommandLineTest, UnknownKeyIsAnsweredWithSilenceButRecorded) {
    TcpClient client(printer.tcpPort());
    client.send(getval("no_such_key"));
    EXPECT_EQ(client.receiveSome(kSilenceMs), "");
    ASSERT_TRUE(printer.waitForCommands(1, kWaitMs));
    EXPECT_EQ(printer.commands()[0].verb, "getval");
    EXPECT_EQ(printer.commands()[0].key, "no_such_key");
}

TEST_F(CommandLineTest, SetvalStoresWithoutAnswerAndGetvalReturnsIt) {
    TcpClient client(printer.tcpPort());
    // setval takes two quoted arguments and stores the second without its quotes.
    client.send(kIntro + "setval \"label_mode\" \"name,12\"\r\n");
    EXPECT_EQ(client.receiveSome(kSilenceMs), "");
    client.send(getval("label_mode"));
    EXPECT_EQ(client.receive(7, kWaitMs), "name,12");
    EXPECT_EQ(printer.value("label_mode"), "name,12");
    const tp::CommandRecord setval = printer.commands().at(0);
    EXPECT_EQ(setval.verb, "setval");
    EXPECT_EQ(setval.key, "label_mode");
    EXPECT_EQ(setval.value, "name,12");
}

TEST_F(CommandLineTest, DoLinesAreRecordedWithTheirArguments) {
    TcpClient client(printer.tcpPort());
    // Two do lines arrive in one write. The arguments keep their quotes, and a bare "do " has
    // empty arguments. Neither line is answered or counted as print data.
    client.send(kIntro + "do \"enter_ota\"\r\n" + kIntro + "do \r\n");
    ASSERT_TRUE(printer.waitForCommands(2, kWaitMs));
    EXPECT_EQ(printer.commands()[0].args, "\"enter_ota\"");
    EXPECT_EQ(printer.commands()[1].verb, "do");
    EXPECT_EQ(printer.commands()[1].args, "");
    EXPECT_EQ(client.receiveSome(kSilenceMs), "");
    EXPECT_EQ(printer.printData(), "");
}

TEST_F(CommandLineTest, PrintDataAroundCommandsIsRecordedOnceAndInOrder) {
    TcpClient client(printer.tcpPort());
    // Bytes that look like the start of an exchange but are not one stay
    // print data; a command split over two writes is still one command.
    const std::string line = getval("use_capacity");
    // The first write ends 10 bytes into the command line: the 7-byte prefix and "get". The lone
    // two prefix bytes after "AB" stay print data. Print data then totals 6 + 6 = 12 bytes.
    client.send("AB\x1B\x1C" "CD" + line.substr(0, 10));
    // The pause makes the two halves of the command likely to arrive as separate reads.
    Sleep(100);
    client.send(line.substr(10) + std::string("\x12\x43xyz\0", 6));
    EXPECT_EQ(client.receive(4, kWaitMs), "1024");
    ASSERT_TRUE(printer.waitForPrintData(12, kWaitMs));
    EXPECT_EQ(printer.printData(), std::string("AB\x1B\x1C" "CD\x12\x43xyz\0", 12));
    ASSERT_EQ(printer.commands().size(), 1u);
    EXPECT_EQ(printer.commands()[0].line, line);
    // received() keeps every byte in order, the command line included, while print data leaves the
    // command out.
    EXPECT_EQ(printer.received(), "AB\x1B\x1C" "CD" + line + std::string("\x12\x43xyz\0", 6));
}

TEST_F(CommandLineTest, AnUnfinishedExchangeAtTheEndOfAConnectionIsPrintData) {
    {
        TcpClient client(printer.tcpPort());
        client.send("data" + kIntro + "getval \"x");
    }
    ASSERT_TRUE(printer.waitForConnections(1, kWaitMs));
    // Print data is settled at close, so it is read only after every connection has closed.
    ASSERT_TRUE(printer.waitForAllClosed(kWaitMs));
    EXPECT_EQ(printer.printData(), "data" + kIntro + "getval \"x");
    EXPECT_TRUE(printer.commands().empty());
}

TEST_F(CommandLineTest, EachConnectionIsRecordedApart) {
    {
        TcpClient first(printer.tcpPort());
        first.send("one");
        // Waiting inside the scope makes sure "one" is recorded before the first connection
        // closes.
        ASSERT_TRUE(printer.waitForPrintData(3, kWaitMs));
    }
    TcpClient second(printer.tcpPort());
    second.send(getval("printer_message") + "two");
    EXPECT_EQ(second.receive(5, kWaitMs), "ready");
    ASSERT_TRUE(printer.waitForPrintData(6, kWaitMs));
    const std::vector<tp::ConnectionRecord> connections = printer.connections();
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[0].transport, "tcp");
    EXPECT_EQ(connections[0].printData, "one");
    EXPECT_EQ(connections[1].printData, "two");
    // Connections are numbered from 0, so the command sent on the second connection carries 1.
    EXPECT_EQ(printer.commands().at(0).connection, 1);
}

TEST_F(CommandLineTest, SettingsQueryAnswersTheConfiguredLayout) {
    TcpClient client(printer.tcpPort());
    client.send("\x12\x43\x45\x52");
    // The default settings reply is 24 bytes long.
    const std::string reply = client.receive(24, kWaitMs);
    ASSERT_EQ(reply.size(), 24u);
    EXPECT_EQ(reply.substr(0, 4), std::string("\x7F\x00\x00\x01", 4));
    EXPECT_EQ(reply.substr(8, 4), std::string("\xFF\xFF\xFF\x00", 4));
    EXPECT_EQ(reply.substr(12, 4), std::string("\x7F\x00\x00\xFE", 4));
    EXPECT_EQ(reply[22], '\0');
    EXPECT_EQ(printer.printData(), "");

    // The reply is cut to 23 bytes. A read for 24 then returns the 23 that came within the second.
    // Bytes 8 to 11 follow settingsReply's second argument, bytes 12 to 15 its third, and byte 22
    // becomes 1 for the true flag.
    printer.setSettingsReply(tp::settingsReply("10.1.2.3", "255.255.0.0", "10.1.0.1", true).substr(0, 23));
    client.send("\x12\x43\x45\x52");
    const std::string cut = client.receive(24, 1000);
    ASSERT_EQ(cut.size(), 23u);
    EXPECT_EQ(cut.substr(8, 4), std::string("\xFF\xFF\x00\x00", 4));
    EXPECT_EQ(cut.substr(12, 4), std::string("\x0A\x01\x00\x01", 4));
    EXPECT_EQ(cut[22], '\x01');
}

TEST_F(CommandLineTest, ValuesChangeWhileServing) {
    TcpClient client(printer.tcpPort());
    // Values can change on a running printer, and a connection that is already open sees the
    // change.
    printer.setValue("use_capacity", "77");
    client.send(getval("use_capacity"));
    EXPECT_EQ(client.receive(2, kWaitMs), "77");
    // Once the key is removed it is unknown, so getval meets silence.
    printer.removeValue("use_capacity");
    client.send(getval("use_capacity"));
    EXPECT_EQ(client.receiveSome(kSilenceMs), "");
}

}  // namespace
