// "init", "deinit", "command", "GetVersion", "PrinterOpen", "PrinterClose".
#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>

#include <fstream>
#include <sstream>

#include "OpenPrinter.h"
#include "tests/plugins/quillon/printer/PrinterTestSupport.h"
#include "tests/support/StdoutCapture.h"

using namespace plugintest;

namespace {

// Standard output of one call, bytes as written.
std::string outputOf(HostContext& host, const std::string& json, int& result)
{
    // The capture is restored only after stdout has been flushed and its mode put back, so
    // everything metaCall wrote through the C runtime is in the captured file before it is read
    // back from capture.Path().
    logtest::StdoutCapture capture;
    // Binary mode keeps the runtime from writing each "\n" as "\r\n", so the console output can be
    // compared byte for byte with the expected text; the earlier mode is put back once the call
    // returns.
    const int previous = _setmode(1, _O_BINARY);
    value reply(host.get());
    result = metaCall(host.parse(json), &reply);
    std::fflush(stdout);
    _setmode(1, previous);
    capture.Restore();
    // Console output goes to standard output only: the reply object must still be null afterwards.
    EXPECT_EQ("null", host.write(reply));
    std::ifstream in(capture.Path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

TEST(InitAndDeinit, Give605AndNoReply)
{
    HostContext host;
    // Without params, with params, and a second time after a deinit: every init and deinit call
    // answers 605 and leaves the reply null.
    for (const char* json : {R"({"funcname":"init"})", R"({"funcname":"deinit"})",
                             R"({"funcname":"init","params":{"stdoutmutex":0}})",
                             R"({"funcname":"deinit"})"}) {
        SCOPED_TRACE(json);
        value reply(host.get());
        EXPECT_EQ(605, metaCall(host.parse(json), &reply));
        EXPECT_EQ("null", host.write(reply));
    }
}

// "show interfaces" lists the method names that the plug-in handed down
// to the console commands, in byte order.
TEST(Command, RunsTheConsoleCommand)
{
    HostContext host;
    // The short form and the full command print the same list, the method table of MetaCallTest,
    // one name per line.
    for (const char* command : {"sis", "show interfaces"}) {
        SCOPED_TRACE(command);
        // Starts at a value metaCall is not expected to return, so the check for 0 fails if result
        // is never written.
        int result = -5;
        const std::string out = outputOf(
            host, std::string(R"({"funcname":"command","params":{"command":")") + command + "\"}}", result);
        EXPECT_EQ(0, result);
        EXPECT_EQ("FileDownLoad\nFileDownLoadCancle\nGetPrinterList\nGetProcess\nGetUseablePrinterList\n"
                  "GetVersion\nPrinterClose\nPrinterOpen\nReadDataEOF\nReadDataExist\nReadDataFull\n"
                  "SetDelayTime\nWriteAndReadDataEOF\nWriteAndReadDataExist\nWriteData\ncommand\ndeinit\ninit\n",
                  out);
    }
}

TEST(Command, WithoutItsTextGivesMinusOne)
{
    HostContext host;
    // No params, empty params, and a member named "cmd" instead of "command": in each case nothing
    // is printed and the result is -1.
    for (const char* json : {R"({"funcname":"command"})", R"({"funcname":"command","params":{}})",
                             R"({"funcname":"command","params":{"cmd":"help"}})"}) {
        SCOPED_TRACE(json);
        // Starts at 0, so the check for -1 holds only if metaCall really wrote it.
        int result = 0;
        EXPECT_EQ("", outputOf(host, json, result));
        EXPECT_EQ(-1, result);
    }
}

TEST(GetVersion, RepliesTheVersionInCustom)
{
    HostContext host;
    value reply(host.get());
    // Any printerid is taken; the reply echoes the request's taskid "t" and printerid "whatever"
    // alongside the version.
    EXPECT_EQ(0, metaCall(host.parse(request("GetVersion", "whatever")), &reply));
    EXPECT_EQ(R"({"taskid":"t","printerid":"whatever","funcname":"GetVersion","code":0,"data":"",)"
              R"("msg":"SUCCESS","custom":{"version":"1.0.1.12"}})",
              host.write(reply));
}

using PrinterOpenClose = OpenPrinter;

TEST_F(PrinterOpenClose, OpenRepliesTheNewIdAndASecondOpenTheSameOneWith715)
{
    // The id that PrinterOpen hands out contains the connection text it was opened with.
    EXPECT_NE(std::string::npos, id_.find(desc_));
    value reply(host_.get());
    // Reopening the same desc under a different printerid answers 715 and gives back the id that
    // is already open, not "mine".
    ASSERT_EQ(0, call(request("PrinterOpen", "mine", R"({"desc":")" + desc_ + R"(","model":"ANY"})"), reply));
    EXPECT_EQ(715, integer(reply, "code"));
    EXPECT_EQ("ERROR_ALREADY_EXIST", text(reply, "msg"));
    EXPECT_EQ(id_, text(reply, "printerid"));
}

TEST_F(PrinterOpenClose, AFailedOpenKeepsTheRequestsId)
{
    value reply(host_.get());
    // The test printer does not listen on port 1, so this open fails; the reply still carries the
    // request's own printerid.
    ASSERT_EQ(0, call(request("PrinterOpen", "mine", R"({"desc":"NET,127.0.0.1,1","model":"ANY"})"), reply));
    EXPECT_NE(0, integer(reply, "code"));
    EXPECT_EQ("mine", text(reply, "printerid"));
}

TEST_F(PrinterOpenClose, CloseEndsTheIdAndASecondCloseGives716)
{
    value reply(host_.get());
    ASSERT_EQ(0, call(request("PrinterClose", id_), reply));
    EXPECT_EQ(0, integer(reply, "code"));
    EXPECT_EQ("SUCCESS", text(reply, "msg"));
    value again(host_.get());
    // Once closed, the id is unknown, and unknown printer ids are answered with 716.
    ASSERT_EQ(0, call(request("PrinterClose", id_), again));
    EXPECT_EQ(716, integer(again, "code"));
}

// With an empty "desc" the optional members make the connection text that
// the printer is opened by (logged as the open's new desc); the network
// printer is reached through the text its members made.
TEST(PrinterOpen, OptionalMembersMakeTheConnectionText)
{
    quillon::testprinter::Config config;
    config.tcpPort = 0;
    quillon::testprinter::TestPrinter device(config);
    ASSERT_TRUE(device.start()) << device.lastError();
    const std::string port = std::to_string(device.tcpPort());
    struct Case {
        std::string members;
        std::string desc;
    };
    // Each case pairs the members sent with the desc expected in the log: NET takes ip and port
    // and ignores sn and baunrate; a serial type takes its five line settings and ignores ip; a
    // bare "COM7" gets the defaults 115200,n,8,1,n; USB takes sn and ignores port.
    const Case cases[] = {
        {R"("type":"NET","ip":"127.0.0.1","port":")" + port + R"(","sn":"S","baunrate":"9600")",
         "NET,127.0.0.1," + port},
        {R"("type":"COM7","baunrate":"9600","party":"e","databit":"7","stopbit":"2","control":"x","ip":"1.2.3.4")",
         "COM7,9600,e,7,2,x"},
        {R"("type":"COM7")", "COM7,115200,n,8,1,n"},
        {R"("type":"USB","sn":"plugin-no-such-printer","port":"1")", "USB,plugin-no-such-printer"},
    };
    // Created before the host so that it sees the log lines of every open below.
    printertest::LibraryLog log;
    HostContext host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        value reply(host.get());
        ASSERT_EQ(0, metaCall(host.parse(request("PrinterOpen", "", R"({"desc":"","model":"ANY",)" + c.members + "}")),
                              &reply));
        // Each case must log its built desc exactly once.
        EXPECT_EQ(1, log.count("taskid(t), desc(" + c.desc + ")"));
        // Only opens that succeed are closed, so a case whose device cannot be reached ends here.
        if (integer(reply, "code") == 0) {
            EXPECT_NE(std::string::npos, text(reply, "printerid").find("ANY," + c.desc + ","));
            value closed(host.get());
            metaCall(host.parse(request("PrinterClose", text(reply, "printerid"))), &closed);
        }
    }
    // At least one connection, the one from the NET case, must have reached the test printer.
    EXPECT_TRUE(device.waitForConnections(1, 10000));
}
