// plugin-host.exe as a user runs it: requests on its standard input, one
// JSON result line per request on its standard output, against the test
// printer on loopback.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "PluginTestSupport.h"
#include "TestPrinter.h"

using namespace plugintest;

namespace {

// plugin-host.exe with pipes on its standard input and output.
class HostProcess {
public:
    // Two anonymous pipes join the test to the child: the child reads its requests from one and
    // writes its output to the other.
    HostProcess()
    {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE childIn = nullptr;
        HANDLE childOut = nullptr;
        // If either pipe cannot be made, started_ stays false, and PluginHost's SetUp fails on
        // that.
        if (!CreatePipe(&childIn, &toChild_, &inherit, 0) || !CreatePipe(&fromChild_, &childOut, &inherit, 0))
            return;
        // The parent's ends must not be inherited: a child holding the write end of its own input
        // would never see end of input after closeInput.
        SetHandleInformation(toChild_, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(fromChild_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childIn;
        startup.hStdOutput = childOut;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        // CreateProcessA may write into the command line, so it gets a writable array rather than
        // a string literal.
        char command[] = "plugin-host.exe";
        started_ = CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                  &process_) != 0;
        // The parent drops its copies of the child's ends, so that once the child exits, reading
        // fromChild_ fails and readLine marks the host as ended.
        CloseHandle(childIn);
        CloseHandle(childOut);
    }
    // Closing the input first lets the host finish on end of input; if it has not exited within 60
    // s, it is terminated.
    ~HostProcess()
    {
        closeInput();
        if (started_) {
            if (WaitForSingleObject(process_.hProcess, 60000) != WAIT_OBJECT_0)
                TerminateProcess(process_.hProcess, 1);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
        if (fromChild_ != nullptr)
            CloseHandle(fromChild_);
    }
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    bool started() const { return started_; }

    // Sends one request line and returns the host's result line for it
    // (other output, such as log lines and console answers, goes to
    // skipped); "" when the host ended.
    std::string send(const std::string& line, std::string* skipped = nullptr)
    {
        // Each request is one line; the newline is what ends it for the host.
        const std::string bytes = line + "\n";
        DWORD written = 0;
        if (!WriteFile(toChild_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
            return "";
        for (;;) {
            std::string next = readLine();
            // An empty line while the host is still running is only skipped; "" is returned only
            // once the pipe has ended.
            if (next.empty() && ended_)
                return "";
            // A result line is recognised by its opening `{"`; log lines and console answers do
            // not begin that way and go to skipped.
            if (next.rfind("{\"", 0) == 0)
                return next;
            if (skipped != nullptr)
                *skipped += next + "\n";
        }
    }

    void closeInput()
    {
        if (toChild_ != nullptr) {
            CloseHandle(toChild_);
            toChild_ = nullptr;
        }
    }

    // The host ends once its input is closed, so the input is closed before waiting; a host still
    // running after the wait does not yield its real exit code.
    DWORD exitCode()
    {
        closeInput();
        WaitForSingleObject(process_.hProcess, 60000);
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

private:
    // Reads up to 4096 bytes at a time until the buffer holds a newline, then returns the first
    // line without its "\r". At the end of the pipe it returns whatever partial text is left and
    // sets ended_; any call after that returns "".
    std::string readLine()
    {
        for (;;) {
            const auto end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                return line;
            }
            char chunk[4096];
            DWORD got = 0;
            if (!ReadFile(fromChild_, chunk, sizeof chunk, &got, nullptr) || got == 0) {
                ended_ = true;
                std::string rest;
                rest.swap(buffer_);
                return rest;
            }
            buffer_.append(chunk, got);
        }
    }

    HANDLE toChild_ = nullptr;
    HANDLE fromChild_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
    bool ended_ = false;
    std::string buffer_;
};

// The result line parsed.
struct Result {
    explicit Result(HostContext& host, const std::string& line) : all(host.parse(line)) {}
    // -999999 stands for a line without "result", such as the host's "error" line for text that is
    // not JSON.
    int result() { return all.has("result") ? static_cast<int>(all["result"]) : -999999; }
    value& reply() { return all["reply"]; }
    value all;
};

}  // namespace

// Members are destroyed in reverse order of declaration, so host_ goes first: its destructor waits
// for plugin-host.exe to exit before the test printer in device_ stops.
class PluginHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        quillon::testprinter::Config config;
        config.tcpPort = 0;
        device_ = std::make_unique<quillon::testprinter::TestPrinter>(config);
        ASSERT_TRUE(device_->start()) << device_->lastError();
        desc_ = "NET,127.0.0.1," + std::to_string(device_->tcpPort());
        ASSERT_TRUE(host_.started());
    }

    HostContext json_;
    std::unique_ptr<quillon::testprinter::TestPrinter> device_;
    std::string desc_;
    HostProcess host_;
};

TEST_F(PluginHost, DrivesEveryPrinterMethodAgainstThePrinter)
{
    // Over the pipe, init answers 605 with a null reply, as it does in process.
    Result init(json_, host_.send(R"({"funcname":"init"})"));
    EXPECT_EQ(605, init.result());
    EXPECT_TRUE(init.reply().is_null());

    Result version(json_, host_.send(request("GetVersion", "")));
    EXPECT_EQ(0, version.result());
    EXPECT_EQ("1.0.1.12", text(version.reply()["custom"], "version"));

    Result open(json_, host_.send(request("PrinterOpen", "", R"({"desc":")" + desc_ + R"(","model":"ANY"})")));
    ASSERT_EQ(0, open.result());
    ASSERT_EQ(0, integer(open.reply(), "code")) << json_.write(open.all);
    const std::string id = text(open.reply(), "printerid");

    Result write(json_, host_.send(request("WriteData", id, R"({"data":"41 42 43"})")));
    EXPECT_EQ(0, integer(write.reply(), "code"));
    // Waits up to 10 s for the three bytes of "41 42 43" to reach the printer.
    ASSERT_TRUE(device_->waitForPrintData(3, 10000));
    EXPECT_EQ("ABC", device_->printData());

    Result delay(json_, host_.send(request("SetDelayTime", id, R"({"time":30})")));
    EXPECT_EQ(0, integer(delay.reply(), "code"));

    // The query written by both exchanges and by the reads below; every one of them expects the
    // same 8 answer bytes back.
    const std::string query = R"("1B 1C 26 20 56 31 20 67 65 74 76 61 6C 20 22 70 72 69 6E 74 65 72 5F 76 65 72 73 69 6F 6E 22 0D 0A")";
    const std::string answer = "56 31 2E 32 2E 33 30 00";
    Result exchange(json_, host_.send(request("WriteAndReadDataEOF", id,
                                              "{\"data\":" + query +
                                                  R"(,"trytime":20,"clearbuffer":1,"waitbeforereading":0})")));
    EXPECT_EQ(0, integer(exchange.reply(), "code"));
    EXPECT_EQ(answer, text(exchange.reply(), "data"));

    Result exist(json_, host_.send(request("WriteAndReadDataExist", id,
                                           "{\"data\":" + query +
                                               R"(,"trytime":20,"clearbuffer":0,"waitbeforereading":20})")));
    EXPECT_EQ(answer, text(exist.reply(), "data"));

    for (const char* read : {"ReadDataEOF", "ReadDataExist", "ReadDataFull"}) {
        SCOPED_TRACE(read);
        // Each read is preceded by its own write of the query, so an answer is waiting when the
        // read asks for its 8 bytes.
        Result sent(json_, host_.send(request("WriteData", id, "{\"data\":" + query + "}")));
        ASSERT_EQ(0, integer(sent.reply(), "code"));
        Result got(json_, host_.send(request(read, id, R"({"num":8,"trytime":20})")));
        EXPECT_EQ(0, integer(got.reply(), "code"));
        EXPECT_EQ(answer, text(got.reply(), "data"));
    }

    Result useable(json_, host_.send(request("GetUseablePrinterList", "")));
    // The printer opened above is expected as the first entry, under its id and in state "ready".
    value& item = useable.reply()["custom"]["printerlist"][0];
    EXPECT_EQ(id, text(item, "guid"));
    EXPECT_EQ("ready", text(item, "state"));

    // Only the result and code are checked here; which USB printers the list holds is not.
    Result list(json_, host_.send(request("GetPrinterList", "", R"({"type":"usb","timeout":0})")));
    EXPECT_EQ(0, list.result());
    EXPECT_EQ(0, integer(list.reply(), "code"));

    std::string console;
    // The console answer is not a result line, so it arrives through the skipped text rather than
    // in command.
    Result command(json_, host_.send(R"({"funcname":"command","params":{"command":"show interfaces"}})", &console));
    EXPECT_EQ(0, command.result());
    EXPECT_NE(std::string::npos, console.find("GetPrinterList\n")) << console;
    EXPECT_NE(std::string::npos, console.find("WriteData\ncommand\ndeinit\ninit\n")) << console;

    Result close(json_, host_.send(request("PrinterClose", id)));
    EXPECT_EQ(0, integer(close.reply(), "code"));
    // After the close the id is unknown, so a write with it answers 716.
    Result closed(json_, host_.send(request("WriteData", id, R"({"data":"41"})")));
    EXPECT_EQ(716, integer(closed.reply(), "code"));

    Result deinit(json_, host_.send(R"({"funcname":"deinit"})"));
    EXPECT_EQ(605, deinit.result());
    // Once deinit has been answered and its input is closed, the host must exit with code 0.
    EXPECT_EQ(0u, host_.exitCode());
}

TEST_F(PluginHost, ReportsUnknownMethodsMissingMembersAndTextThatIsNoJson)
{
    Result unknown(json_, host_.send(R"({"taskid":"t","printerid":"","funcname":"Nothing"})"));
    EXPECT_EQ(604, unknown.result());
    EXPECT_TRUE(unknown.reply().is_null());

    // A request without printerid is refused with 607 before any handler work.
    Result missing(json_, host_.send(R"({"taskid":"t","funcname":"WriteData","params":{"data":"41"}})"));
    EXPECT_EQ(607, missing.result());
    EXPECT_EQ("not found primary parameters", text(missing.reply(), "msg"));

    // Text that is not JSON still gets one line back, holding "error" and no "result".
    Result broken(json_, host_.send(R"({"taskid":"t",)"));
    EXPECT_TRUE(broken.all.has("error"));
    EXPECT_FALSE(broken.all.has("result"));

    // The host goes on after each of them.
    Result version(json_, host_.send(request("GetVersion", "")));
    // The host still answers after all three refused requests.
    EXPECT_EQ(0, version.result());
    EXPECT_EQ(0u, host_.exitCode());
}
