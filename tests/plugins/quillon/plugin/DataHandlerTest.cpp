// Bytes to and from the test printer as hex text.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "OpenPrinter.h"
#include "libmvk/text/HexText.h"
#include "plugins/quillon/plugin/RequestPattern.h"
#include "plugins/quillon/printer/ErrorCode.h"
#include "plugins/quillon/printer/PrinterRegistry.h"
#include "tests/plugins/quillon/deviceio/usb/usb_test_support.h"

using namespace plugintest;

namespace {

// The getval query of the printer's version, which it answers with
// "V1.2.30" and a zero byte.
const char kVersionQueryHex[] = "1B 1C 26 20 56 31 20 67 65 74 76 61 6C 20 22 70 72 69 6E 74 65 72 5F "
                                "76 65 72 73 69 6F 6E 22 0D 0A";
const char kVersionAnswerHex[] = "56 31 2E 32 2E 33 30 00";

std::string exchangeParams(const std::string& hex, int clearbuffer)
{
    return R"({"data":")" + hex + R"(","trytime":20,"clearbuffer":)" + std::to_string(clearbuffer) +
           R"(,"waitbeforereading":0})";
}

}  // namespace

using DataHandlers = OpenPrinter;

TEST_F(DataHandlers, WriteDataSendsTheBytesOfItsHexText)
{
    // No validation: each pair still makes one byte, as the library converts it.
    const std::string nonHex = mylib::HexToBytes("4G zz 41");
    ASSERT_EQ(3u, nonHex.size());
    struct Case {
        const char* name;
        std::string params;
        std::string bytes;
    };
    const Case cases[] = {
        {"separators between the pairs", R"({"data":"48 65 6c 6C,6f;0D|0A"})", "Hello\r\n"},
        {"odd length drops its last digit", R"({"data":"414243444"})", "ABCD"},
        {"non-hex characters", R"({"data":"4G zz 41"})", nonHex},
        {"a number where the hex text belongs is read as its text", R"({"data":4142})", "AB"},
    };
    // The printer keeps all print data; each case adds its bytes to it.
    std::string sent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        value reply(host_.get());
        ASSERT_EQ(0, call(request("WriteData", id_, c.params), reply));
        EXPECT_EQ(0, integer(reply, "code"));
        EXPECT_EQ("SUCCESS", text(reply, "msg"));
        sent += c.bytes;
        ASSERT_TRUE(device_->waitForPrintData(sent.size(), 10000));
        EXPECT_EQ(sent, device_->printData());
    }
}

TEST_F(DataHandlers, AHexTextAboveTheLimitIsRefusedAndNothingIsSent)
{
    HostContext& host = host_;
    value request_(host.get());
    request_["taskid"] = "t";
    request_["printerid"] = id_;
    request_["funcname"] = "WriteData";
    std::string huge(plugin::kMaxHexTextLength + 1, '4');
    request_["params"]["data"] = huge;
    huge.clear();
    huge.shrink_to_fit();
    value reply(host.get());
    EXPECT_EQ(607, metaCall(request_, &reply));
    EXPECT_EQ(607, integer(reply, "code"));
    EXPECT_EQ("sub parameter data too long", text(reply, "msg"));
    // A write of a byte afterwards arrives alone.
    value next(host.get());
    ASSERT_EQ(0, call(request("WriteData", id_, R"({"data":"21"})"), next));
    ASSERT_TRUE(device_->waitForPrintData(1, 10000));
    EXPECT_EQ("!", device_->printData());
}

