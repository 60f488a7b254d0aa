// A child process that faults on purpose: its minidump and crash report in
// its crash directory, the question to the user (answered here through the
// message box's window), the pruning of old crash files and the exit code;
// and what the start-up's error handlers and error mode do in it.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "ServiceTestSupport.h"
#include "service/crash/CrashFiles.h"

namespace {

using namespace std::chrono_literals;

std::string CrashDirectory()
{
    char appData[MAX_PATH] = {0};
    SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData);
    return std::string(appData) + "\\CrashChild\\crash";
}

// The message box's static text holding the question.
BOOL CALLBACK QuestionText(HWND child, LPARAM out)
{
    char buffer[512] = {0};
    GetWindowTextA(child, buffer, sizeof buffer);
    if (std::string(buffer).find("Woops") != std::string::npos)
        lstrcpynA(reinterpret_cast<char*>(out), buffer, 512);
    return TRUE;
}

class CrashHandlingTest : public ::testing::Test {
protected:
    void SetUp() override { ClearCrashDirectory(); }

    void ClearCrashDirectory()
    {
        std::string parent = CrashDirectory();
        parent = parent.substr(0, parent.rfind('\\'));
        CreateDirectoryA(parent.c_str(), nullptr);
        CreateDirectoryA(CrashDirectory().c_str(), nullptr);
        for (const std::string& name : servicetest::FilesIn(CrashDirectory()))
            DeleteFileA((CrashDirectory() + "\\" + name).c_str());
    }

    // Runs the child with the argument given, answers its question (when it
    // asks one) with the button given, and returns its exit code.
    DWORD RunChild(const std::string& argument, int button = IDNO)
    {
        const std::string exe = servicetest::ProgramDirectory() + "\\CrashChild.exe";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        std::string command = "\"" + exe + "\" " + argument;
        EXPECT_TRUE(CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &process));
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < until &&
               WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
            if (HWND dialog = FindWindowA(nullptr, "Taviro has crashed!"))
                Answer(dialog, button, until);
        }
        DWORD code = 0;
        if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
            TerminateProcess(process.hProcess, 1);
            ADD_FAILURE() << "the child did not end";
        }
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return code;
    }

    void Answer(HWND dialog, int button, std::chrono::steady_clock::time_point until)
    {
        // The box's window can be found before its text is in place.
        char text[512] = {0};
        while (std::chrono::steady_clock::now() < until) {
            EnumChildWindows(dialog, QuestionText, reinterpret_cast<LPARAM>(text));
            if (text[0] != '\0')
                break;
            std::this_thread::sleep_for(50ms);
        }
        question_ = text;
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    }

    // Runs the child, which must end through the crash handling.
    DWORD RunChildAndAnswer(int button, const std::string& argument = "")
    {
        const DWORD code = RunChild(argument, button);
        EXPECT_FALSE(question_.empty()) << "the question was not shown";
        return code;
    }

    // The one report of the crash directory.
    std::string Report()
    {
        const auto reports = servicetest::FilesIn(CrashDirectory(), "Crash *.txt");
        EXPECT_EQ(1u, reports.size());
        return reports.empty() ? "" : servicetest::ReadFile(CrashDirectory() + "\\" + reports[0]);
    }

    std::string question_;
};

