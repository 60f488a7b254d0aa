// test-printer.exe as a separate process: its ready line, its options, its
// record file, and its end when standard input ends.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>

#include "printer_client.h"
#include "transfer_units.h"

namespace {

// Bound for every wait on the child: reading its output, its exit, and how long the destructor
// lets it run before terminating it.
constexpr DWORD kWaitMs = 20000;

// Runs test-printer.exe with standard input on one anonymous pipe, and standard output and error
// on another. A test reads the first output line, talks to it, then closes input to end it.
class PrinterProcess {
public:
    explicit PrinterProcess(const std::string& arguments) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE childIn = nullptr, childOut = nullptr;
        CreatePipe(&childIn, &input_, &inherit, 0);
        CreatePipe(&output_, &childOut, &inherit, 0);
        // The parent's ends must not be inherited. If the child held its own write end of stdin,
        // it would never see input end. If it held the read end of output, the pipe would stay
        // open after the child exits.
        SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childIn;
        startup.hStdOutput = childOut;
        startup.hStdError = childOut;
        std::string command = "test-printer.exe " + arguments;
        // CreateProcessA may write into the command line, so it gets the string's writable buffer.
        // The TRUE lets the child inherit the pipe ends.
        started_ = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                  &process_) != 0;
        // The child's ends are closed in the parent. Once the child exits, ReadFile on output_
        // then fails instead of blocking.
        CloseHandle(childIn);
        CloseHandle(childOut);
    }
    ~PrinterProcess() {
        // Closing input first lets the child end on its own before the wait. The wait is bounded,
        // then TerminateProcess, so a hung child never outlives the test.
        closeInput();
        if (started_) {
            if (WaitForSingleObject(process_.hProcess, kWaitMs) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
        CloseHandle(output_);
    }
    bool started() const { return started_; }

    // One line of its standard output, without the line end.
    std::string readLine() {
        std::string line;
        char c;
        DWORD n = 0;
        // Reads one byte at a time, so nothing past the line end is taken from the pipe. It stops
        // on '\n', a failed read or zero bytes. Dropping '\r' makes "ready\r\n" come back as
        // "ready".
        while (ReadFile(output_, &c, 1, &n, nullptr) && n == 1 && c != '\n') {
            if (c != '\r') line += c;
        }
        return line;
    }
    void closeInput() {
        // Setting the handle to null makes a second call, as from the destructor, do nothing.
        if (input_) CloseHandle(input_);
        input_ = nullptr;
    }
    // The exit code, or -1 when it does not end in time.
    int waitForExit() {
        if (WaitForSingleObject(process_.hProcess, kWaitMs) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return static_cast<int>(code);
    }

private:
    HANDLE input_ = nullptr;
    HANDLE output_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

TEST(ProgramTest, ServesUntilItsInputEndsAndWritesItsRecord) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string record = std::string(temp) + "test-printer-record-" + std::to_string(GetCurrentProcessId());
    // Port 0 leaves the port choice to the program, and the ready line reports the one it took.
    // The \0 and \x41 escapes in --value must become bytes: the answer checked below is A, NUL, B,
    // A.
    PrinterProcess process("--tcp 127.0.0.1:0 --value \"fw_key=A\\0B\\x41\" --chunk 2 --record \"" + record + "\"");
    ASSERT_TRUE(process.started());
    const std::string ready = process.readLine();
    ASSERT_EQ(ready.rfind("ready tcp=", 0), 0u) << ready;
    // "ready tcp=" is 10 characters, so substr(10) starts at the port number.
    const int port = std::stoi(ready.substr(10));
    {
        // The client lives in its own scope, so the connection is closed before standard input is.
        TcpClient client(port);
        ASSERT_TRUE(client.connected());
        // One send carries the getval line followed by five bytes of print data. The record must
        // show both: the data as "print data 5 bytes: paper", and the command with its CR LF
        // written as \r\n.
        client.send(std::string("\x1B\x1C\x26\x20V1 ", 7) + "getval \"fw_key\"\r\npaper");
        EXPECT_EQ(client.receive(4, kWaitMs), std::string("A\0BA", 4));
    }
    // The end of standard input is what ends the program, and a clean end must exit with code 0.
    process.closeInput();
    EXPECT_EQ(process.waitForExit(), 0);
    std::ifstream in(record, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("print data 5 bytes: paper"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("getval \"fw_key\"\\r\\n"), std::string::npos) << text.str();
    DeleteFileA(record.c_str());
}

TEST(ProgramTest, TransferFaultsFromOptionsAndTheStoreWrittenAtTheEnd) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // A store of its own: one left by a killed earlier run with the same
    // process id would hold the file this test looks for.
    const std::string dir = std::string(temp) + "test-printer-store-" + std::to_string(GetCurrentProcessId()) + "-" +
                            std::to_string(GetTickCount64());
    // The answers below show what "0,1,4" asks for: the first packet at index 0 is answered with
    // result 4 once, and its resend is taken. --stored makes the listing below non-empty.
    PrinterProcess process("--refuse-packet 0,1,4 --stored labels/E_Old.prn --store-dir \"" + dir + "\"");
    ASSERT_TRUE(process.started());
    const std::string ready = process.readLine();
    ASSERT_EQ(ready.rfind("ready tcp=", 0), 0u) << ready;
    // The 1500 bytes go as a 1024-byte slice, then the remaining 476 at offset 1024.
    const std::string data = units::pattern(1500, 9);
    {
        TcpClient client(std::stoi(ready.substr(10)));
        client.send(units::getval("labels"));
        EXPECT_EQ(client.receive(10, kWaitMs), std::string("E_Old.prn\0", 10));
        // A name that tries to leave the store directory stays inside it.
        client.send(units::setval("file_info", "len: 1500;type:labels;name:..\\up.prn"));
        EXPECT_EQ(client.receive(3, kWaitMs), std::string("OK\0", 3));
        client.send(units::packet("file", 0, data.substr(0, 1024)));
        EXPECT_EQ(client.receive(8, kWaitMs), units::packetAnswer(0, 4));
        client.send(units::packet("file", 0, data.substr(0, 1024)));
        EXPECT_EQ(client.receive(8, kWaitMs), units::packetAnswer(0, 0));
        client.send(units::packet("file", 1024, data.substr(1024)));
        EXPECT_EQ(client.receive(8, kWaitMs), units::packetAnswer(1024, 0));
    }
    process.closeInput();
    EXPECT_EQ(process.waitForExit(), 0);
    const std::string path = dir + "\\labels\\E_.._up.prn";
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), data);
    // Nothing may appear one level up, where the unescaped name would have pointed.
    EXPECT_EQ(GetFileAttributesA((dir + "\\up.prn").c_str()), INVALID_FILE_ATTRIBUTES);
    // Files go before their directories, because RemoveDirectoryA only removes empty ones.
    DeleteFileA(path.c_str());
    DeleteFileA((dir + "\\labels\\E_Old.prn").c_str());
    RemoveDirectoryA((dir + "\\labels").c_str());
    RemoveDirectoryA(dir.c_str());
}

TEST(ProgramTest, RefusesUnknownOptionsAndBadEscapes) {
    for (const char* arguments :
         {"--bogus", "--value key=\\q", "--drop-after ten", "--refuse-frame 1,2,3", "--font-frame big"}) {
        // Standard error shares the output pipe, so readLine sees the error message. Each bad
        // argument must print a line starting "test-printer: " and exit with code 2.
        PrinterProcess process(arguments);
        ASSERT_TRUE(process.started());
        const std::string message = process.readLine();
        EXPECT_EQ(message.rfind("test-printer: ", 0), 0u) << arguments << ": " << message;
        EXPECT_EQ(process.waitForExit(), 2) << arguments;
    }
}

}  // namespace