TEST_F(DataHandlers, ReadsReplyTheAnswerAsSpacedUpperCaseHex)
{
    struct Read {
        const char* method;
        const char* params;
    };
    std::size_t queries = 0;
    for (const Read& read : {Read{"ReadDataEOF", R"({"trytime":20})"},
                             Read{"ReadDataExist", R"({"trytime":20})"},
                             Read{"ReadDataFull", R"({"num":8,"trytime":20})"},
                             Read{"ReadDataFull", R"({"num":"8abc","trytime":"20"})"}}) {
        SCOPED_TRACE(read.method);
        value written(host_.get());
        ASSERT_EQ(0, call(request("WriteData", id_, std::string(R"({"data":")") + kVersionQueryHex + "\"}"),
                          written));
        ASSERT_EQ(0, integer(written, "code"));
        ASSERT_TRUE(device_->waitForCommands(++queries, 10000));
        value reply(host_.get());
        ASSERT_EQ(0, call(request(read.method, id_, read.params), reply));
        EXPECT_EQ(0, integer(reply, "code"));
        EXPECT_EQ(kVersionAnswerHex, text(reply, "data"));
    }
}

TEST_F(DataHandlers, AFailedReadRepliesItsCodeAndNoData)
{
    value reply(host_.get());
    ASSERT_EQ(0, call(request("ReadDataEOF", "not open", R"({"trytime":1})"), reply));
    EXPECT_EQ(716, integer(reply, "code"));
    EXPECT_EQ("ERROR_NOFOUND", text(reply, "msg"));
    EXPECT_EQ("", text(reply, "data"));
}

TEST_F(DataHandlers, SetDelayTimeAnswersSuccess)
{
    for (const char* time : {"5", "\"5\"", "1000"}) {
        value reply(host_.get());
        ASSERT_EQ(0, call(request("SetDelayTime", id_, std::string(R"({"time":)") + time + "}"), reply));
        EXPECT_EQ(0, integer(reply, "code"));
    }
    value reply(host_.get());
    ASSERT_EQ(0, call(request("SetDelayTime", "not open", R"({"time":100})"), reply));
    EXPECT_EQ(716, integer(reply, "code"));
}

TEST_F(DataHandlers, ExchangesWriteAndReplyTheAnswerWithAnEmptyMessage)
{
    for (const char* method : {"WriteAndReadDataEOF", "WriteAndReadDataExist"}) {
        SCOPED_TRACE(method);
        value reply(host_.get());
        ASSERT_EQ(0, call(request(method, id_,
                                  std::string(R"({"data":")") + kVersionQueryHex +
                                      R"(","trytime":20,"clearbuffer":1,"waitbeforereading":50})"),
                          reply));
        EXPECT_EQ(0, integer(reply, "code"));
        EXPECT_EQ(kVersionAnswerHex, text(reply, "data"));
        EXPECT_EQ("", text(reply, "msg"));
    }
}

TEST_F(DataHandlers, AnExchangeOnAPrinterThatIsNotOpenGives716WithTheName)
{
    value reply(host_.get());
    ASSERT_EQ(0, call(request("WriteAndReadDataExist", "not open",
                              R"({"data":"00","trytime":1,"clearbuffer":0,"waitbeforereading":0})"),
                      reply));
    EXPECT_EQ(716, integer(reply, "code"));
    EXPECT_EQ("ERROR_NOFOUND", text(reply, "msg"));
}

// A pause that would never end (negative, or all ones in the 32 bits the
// system sleep takes) is refused before the printer is touched.
TEST_F(DataHandlers, AnEndlessWaitBeforeReadingIsRefused)
{
    for (const char* wait : {"-1", "4294967295", "8589934591", "-4294967297"}) {
        SCOPED_TRACE(wait);
        value reply(host_.get());
        EXPECT_EQ(607, call(request("WriteAndReadDataEOF", id_,
                                    std::string(R"({"data":"21","trytime":1,"clearbuffer":0,"waitbeforereading":)") +
                                        wait + "}"),
                            reply));
        EXPECT_EQ(607, integer(reply, "code"));
        EXPECT_EQ("sub parameter waitbeforereading out of range", text(reply, "msg"));
    }
    EXPECT_EQ("", device_->printData());
}

