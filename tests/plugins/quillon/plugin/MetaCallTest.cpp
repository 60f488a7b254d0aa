// The entry and its table: which names reach a handler, and what an unknown
// name leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PluginTestSupport.h"
#include "plugins/quillon/include/qz_plugin.h"
#include "plugins/quillon/plugin/FuncMap.h"

using plugintest::HostContext;

// Iteration order is checked, not only membership: uppercase ASCII sorts before lowercase, so
// "command", "deinit" and "init" close the list.
TEST(MethodTable, ListsItsMethodsInByteOrder)
{
    const std::vector<std::string> expected = {
        "FileDownLoad", "FileDownLoadCancle", "GetPrinterList", "GetProcess", "GetUseablePrinterList", "GetVersion", "PrinterClose", "PrinterOpen",
        "ReadDataEOF", "ReadDataExist", "ReadDataFull", "SetDelayTime", "WriteAndReadDataEOF",
        "WriteAndReadDataExist", "WriteData", "command", "deinit", "init"};
    std::vector<std::string> names;
    for (const auto& method : funcMap)
        names.push_back(method.first);
    EXPECT_EQ(expected, names);
}

class UnknownMethod : public ::testing::TestWithParam<const char*> {};

TEST_P(UnknownMethod, Gives604AndLeavesTheReplyAlone)
{
    HostContext host;
    value request = host.parse(GetParam());
    value reply(host.get());
    EXPECT_EQ(604, metaCall(request, &reply));
    EXPECT_EQ("null", host.write(reply));
}

// Names are matched exactly: a change of case, a trailing space, an empty name, a missing name and
// a non-string name all give 604.
INSTANTIATE_TEST_SUITE_P(
    Names, UnknownMethod,
    ::testing::Values(R"({"taskid":"t","printerid":"","funcname":"Init"})",
                      R"({"taskid":"t","printerid":"","funcname":"init "})",
                      R"({"taskid":"t","printerid":"","funcname":"getversion"})",
                      R"({"taskid":"t","printerid":"","funcname":""})",
                      R"({"taskid":"t","printerid":""})", R"({"funcname":["init"]})"));

// Looking up "funcname" leaves a side effect on the caller's object: a request without the member
// afterwards holds it as null.
TEST(UnknownMethod, AMissingNameIsAppendedEmptyToTheHostsRequest)
{
    HostContext host;
    value request = host.parse(R"({"taskid":"t","printerid":""})");
    value reply(host.get());
    EXPECT_EQ(604, metaCall(request, &reply));
    ASSERT_TRUE(request.has("funcname"));
    EXPECT_TRUE(request["funcname"].is_null());
}

class NotAnObject : public ::testing::TestWithParam<const char*> {};

// A request that is not an object gets no member added, unlike the missing-name case above, and
// the reply stays null.
TEST_P(NotAnObject, Gives604AndTheHostsRequestStaysAsItWas)
{
    HostContext host;
    value request = host.parse(GetParam());
    const std::string before = host.write(request);
    value reply(host.get());
    EXPECT_EQ(604, metaCall(request, &reply));
    EXPECT_EQ(before, host.write(request));
    EXPECT_EQ("null", host.write(reply));
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotAnObject,
                         ::testing::Values(R"("GetVersion")", "42", R"(["GetVersion"])", "null"));
