// "init", "deinit", "command", "GetVersion", "PrinterOpen", "PrinterClose".
#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>

#include <fstream>
#include <sstream>

#include "OpenPrinter.h"
#include "tests/support/StdoutCapture.h"

using namespace plugintest;

namespace {

// Standard output of one call, bytes as written.
std::string outputOf(HostContext& host, const std::string& json, int& result)
{
    logtest::StdoutCapture capture;
    const int previous = _setmode(1, _O_BINARY);
    value reply(host.get());
    result = metaCall(host.parse(json), &reply);
    std::fflush(stdout);
    _setmode(1, previous);
    capture.Restore();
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
    for (const char* json : {R"({"funcname":"init"})", R"({"funcname":"deinit"})",
                             R"({"funcname":"init","params":{"stdoutmutex":0}})",
                             R"({"funcname":"deinit"})"}) {
        SCOPED_TRACE(json);
        value reply(host.get());
        EXPECT_EQ(605, metaCall(host.parse(json), &reply));
        EXPECT_EQ("null", host.write(reply));
    }
}

TEST(Command, RunsTheConsoleCommand)
{
    HostContext host;
    int result = -5;
    const std::string out =
        outputOf(host, R"({"funcname":"command","params":{"command":"sis"}})", result);
    EXPECT_EQ(0, result);
    EXPECT_EQ(0u, out.find("FileDownLoad\nFileDownLoadCancle\n"));
    EXPECT_NE(std::string::npos, out.find("\ninit\n"));
}

TEST(Command, WithoutItsTextGivesMinusOne)
{
    HostContext host;
    for (const char* json : {R"({"funcname":"command"})", R"({"funcname":"command","params":{}})",
                             R"({"funcname":"command","params":{"cmd":"help"}})"}) {
        SCOPED_TRACE(json);
        int result = 0;
        EXPECT_EQ("", outputOf(host, json, result));
        EXPECT_EQ(-1, result);
    }
}

TEST(GetVersion, RepliesTheVersionInCustom)
{
    HostContext host;
    value reply(host.get());
    EXPECT_EQ(0, metaCall(host.parse(request("GetVersion", "whatever")), &reply));
    EXPECT_EQ(R"({"taskid":"t","printerid":"whatever","funcname":"GetVersion","code":0,"data":"",)"
              R"("msg":"SUCCESS","custom":{"version":"1.0.1.12"}})",
              host.write(reply));
}

using PrinterOpenClose = OpenPrinter;

TEST_F(PrinterOpenClose, OpenRepliesTheNewIdAndASecondOpenTheSameOneWith715)
{
    EXPECT_NE(std::string::npos, id_.find(desc_));
    value reply(host_.get());
    ASSERT_EQ(0, call(request("PrinterOpen", "mine", R"({"desc":")" + desc_ + R"(","model":"ANY"})"), reply));
    EXPECT_EQ(715, integer(reply, "code"));
    EXPECT_EQ("ERROR_ALREADY_EXIST", text(reply, "msg"));
    EXPECT_EQ(id_, text(reply, "printerid"));
}

TEST_F(PrinterOpenClose, AFailedOpenKeepsTheRequestsId)
{
    value reply(host_.get());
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
    ASSERT_EQ(0, call(request("PrinterClose", id_), again));
    EXPECT_EQ(716, integer(again, "code"));
}