TEST_F(CrashHandlingTest, FaultLeavesMinidumpAndReportAndEndsWithMinusOne)
{
    EXPECT_EQ(static_cast<DWORD>(-1), RunChildAndAnswer(IDNO));
    EXPECT_EQ("Woops, CrashChildTaviro has crashed!\n\nWould you like to copy the crash log to the clipboard?  "
              "(Crash logs will still be saved to the %appdata%\\CrashChild\\crash directory)",
              question_);

    const auto dumps = servicetest::FilesIn(CrashDirectory(), "CrashChild*.dmp");
    ASSERT_EQ(1u, dumps.size());
    EXPECT_NE(0u, ParseCrashFileTime(dumps[0]));
    const std::string dump = servicetest::ReadFile(CrashDirectory() + "\\" + dumps[0]);
    EXPECT_EQ("MDMP", dump.substr(0, 4));

    const auto reports = servicetest::FilesIn(CrashDirectory(), "Crash *.txt");
    ASSERT_EQ(1u, reports.size());
    EXPECT_NE(0u, ParseCrashFileTime(reports[0]));
    const std::string report = servicetest::ReadFile(CrashDirectory() + "\\" + reports[0]);
    for (const char* part : {"Unhandled exception: c0000005\r\nDate/Time: ", "\r\nFault address: ",
                             "(crashchild", "\r\nVorika version: 0.0.1 (32-bit)\r\nWindows version: ",
                             "\r\nCPU: ", " (Crashed)\r\nStack    EIP      Arg0     Arg1     Arg2     Arg3     Address\r\n",
                             "\r\nLoaded modules:\r\nBase Address      Module\r\n"})
        EXPECT_NE(std::string::npos, report.find(part)) << part << "\n--- report:\n" << report;
    // The crashed thread and at least one more.
    size_t threads = 0;
    for (size_t at = report.find("\r\nThread "); at != std::string::npos; at = report.find("\r\nThread ", at + 1))
        ++threads;
    EXPECT_GE(threads, 2u);
}

TEST_F(CrashHandlingTest, TenOldCrashFilesLoseTheOldestBeforeTheReport)
{
    for (int day = 10; day >= 1; --day) {
        char name[64];
        std::snprintf(name, sizeof name, "Crash 2001-01-%02d_00-00-00.txt", day);
        servicetest::WriteFile(CrashDirectory() + "\\" + name, "old");
    }
    servicetest::WriteFile(CrashDirectory() + "\\notes.txt", "not a crash file");

    EXPECT_EQ(static_cast<DWORD>(-1), RunChildAndAnswer(IDNO));
    const auto files = servicetest::FilesIn(CrashDirectory());
    auto has = [&](const std::string& name) { return std::find(files.begin(), files.end(), name) != files.end(); };
    EXPECT_FALSE(has("Crash 2001-01-01_00-00-00.txt")) << "the oldest goes";
    EXPECT_TRUE(has("Crash 2001-01-02_00-00-00.txt"));
    EXPECT_TRUE(has("notes.txt"));
    EXPECT_EQ(12u, files.size()) << "nine old, notes, the minidump and the report";
}

// A failing allocation throws std::bad_alloc where it happens: on a worker,
// the worker's catch-all takes it and the worker goes on; where nothing
// catches it, the crash handling writes its minidump and report.
TEST_F(CrashHandlingTest, FailedAllocationOnAWorkerIsCaughtAndTheWorkerGoesOn)
{
    EXPECT_EQ(0u, RunChild("worker-alloc")) << "1: the next task did not run; 2: the allocation returned";
    EXPECT_TRUE(question_.empty()) << "the process crashed";
    EXPECT_TRUE(servicetest::FilesIn(CrashDirectory()).empty());
}

TEST_F(CrashHandlingTest, UncaughtFailuresEndInTheCrashHandling)
{
    // An uncaught C++ exception shows the Windows C++ exception code. A pure
    // call in this build's code does not reach the C run time's pure-call
    // handler; whatever it raises, it must end here too.
    const struct {
        const char* argument;
        const char* header;
    } cases[] = {{"alloc", "Unhandled exception: e06d7363\r\n"}, {"pure-call", "Unhandled exception: "}};
    for (const auto& c : cases) {
        ClearCrashDirectory();
        question_.clear();
        EXPECT_EQ(static_cast<DWORD>(-1), RunChildAndAnswer(IDNO, c.argument)) << c.argument;
        EXPECT_EQ(1u, servicetest::FilesIn(CrashDirectory(), "CrashChild*.dmp").size()) << c.argument;
        const std::string report = Report();
        EXPECT_EQ(0u, report.find(c.header)) << c.argument << "\n" << report;
    }
}

TEST_F(CrashHandlingTest, StartUpFailsCriticalErrorsWithoutADialog)
{
    const DWORD mode = RunChild("error-mode");
    EXPECT_EQ(static_cast<DWORD>(SEM_FAILCRITICALERRORS), mode & SEM_FAILCRITICALERRORS) << mode;
    EXPECT_TRUE(question_.empty());
}

}  // namespace
