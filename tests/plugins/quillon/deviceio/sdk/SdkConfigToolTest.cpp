// Runs the shipped sdkconfig-tool.exe and loads what it made.
#include <gtest/gtest.h>

#include <string>

#include "SdkTestSupport.h"
#include "plugins/quillon/deviceio/sdk/ModelTable.h"
#include "zelt_io.h"

namespace {

// Each test runs in its own scratch directory, so the relative file names given to the tool, and
// the model file the library loads, resolve there.
class SdkConfigToolTest : public ::testing::Test {
protected:
    // Runs the tool; what it writes to standard error lands in "errors.txt".
    int tool(const std::string& arguments) {
        // The program path is quoted so that a path with blanks stays one argument; the program's
        // exit code is returned.
        return sdktest::runProgram(
            "\"" + sdktest::programBeside("sdkconfig-tool.exe") + "\" " + arguments, "errors.txt");
    }

    sdktest::ScratchDirectory dir_;
};

const char kText[] =
    "[Settings]\r\n"
    "Vendor=ZELT\r\n"
    "[Models]\r\n"
    "4097,ZELT,Z200,ZELT Z200,ZELT Z200 Label Printer,1,2,3,4,0.125\r\n";

// Round trip: the scrambled file must differ from the text, load through the library, and
// unscramble to the same bytes, CR LF included.
TEST_F(SdkConfigToolTest, ScrambledFileLoadsAndUnscramblesBackToTheText) {
    sdktest::writeFile("models.txt", kText);
    ASSERT_EQ(0, tool("scramble models.txt sdkconfig"));
    EXPECT_NE(std::string(kText), sdktest::readFile("sdkconfig"));

    // The library is set up only around the load, in the order init, load, release, deinit, and is
    // torn down before the tool runs again.
    zelt_init();
    ASSERT_EQ(0, model_table_load());
    const ModelEntry* z200 = model_find_by_name("Z200");
    ASSERT_NE(nullptr, z200);
    EXPECT_EQ(4097, z200->id);
    EXPECT_STREQ("ZELT Z200 Label Printer", z200->description);
    model_table_release();
    zelt_deinit();

    ASSERT_EQ(0, tool("unscramble sdkconfig back.txt"));
    EXPECT_EQ(std::string(kText), sdktest::readFile("back.txt"));
}

// Usage mistakes give exit code 2 with the usage text; an unreadable input gives 1 and names the
// file.
TEST_F(SdkConfigToolTest, WrongUseGivesExitCodesAndWritesNothing) {
    const std::string usage =
        "usage: sdkconfig-tool scramble <text file> <model file>\n"
        "       sdkconfig-tool unscramble <model file> <text file>\n";
    struct Case {
        const char* arguments;
        int exitCode;
        std::string errorStart;
    };
    const Case cases[] = {
        {"", 2, usage},
        {"scramble only-one-file", 2, usage},
        {"shuffle in.txt out", 2, usage},
        {"scramble missing.txt out", 1, "sdkconfig-tool: cannot read missing.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.exitCode, tool(c.arguments)) << c.arguments;
        // Text mode may end the lines with CR LF.
        std::string errors = sdktest::readFile("errors.txt");
        // Removes every CR so that the comparison holds whichever line ends were written.
        for (std::size_t cr = errors.find('\r'); cr != std::string::npos; cr = errors.find('\r')) {
            errors.erase(cr, 1);
        }
        EXPECT_EQ(c.errorStart, errors.substr(0, c.errorStart.size())) << c.arguments;
    }
    // No case, the unreadable input included, leaves an output file behind.
    EXPECT_FALSE(sdktest::fileExists("out"));
}

}  // namespace
