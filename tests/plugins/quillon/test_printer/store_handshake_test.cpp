// The printer's file store over loopback TCP: category listings, the
// download and file_info handshakes, delete, and the font handshake.
#include <gtest/gtest.h>

#include "TestPrinter.h"
#include "printer_client.h"
#include "transfer_units.h"

namespace tp = quillon::testprinter;
using namespace units;

namespace {

// kWaitMs bounds answers that must come. kSilenceMs is how long to listen when no further byte may
// arrive.
constexpr int kWaitMs = 5000;
constexpr int kSilenceMs = 300;

class StoreHandshakeTest : public ::testing::Test {
protected:
    // The ASSERT in SetUp stops the test when the printer fails to start, showing lastError.
    void SetUp() override { ASSERT_TRUE(printer.start()) << printer.lastError(); }
    tp::TestPrinter printer;
};

TEST_F(StoreHandshakeTest, ListingsNameStoredFilesEndedByZero) {
    TcpClient client(printer.tcpPort());
    client.send(getval("fonts"));
    EXPECT_EQ(client.receive(1, kWaitMs), std::string(1, '\0'));  // empty category
    printer.addStoredFile("labels", "E_Box.prn", "x");
    printer.addStoredFile("labels", "E_Logo.prn", "y");
    client.send(getval("labels"));
    // 9 bytes for E_Box.prn, plus a comma, plus 10 for E_Logo.prn, plus the zero: 21. The silence
    // check after it fails on any extra byte.
    EXPECT_EQ(client.receive(21, kWaitMs), std::string("E_Box.prn,E_Logo.prn\0", 21));
    EXPECT_EQ(client.receiveSome(kSilenceMs), "");
}

TEST_F(StoreHandshakeTest, HandshakesAnswerOk) {
    TcpClient client(printer.tcpPort());
    struct Case {
        std::string sent, answer;
    } cases[] = {
        {doLine("\"download\" \"labels\" \"E_Box.prn\""), "OK"},
        {setval("file_info", "len: 1536;type:labels;name:Box.prn"), std::string("OK\0", 3)},
        {"\x12\x46", "OK"},
        {doLine("\"font_download_quick\""), "OK"},
    };
    for (const Case& c : cases) {
        client.send(c.sent);
        // Each answer must match exactly, followed by 100 ms of silence, so a longer answer fails.
        // Only the file_info answer carries a trailing zero.
        EXPECT_EQ(client.receive(c.answer.size(), kWaitMs), c.answer) << c.sent;
        EXPECT_EQ(client.receiveSome(100), "") << c.sent;
    }
    // Well-formed handshakes must record no violations.
    EXPECT_TRUE(printer.violations().empty());
}

TEST_F(StoreHandshakeTest, BrokenDownloadAndFileInfoLinesAreRefused) {
    TcpClient client(printer.tcpPort());
    const std::string ng = "NG", ngZero("NG\0", 3);
    struct Case {
        std::string sent, answer;
    } cases[] = {
        {doLine("\"download\" \"labels\" \"Box.prn\""), ng},  // a stored file needs its prefix
        {doLine("\"download\" \"fonts\" \"Sans.ttf\""), ng},
        {doLine("\"download\" \"Labels\" \"E_Box.prn\""), ng},  // categories go lower case
        {doLine("\"download\" \"pictures\" \"E_Box.prn\""), ng},
        {setval("file_info", "len:1536;type:labels;name:Box.prn"), ngZero},
        {setval("file_info", "len: 1536;type:application;name:app.bin"), ngZero},
        {setval("file_info", "len: ;type:labels;name:Box.prn"), ngZero},
        {setval("file_info", "len: 1536;type:labels;name:"), ngZero},
        {setval("file_info", "len: 12"), ngZero},
    };
    for (const Case& c : cases) {
        client.send(c.sent);
        EXPECT_EQ(client.receive(c.answer.size(), kWaitMs), c.answer) << c.sent;
    }
    // Each refused line must add exactly one violation: 9 cases, 9 violations. The file_info rows
    // show that "len:" needs a space before the number, that application is not a file_info type,
    // and that empty fields are refused.
    EXPECT_EQ(printer.violations().size(), std::size(cases));
}

TEST_F(StoreHandshakeTest, ApplicationsAreNamedBareAndListedWithThePrefix) {
    TcpClient client(printer.tcpPort());
    for (const char* name : {"app.bin", "E_tool.bin"}) {
        client.send(doLine(std::string("\"download\" \"application\" \"") + name + "\""));
        ASSERT_EQ(client.receive(2, kWaitMs), "OK");
        const std::string f = frame(0, name, 64512, '\xFF');
        client.send(f);
        // The frame's 64512-byte area is filled with 0xFF after the name's bytes. The answer is
        // the 12-byte accepted form.
        ASSERT_EQ(client.receive(12, kWaitMs), frameAnswer(f, true));
    }
    // The printer puts "E_" before every application name it is given.
    client.send(getval("application"));
    // "E_E_tool.bin" (12 bytes), a comma, "E_app.bin" (9 bytes) and the zero make 23. The expected
    // order is not the order the files were sent in.
    EXPECT_EQ(client.receive(23, kWaitMs), std::string("E_E_tool.bin,E_app.bin\0", 23));
    EXPECT_TRUE(printer.violations().empty());
}

TEST_F(StoreHandshakeTest, RefusedHandshakesAnswerNg) {
    tp::TransferFaults faults;
    faults.refuseHandshake = true;
    // With refuseHandshake set, all three handshake kinds answer NG, and file_info still appends
    // its zero.
    printer.setTransferFaults(faults);
    TcpClient client(printer.tcpPort());
    client.send(doLine("\"download\" \"labels\" \"E_Box.prn\""));
    EXPECT_EQ(client.receive(2, kWaitMs), "NG");
    client.send("\x12\x46");
    EXPECT_EQ(client.receive(2, kWaitMs), "NG");
    client.send(setval("file_info", "len: 3;type:fonts;name:a.ttf"));
    EXPECT_EQ(client.receive(3, kWaitMs), std::string("NG\0", 3));
}

TEST_F(StoreHandshakeTest, DeleteRemovesAStoredFile) {
    printer.addStoredFile("autoform", "E_A.prn", "abc");
    TcpClient client(printer.tcpPort());
    client.send(doLine("\"delete\" \"autoform\" \"E_A.prn\""));
    EXPECT_EQ(client.receive(2, kWaitMs), "OK");
    EXPECT_FALSE(printer.hasStoredFile("autoform", "E_A.prn"));
    client.send(doLine("\"delete\" \"autoform\" \"E_A.prn\""));
    // Once a file is gone, deleting it again answers NG.
    EXPECT_EQ(client.receive(2, kWaitMs), "NG");
}

TEST_F(StoreHandshakeTest, CapacityKeysAnswerWhatWasSet) {
    // The checks below show the order: the first value answers use_capacity and the second
    // remain_capacity, both as decimal text with no terminator.
    printer.setCapacity(100, 2047);
    TcpClient client(printer.tcpPort());
    client.send(getval("remain_capacity"));
    EXPECT_EQ(client.receive(4, kWaitMs), "2047");
    client.send(getval("use_capacity"));
    EXPECT_EQ(client.receive(3, kWaitMs), "100");
}

}  // namespace
