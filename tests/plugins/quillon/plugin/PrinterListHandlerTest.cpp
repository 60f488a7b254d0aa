// The printer lists without a network scan (the scans: PluginNetScanTest).
#include <gtest/gtest.h>

#include "OpenPrinter.h"
#include "tests/plugins/quillon/deviceio/usb/usb_test_support.h"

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

// Attached USB printers, as the USB search is shown them: one item per list
// entry with its first three fields, a blank for each network member, port
// 9100, numbered from 0 and placed before the reply's own members. An entry
// that is cut to fewer than three fields (a serial number too long for the
// list) gives no item.
TEST(GetPrinterList, UsbItemsCarryTheirListEntrysFields)
{
    const std::string hardwareId = "USB\\VID_3E91&PID_6001&REV_0100";
    usb_test::PresentPrinters present({
        usb_test::printer(hardwareId, "Port_#0001.Hub_#0003", "SN1", "ModelA", "USB001"),
        usb_test::printer(hardwareId, "Port_#0002.Hub_#0003", std::string(300, 'L'), "ModelL", "USB002"),
        usb_test::printer(hardwareId, "Port_#0003.Hub_#0003", "SN3", "ModelB", "USB003"),
    });
    HostContext host;
    value reply(host.get());
    ASSERT_EQ(0, metaCall(host.parse(request("GetPrinterList", "p", R"({"type":"usb","timeout":0})")), &reply));
    const char blanks[] = R"("ip":" ","port":9100,"status":" ","mac":" ","fw":" ","dpi":" ","mask":" ",)"
                          R"("gateway":" ","dhcp":" "})";
    EXPECT_EQ(std::string(R"({"custom":{"printerlist":[)") +
                  R"({"type":"usb","desc":"USB,SN1","sn":"SN1","name":"ModelA",)" + blanks + "," +
                  R"({"type":"usb","desc":"USB,SN3","sn":"SN3","name":"ModelB",)" + blanks + "]}," +
                  R"("taskid":"t","printerid":"p","funcname":"GetPrinterList","code":0,"data":"","msg":""})",
              host.write(reply));
}
