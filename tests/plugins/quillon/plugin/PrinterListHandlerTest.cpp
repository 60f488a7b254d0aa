// The printer lists without a network scan (the scans: PluginNetScanTest).
#include <gtest/gtest.h>

#include "OpenPrinter.h"

using namespace plugintest;

TEST(GetUseablePrinterList, WithNoOpenPrinterHasNoCustom)
{
    HostContext host;
    value reply(host.get());
    EXPECT_EQ(0, metaCall(host.parse(request("GetUseablePrinterList", "")), &reply));
    EXPECT_EQ(R"({"taskid":"t","printerid":"","funcname":"GetUseablePrinterList","code":0,"data":"",)"
              R"("msg":""})",
              host.write(reply));
}

using UseablePrinters = OpenPrinter;

TEST_F(UseablePrinters, ListsTheOpenPrinterAfterTheMessage)
{
    value reply(host_.get());
    ASSERT_EQ(0, call(request("GetUseablePrinterList", ""), reply));
    EXPECT_EQ(R"({"taskid":"t","printerid":"","funcname":"GetUseablePrinterList","code":0,"data":"",)"
              R"("msg":"","custom":{"printerlist":[{"model":"ANY","desc":")" + desc_ +
                  R"(","state":"ready","guid":")" + id_ + R"("}]}})",
              host_.write(reply));
}

// Pieces that name nothing to list, and a "net" piece that is no scan name
// (no scan has run in this process, so nothing was discovered).
TEST(GetPrinterList, PiecesThatListNothingGiveCode0AndNoCustom)
{
    for (const char* type : {"USB", "", ";", "net", "netx", "bluetooth;NET(POS)"}) {
        SCOPED_TRACE(type);
        HostContext host;
        value reply(host.get());
        EXPECT_EQ(0, metaCall(host.parse(request("GetPrinterList", "p",
                                                 std::string(R"({"type":")") + type +
                                                     R"(","timeout":100})")),
                              &reply));
        EXPECT_EQ(0, integer(reply, "code"));
        EXPECT_FALSE(reply.has("custom"));
        EXPECT_EQ("", text(reply, "msg"));
    }
}