// A printer that another use holds (a download holds it shared): the
// exchange answers 701 with the code's name at once and writes nothing.
TEST_F(DataHandlers, AnExchangeOnAPrinterInUseGives701AndSendsNothing)
{
    PrinterBase* held = printerRegistry().takeShared(id_);
    ASSERT_NE(nullptr, held);
    ASSERT_NE(PrinterRegistry::Busy, held);
    for (const char* method : {"WriteAndReadDataEOF", "WriteAndReadDataExist"}) {
        SCOPED_TRACE(method);
        value reply(host_.get());
        ASSERT_EQ(0, call(request(method, id_, exchangeParams(kVersionQueryHex, 1)), reply));
        EXPECT_EQ(701, integer(reply, "code"));
        EXPECT_EQ("ERROR_CUSTOM_Working", text(reply, "msg"));
        EXPECT_EQ("", text(reply, "data"));
    }
    held->unlockShared();
    // Released, the printer takes the next exchange; nothing came before it.
    value reply(host_.get());
    ASSERT_EQ(0, call(request("WriteAndReadDataEOF", id_, exchangeParams(kVersionQueryHex, 0)), reply));
    EXPECT_EQ(0, integer(reply, "code"));
    EXPECT_EQ(mylib::HexToBytes(kVersionQueryHex), device_->received());
}

// An answer that nobody read is still waiting when an exchange starts:
// "clearbuffer" takes it off before the write, so the exchange replies its
// own answer; without it the old answer comes first.
TEST_F(DataHandlers, ClearBufferDrainsAnAnswerLeftFromAnEarlierRequest)
{
    device_->setValue("printer_message", std::string("ready\0", 6));
    const std::string messageQuery =
        mylib::BytesToHex("\x1B\x1C& V1 getval \"printer_message\"\r\n", true);
    struct Case {
        int clearbuffer;
        std::string answer;
    };
    const Case cases[] = {{1, "72 65 61 64 79 00"}, {0, kVersionAnswerHex}};
    std::size_t commands = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clearbuffer);
        value written(host_.get());
        ASSERT_EQ(0, call(request("WriteData", id_, std::string(R"({"data":")") + kVersionQueryHex + "\"}"),
                          written));
        ASSERT_TRUE(device_->waitForCommands(++commands, 10000));
        // Time for the answer to cross loopback before the exchange starts.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        value reply(host_.get());
        ASSERT_EQ(0, call(request("WriteAndReadDataEOF", id_, exchangeParams(messageQuery, c.clearbuffer)),
                          reply));
        ++commands;
        EXPECT_EQ(0, integer(reply, "code"));
        EXPECT_EQ(0u, text(reply, "data").find(c.answer)) << text(reply, "data");
    }
}

// A USB printer (the test printer behind a named pipe) that goes away: the
// exchange's write fails, and its reply carries the write's code with that
// code's system or device text and no data.
TEST(Exchange, AFailedWriteRepliesItsCodeAndText)
{
    quillon::testprinter::Config config;
    config.tcpPort = -1;
    config.pipeName = "quillon-plugin-exchange-" + std::to_string(GetCurrentProcessId());
    quillon::testprinter::TestPrinter device(config);
    ASSERT_TRUE(device.start()) << device.lastError();
    UsbPrinterIdentity identity = usb_test::printer("USB\\VID_3E91&PID_6001&REV_0100", "Port_#0001.Hub_#0003", "SNX");
    identity.device_path = device.pipePath();
    usb_test::PresentPrinters present({identity});

    HostContext host;
    value opened(host.get());
    ASSERT_EQ(0, metaCall(host.parse(request("PrinterOpen", "", R"({"desc":"","model":"ANY","type":"USB","sn":"SNX"})")),
                          &opened));
    ASSERT_EQ(0, integer(opened, "code")) << host.write(opened);
    const std::string id = text(opened, "printerid");
    device.stop();

    value reply(host.get());
    ASSERT_EQ(0, metaCall(host.parse(request("WriteAndReadDataExist", id, exchangeParams("41 42", 0))), &reply));
    const int code = integer(reply, "code");
    EXPECT_NE(0, code);
    EXPECT_EQ(getSystemErrorText(code), text(reply, "msg"));
    EXPECT_EQ("", text(reply, "data"));

    value closed(host.get());
    metaCall(host.parse(request("PrinterClose", id)), &closed);
}
