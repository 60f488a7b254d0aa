#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "libmvk/log/ConsoleLock.h"
#include "libmvk/log/LogTemplates.h"
#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/ConsoleCommand.h"
#include "plugins/quillon/printer/LibraryStart.h"
#include "tests/support/StdoutCapture.h"

namespace {

// The bytes a console command writes, without text-mode line-end changes.
std::string answerOf(const std::string& command)
{
    logtest::StdoutCapture capture;
    const int previous = _setmode(1, _O_BINARY);
    EXPECT_EQ(0, ConsoleCommand(command));
    std::fflush(stdout);
    _setmode(1, previous);
    capture.Restore();
    std::ifstream in(capture.Path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct CommandCase {
    const char* command;
    const char* answer;
};

// The rows are numbered; the command, quoted for its spaces, tells which one failed.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << '"' << c.command << '"'; }

class ConsoleCommands : public ::testing::TestWithParam<CommandCase> {};

const char kHelp[] =
    "show printers / sps\t: Displaying printers that have completed the connection.\r\n"
    "show interfaces / sis\t: Displays all supported interfaces.\r\n"
    "version / v\t\t\t: Show Plugin Version.\r\n\n";

}  // namespace

TEST_P(ConsoleCommands, AnswerExactly)
{
    EXPECT_EQ(GetParam().answer, answerOf(GetParam().command));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ConsoleCommands,
    ::testing::Values(CommandCase{"help", kHelp}, CommandCase{"h", kHelp},
                      CommandCase{"v", "Dll Version:1.0.1.12\n"},
                      CommandCase{"version", "Dll Version:1.0.1.12\n"},
                      CommandCase{"sps", "\n"}, CommandCase{"show printers", "\n"},
                      CommandCase{"show interfaces ", ""}, CommandCase{"SIS", ""},
                      CommandCase{"V", ""}, CommandCase{"version ", ""}, CommandCase{"Help", ""},
                      CommandCase{"", ""}));

// The names come from the plug-in, which hands them down (its own tests
// check its 18); this layer lists what it was given, in that order.
TEST(ConsoleCommand, ShowInterfacesListsTheNamesHandedDown)
{
    setConsoleInterfaces({"b", "A", "c d"});
    EXPECT_EQ("b\nA\nc d\n", answerOf("sis"));
    EXPECT_EQ("b\nA\nc d\n", answerOf("show interfaces"));
    setConsoleInterfaces({});
    EXPECT_EQ("", answerOf("show interfaces"));
}

TEST(ConsoleCommand, ShowsOpenPrintersInIdOrder)
{
    CZELTPrinter first(false);
    CZELTPrinter second(false);
    ASSERT_EQ(0, first.open("ANY", "BUF"));
    ASSERT_EQ(0, second.open("ANY", "zelt:/dev/bus/BUF/DEVICE"));
    ASSERT_TRUE(second.tryLock());  // in use: listed as working, at once
    const std::string answer = answerOf("sps");
    second.unlock();

    // "ANY,BUF,..." sorts before "ANY,zelt:...".
    const std::string expected = "printerid(" + first.getId() + ")\t\tname(ANY)\tdesc(BUF)\tstate(ready) \r\n" +
                                 "printerid(" + second.getId() +
                                 ")\t\tname(ANY)\tdesc(zelt:/dev/bus/BUF/DEVICE)\tstate(working) \r\n\n";
    EXPECT_EQ(expected, answer);
}

// A thread that holds the console and logs while the log is being stopped
// must not wait for the stop, which itself waits for the console.
TEST(ConsoleCommand, HoldingTheConsoleWhileLoggingStopsDoesNotDeadlock)
{
    logtest::StdoutCapture capture;
    Init(0);
    std::future<void> stopped;
    {
        mylib::ConsoleGuard console;
        LogInfo("waits for the console in the writer");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stopped = std::async(std::launch::async, [] { DeInit(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        auto logged = std::async(std::launch::async, [] { LogInfo("while stopping"); });
        EXPECT_EQ(std::future_status::ready, logged.wait_for(std::chrono::seconds(10)));
    }
    EXPECT_EQ(std::future_status::ready, stopped.wait_for(std::chrono::seconds(10)));
}
