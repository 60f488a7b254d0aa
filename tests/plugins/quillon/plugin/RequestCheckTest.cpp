// The request checks every pattern method runs, and the reply they build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PluginTestSupport.h"
#include "plugins/quillon/include/qz_plugin.h"

using plugintest::HostContext;
using plugintest::integer;
using plugintest::text;

// Each of the three primary members is left out in turn. Leaving out funcname ends with 604 and no
// reply is checked. Leaving out either of the others returns 607 and echoes the request's texts,
// with the missing member written as "null".
TEST(PrimaryCheck, EachMissingMemberGives607WithTheRequestsTexts)
{
    for (const char* missing : {"taskid", "printerid", "funcname"}) {
        SCOPED_TRACE(missing);
        HostContext host;
        value request = host.parse(R"({"taskid":"t7","printerid":"p7","funcname":"GetVersion"})");
        // Rebuild the request without the one member.
        value partial(host.get());
        for (const char* name : {"taskid", "printerid", "funcname"}) {
            if (std::string(name) != missing)
                partial[name] = request[name];
        }
        if (std::string(missing) == "funcname") {
            // Without a name there is no method: the table is not reached.
            value reply(host.get());
            EXPECT_EQ(604, metaCall(partial, &reply));
            continue;
        }
        value reply(host.get());
        EXPECT_EQ(607, metaCall(partial, &reply));
        EXPECT_EQ(607, integer(reply, "code"));
        EXPECT_EQ("not found primary parameters", text(reply, "msg"));
        EXPECT_EQ("", text(reply, "data"));
        EXPECT_EQ("GetVersion", text(reply, "funcname"));
        EXPECT_EQ("null", text(reply, missing));
        EXPECT_FALSE(reply.has("custom"));
        // The read of the missing member appended it, empty, to the request.
        ASSERT_TRUE(partial.has(missing));
        EXPECT_TRUE(partial[missing].is_null());
    }
}

// The members are given in reverse order but still come out as taskid, printerid, funcname, code,
// data, msg. metaCall returns 0 here while the reply's code is 716, so the unknown printer id
// shows only in the reply's code.
TEST(PrimaryCheck, ReplyMembersComeInTheirOrder)
{
    HostContext host;
    value request = host.parse(R"({"funcname":"PrinterClose","printerid":"nobody","taskid":"t"})");
    value reply(host.get());
    EXPECT_EQ(0, metaCall(request, &reply));
    EXPECT_EQ(R"({"taskid":"t","printerid":"nobody","funcname":"PrinterClose","code":716,)"
              R"("data":"","msg":"ERROR_NOFOUND"})",
              host.write(reply));
}

// One parameterized case: a pattern method and the params it requires.
struct MethodParams {
    const char* method;
    std::vector<const char*> params;  // the required ones, in their order
};

// Makes gtest print the method name in failure output instead of the struct's bytes.
void PrintTo(const MethodParams& c, std::ostream* os) { *os << c.method; }

class ParameterCheck : public ::testing::TestWithParam<MethodParams> {};

// Each required parameter left out in turn: 607 naming it (the ones before
// it are there).
TEST_P(ParameterCheck, NamesTheFirstMissingParameter)
{
    const MethodParams& m = GetParam();
    for (std::size_t leftOut = 0; leftOut < m.params.size(); ++leftOut) {
        SCOPED_TRACE(m.params[leftOut]);
        HostContext host;
        value request(host.get());
        request["taskid"] = "t";
        request["printerid"] = "nobody";
        request["funcname"] = m.method;
        // params starts as an empty object, so a method whose one required parameter is left out,
        // such as WriteData, still sends an object rather than no params member.
        value& params = request["params"];
        params = _struct(host.get());
        for (std::size_t i = 0; i < m.params.size(); ++i) {
            if (i != leftOut)
                params[m.params[i]] = "1";
        }
        value reply(host.get());
        EXPECT_EQ(607, metaCall(request, &reply));
        EXPECT_EQ(607, integer(reply, "code"));
        EXPECT_EQ(std::string("not found sub parameter ") + m.params[leftOut], text(reply, "msg"));
    }
}

// "params" that is no object fails the first check.
TEST_P(ParameterCheck, ParamsThatIsNoObjectFailsTheFirstCheck)
{
    const MethodParams& m = GetParam();
    HostContext host;
    value request(host.get());
    request["taskid"] = "t";
    request["printerid"] = "nobody";
    request["funcname"] = m.method;
    // A string that holds every parameter name is not an object, so none of the names is found and
    // the first required one is named.
    request["params"] = "desc model data num trytime time type";
    value reply(host.get());
    EXPECT_EQ(607, metaCall(request, &reply));
    EXPECT_EQ(std::string("not found sub parameter ") + m.params[0], text(reply, "msg"));
}

// The name generator uses each case's method as the test name suffix, for example
// NamesTheFirstMissingParameter/PrinterOpen. Test names must be unique, so each method appears
// only once.
INSTANTIATE_TEST_SUITE_P(
    Methods, ParameterCheck,
    ::testing::Values(
        MethodParams{"PrinterOpen", {"desc", "model"}}, MethodParams{"WriteData", {"data"}},
        MethodParams{"ReadDataFull", {"num", "trytime"}}, MethodParams{"ReadDataExist", {"trytime"}},
        MethodParams{"ReadDataEOF", {"trytime"}}, MethodParams{"SetDelayTime", {"time"}},
        MethodParams{"WriteAndReadDataEOF", {"data", "trytime", "clearbuffer", "waitbeforereading"}},
        MethodParams{"WriteAndReadDataExist", {"data", "trytime", "clearbuffer", "waitbeforereading"}},
        MethodParams{"GetPrinterList", {"type", "timeout"}}),
    [](const ::testing::TestParamInfo<MethodParams>& test) { return std::string(test.param.method); });
