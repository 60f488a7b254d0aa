// The same printer over the stand-ins for USB and serial printers: a named
// pipe opened like a device path, and a pseudo-terminal pair mapped as COM
// ports.
#include <gtest/gtest.h>

#include <windows.h>

#include "../deviceio_lines/port_lease.h"
#include "TestPrinter.h"

namespace tp = quillon::testprinter;

namespace {

// Getval of printer_version. The expected answer is 8 bytes, ending in a zero.
const std::string kGetvalVersion = std::string("\x1B\x1C\x26\x20V1 ", 7) + "getval \"printer_version\"\r\n";
const std::string kVersion("V1.2.30\0", 8);
constexpr int kWaitMs = 5000;

// A client end opened for overlapped I/O, as the library opens devices.
class OverlappedClient {
public:
    explicit OverlappedClient(const std::string& path) {
        // Share mode 0 and OPEN_EXISTING make the open fail when no instance is free or no port
        // exists, and ok() reports that. One manual-reset event serves each operation in turn.
        handle_ = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
        event_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    ~OverlappedClient() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        CloseHandle(event_);
    }
    bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE handle() const { return handle_; }

    bool write(const std::string& bytes) {
        OVERLAPPED o{};
        o.hEvent = event_;
        DWORD n = 0;
        // A write either completes at once or is waited on to the end. It returns true only when
        // every byte went out.
        if (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &n, &o)) {
            if (GetLastError() != ERROR_IO_PENDING) return false;
            if (!GetOverlappedResult(handle_, &o, &n, TRUE)) return false;
        }
        return n == bytes.size();
    }

    // Gathers up to count bytes in reads of at most 256. Each pending read waits the full
    // timeoutMs, not what is left, so the total can run past timeoutMs. The result may be shorter
    // than count.
    std::string read(size_t count, DWORD timeoutMs) {
        std::string all;
        const DWORD start = GetTickCount();
        while (all.size() < count && GetTickCount() - start < timeoutMs) {
            OVERLAPPED o{};
            o.hEvent = event_;
            char buffer[256];
            DWORD n = 0;
            const DWORD wanted = static_cast<DWORD>(std::min<size_t>(sizeof buffer, count - all.size()));
            if (!ReadFile(handle_, buffer, wanted, &n, &o)) {
                if (GetLastError() != ERROR_IO_PENDING) break;
                if (WaitForSingleObject(event_, timeoutMs) != WAIT_OBJECT_0) {
                    // After cancelling, the wait for the cancelled read must finish before
                    // returning. Otherwise the read could still write into the stack buffer and
                    // OVERLAPPED after they are gone.
                    CancelIo(handle_);
                    GetOverlappedResult(handle_, &o, &n, TRUE);
                    break;
                }
                if (!GetOverlappedResult(handle_, &o, &n, FALSE)) break;
            }
            all.append(buffer, n);
        }
        return all;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    HANDLE event_ = nullptr;
};

// The process id keeps concurrent test runs from sharing a pipe.
std::string uniquePipeName() { return "quillon-test-printer-" + std::to_string(GetCurrentProcessId()); }

TEST(TransportsTest, NamedPipeServesAsADevicePathAndTakesAReconnect) {
    tp::Config config;
    // A port of -1 turns TCP off, and tcpPort() must then report 0.
    config.tcpPort = -1;
    config.pipeName = uniquePipeName();
    tp::TestPrinter printer(config);
    ASSERT_TRUE(printer.start()) << printer.lastError();
    EXPECT_EQ(printer.pipePath(), "\\\\.\\pipe\\" + config.pipeName);
    EXPECT_EQ(printer.tcpPort(), 0);
    {
        OverlappedClient client(printer.pipePath());
        ASSERT_TRUE(client.ok()) << GetLastError();
        // The "label" bytes ahead of the command are print data, checked later in the first
        // connection's record.
        ASSERT_TRUE(client.write("label" + kGetvalVersion));
        EXPECT_EQ(client.read(8, kWaitMs), kVersion);
    }
    // The test waits until the printer has seen the first client leave, then opens a second
    // client. The record must list both connections.
    ASSERT_TRUE(printer.waitForConnections(1, kWaitMs));
    ASSERT_TRUE(printer.waitForAllClosed(kWaitMs));
    OverlappedClient again(printer.pipePath());
    ASSERT_TRUE(again.ok()) << GetLastError();
    ASSERT_TRUE(again.write(kGetvalVersion));
    EXPECT_EQ(again.read(8, kWaitMs), kVersion);
    const std::vector<tp::ConnectionRecord> connections = printer.connections();
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[0].transport, "pipe");
    EXPECT_EQ(connections[0].printData, "label");
}

TEST(TransportsTest, NamedPipeDropAfterNBytesEndsTheConnection) {
    tp::Config config;
    config.tcpPort = -1;
    config.pipeName = uniquePipeName() + "-drop";
    config.behaviour.dropAfterBytes = 3;
    tp::TestPrinter printer(config);
    ASSERT_TRUE(printer.start()) << printer.lastError();
    OverlappedClient client(printer.pipePath());
    ASSERT_TRUE(client.ok());
    // Only the first three bytes may count as received. The client's read then times out empty,
    // because the printer sends no answer.
    ASSERT_TRUE(client.write("abcdef"));
    ASSERT_TRUE(printer.waitForConnections(1, kWaitMs));
    ASSERT_TRUE(printer.waitForAllClosed(kWaitMs));
    EXPECT_EQ(printer.received(), "abc");
    EXPECT_EQ(client.read(1, 1000), "");
}

TEST(TransportsTest, SerialLineAnswersOnItsComPort) {
    PortLease pair = PortLease::serial_pair();
    ASSERT_TRUE(pair.ok()) << "no serial pair became free";
    tp::Config config;
    config.tcpPort = -1;
    config.comPort = pair.first();
    tp::TestPrinter printer(config);
    ASSERT_TRUE(printer.start()) << printer.lastError();
    OverlappedClient client("\\\\.\\" + pair.second());
    ASSERT_TRUE(client.ok()) << GetLastError();
    // The client reads give up after 200 ms in total, or after a 10 ms gap between bytes, so the
    // read loop keeps going until count or kWaitMs.
    COMMTIMEOUTS timeouts{10, 0, 200, 0, 0};
    SetCommTimeouts(client.handle(), &timeouts);
    // "xy" goes ahead of the command as print data. The printer must record it on a connection of
    // transport "com".
    ASSERT_TRUE(client.write("xy" + kGetvalVersion));
    EXPECT_EQ(client.read(8, kWaitMs), kVersion);
    ASSERT_TRUE(printer.waitForPrintData(2, kWaitMs));
    EXPECT_EQ(printer.connections().at(0).transport, "com");
    EXPECT_EQ(printer.printData(), "xy");
}

TEST(TransportsTest, StartFailsClearlyWhenATransportCannotOpen) {
    tp::Config config;
    // COM99 is used as a port that cannot open. start must fail, name it in lastError, and leave
    // tcpPort() at 0.
    config.comPort = "COM99";
    tp::TestPrinter printer(config);
    EXPECT_FALSE(printer.start());
    EXPECT_NE(printer.lastError().find("COM99"), std::string::npos);
    EXPECT_EQ(printer.tcpPort(), 0);
}

}  // namespace
