// The TCP port as a caller of Brevlin.dll sees it: a port made by the
// factory from a URI or from the legacy "NET,<ip>,<port>" text, driven
// through the exports against a printer stand-in on loopback.
#include "brevlin_dll.h"
#include "loopback_printer.h"

#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

enum class PortForm { Uri, Legacy };

std::string form_name(PortForm form)
{
    return form == PortForm::Uri ? "Uri" : "Legacy";
}

void PrintTo(PortForm form, std::ostream* os)
{
    *os << form_name(form);
}

// The text a caller names 127.0.0.1:<tcp_port> by.
std::string port_text(PortForm form, unsigned short tcp_port)
{
    const std::string number = std::to_string(tcp_port);
    return form == PortForm::Uri ? "zelt:/dev/bus/NET/DEVICE?ip=127.0.0.1+port=" + number
                                 : "NET,127.0.0.1," + number;
}

// A port handle of the DLL, destroyed with the test.
class NetPort {
public:
    NetPort() = default;
    ~NetPort()
    {
        if (port_ != nullptr) {
            EXPECT_EQ(0, ZELT(zelt_io_port_destroy)(port_));
        }
    }
    NetPort(const NetPort&) = delete;
    NetPort& operator=(const NetPort&) = delete;

    int create(PortForm form, unsigned short tcp_port)
    {
        return ZELT(zelt_io_port_creator)(&port_, port_text(form, tcp_port).c_str());
    }
    zelt_io_port* get() const { return port_; }

    std::string uri() const
    {
        char buffer[256] = {};
        int length = -1;
        if (ZELT(zelt_io_get_uri)(port_, buffer, sizeof buffer, &length) != 0)
            return "<get_uri failed>";
        return std::string(buffer, static_cast<size_t>(length));
    }

private:
    zelt_io_port* port_ = nullptr;
};

unsigned long now_ms()
{
    return GetTickCount();
}

// Bytes that differ from their neighbours, so that a lost, doubled or
// reordered stretch shows.
std::string pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// How long a session keeps its end open for the port to close it first.
constexpr int kSessionMs = 5000;

class DllNetPort : public ::testing::TestWithParam<PortForm> {
protected:
    // Creates the port for the printer in the test's form and opens it.
    void open(NetPort& port, const LoopbackPrinter& printer)
    {
        ASSERT_EQ(0, port.create(GetParam(), printer.port()));
        ASSERT_EQ(0, ZELT(zelt_io_open)(port.get()));
    }
};

std::string form_param_name(const ::testing::TestParamInfo<PortForm>& info)
{
    return form_name(info.param);
}

// Both forms name the same port: the canonical URI, and a connection the
// printer sees opened and closed.
TEST_P(DllNetPort, OpensAndClosesTheConnection)
{
    LoopbackPrinter printer;
    bool closed = false;
    printer.serve({[&](PrinterLink& link) { closed = link.wait_for_close(kSessionMs); }});
    NetPort port;
    open(port, printer);
    EXPECT_EQ("zelt:/dev/bus/NET/DEVICE?ip=127.0.0.1+port=" + std::to_string(printer.port()),
              port.uri());
    EXPECT_EQ(ZELT_IO_ERR_ALREADY_OPEN, ZELT(zelt_io_open)(port.get()));
    EXPECT_EQ(0, ZELT(zelt_io_close)(port.get()));
    EXPECT_EQ(1, printer.join());
    EXPECT_TRUE(closed);
}

// Far more than one send's worth and more than the socket buffers hold,
// written from an offset: the printer gets every byte from buffer + offset
// on, in order, and nothing else.
TEST_P(DllNetPort, LargeWriteArrivesWholeAndInOrder)
{
    const std::string data = pattern((1 << 20) + 12345);
    const int offset = 7;
    const int length = static_cast<int>(data.size()) - offset;
    LoopbackPrinter printer;
    std::string received;
    std::string after;
    printer.serve({[&](PrinterLink& link) {
        received = link.receive(static_cast<size_t>(length), 3000);
        after = link.receive(1, 300);
    }});
    NetPort port;
    open(port, printer);
    int done = -1;
    EXPECT_EQ(0, ZELT(zelt_io_write)(port.get(), data.data(), offset, length, &done));
    EXPECT_EQ(length, done);
    printer.join();
    ASSERT_EQ(static_cast<size_t>(length), received.size());
    EXPECT_TRUE(received == data.substr(offset)) << "bytes differ";
    EXPECT_EQ("", after);
}

TEST_P(DllNetPort, ReadexistTakesWhatHasArrivedWithinItsRoom)
{
    LoopbackPrinter printer;
    Signal reply;
    printer.serve({[&](PrinterLink& link) {
        if (reply.wait(kSessionMs))
            link.send("123456789");
        link.wait_for_close(kSessionMs);
    }});
    NetPort port;
    open(port, printer);
    char buffer[10] = {};
    int done = -1;
    const unsigned long start = now_ms();
    EXPECT_EQ(0, ZELT(zelt_io_readexist)(port.get(), buffer, 0, 10, &done));
    EXPECT_EQ(0, done);
    EXPECT_LT(now_ms() - start, 1000u); // nothing there: no waiting for it

    reply.raise();
    // The room is length - offset: 6 bytes at buffer + 4.
    done = 0;
    for (int tries = 0; tries < 300 && done == 0; ++tries) {
        ASSERT_EQ(0, ZELT(zelt_io_readexist)(port.get(), buffer, 4, 10, &done));
        if (done == 0)
            Sleep(10);
    }
    ASSERT_EQ(6, done);
    EXPECT_EQ("123456", std::string(buffer + 4, 6));
    EXPECT_EQ(0, ZELT(zelt_io_readexist)(port.get(), buffer, 0, 10, &done));
    ASSERT_EQ(3, done);
    EXPECT_EQ("789", std::string(buffer, 3));
}

// The printer ends the connection after a job. The port notices before the
// next write, connects again, and the new connection carries the data.
TEST_P(DllNetPort, WriteAfterThePrinterClosedGoesOverANewConnection)
{
    LoopbackPrinter printer;
    std::string first;
    std::string second;
    Signal closed;
    printer.serve({
        [&](PrinterLink& link) {
            first = link.receive(4, 3000);
            link.close();
            closed.raise();
        },
        [&](PrinterLink& link) {
            second = link.receive(4, 3000);
            link.wait_for_close(kSessionMs);
        },
    });
    NetPort port;
    open(port, printer);
    int done = -1;
    ASSERT_EQ(0, ZELT(zelt_io_write)(port.get(), "job1", 0, 4, &done));
    ASSERT_TRUE(closed.wait(kSessionMs));
    Sleep(200); // let the close reach the port's socket

    done = -1;
    EXPECT_EQ(0, ZELT(zelt_io_write)(port.get(), "job2", 0, 4, &done));
    EXPECT_EQ(4, done);
    EXPECT_EQ(0, ZELT(zelt_io_close)(port.get()));
    EXPECT_EQ(2, printer.join());
    EXPECT_EQ("job1", first);
    EXPECT_EQ("job2", second);
}

// A printer that stops reading: once the buffers on both sides are full the
// write ends at its deadline, and done counts exactly the bytes that went
// out (the printer gets those once it reads again).
TEST_P(DllNetPort, WriteThatCannotFinishTimesOut)
{
    LoopbackPrinter printer(/*receive_buffer=*/4096);
    Signal drain;
    size_t received = 0;
    printer.serve({[&](PrinterLink& link) {
        drain.wait(8000);
        received = link.receive(64 << 20, 1000).size();
    }});
    NetPort port;
    open(port, printer);
    ASSERT_EQ(0, ZELT(zelt_io_set_timeout)(port.get(), 10, 0, 2000, 0, 500, 2000));
    const std::string data(8 << 20, 'D');
    int done = -1;
    const unsigned long start = now_ms();
    EXPECT_EQ(ZELT_IO_ERR_WRITE_TIMEOUT,
              ZELT(zelt_io_write)(port.get(), data.data(), 0, static_cast<int>(data.size()), &done));
    const unsigned long elapsed = now_ms() - start;
    drain.raise();
    EXPECT_GE(elapsed, 400u);
    EXPECT_LT(elapsed, 5000u);
    EXPECT_GT(done, 0);
    EXPECT_LT(done, static_cast<int>(data.size()));
    printer.join();
    EXPECT_EQ(static_cast<size_t>(done), received);
}

// Nobody listens on the port: the connect is refused at once with the
// system's own error, not reported as a connect time-out (-311).
TEST_P(DllNetPort, RefusedConnectGivesTheSystemError)
{
    DeafPort deaf;
    NetPort port;
    ASSERT_EQ(0, port.create(GetParam(), deaf.port()));
    ASSERT_EQ(0, ZELT(zelt_io_set_timeout)(port.get(), 10, 0, 2000, 0, 2000, 3000));
    const unsigned long start = now_ms();
    EXPECT_EQ(WSAECONNREFUSED, ZELT(zelt_io_open)(port.get()));
    EXPECT_LT(now_ms() - start, 3000u); // both attempts refused, no waiting
    int done = -1;
    EXPECT_EQ(ZELT_IO_ERR_NOT_OPEN, ZELT(zelt_io_write)(port.get(), "x", 0, 1, &done));
    EXPECT_EQ(0, done);
}

INSTANTIATE_TEST_SUITE_P(Forms, DllNetPort, ::testing::Values(PortForm::Uri, PortForm::Legacy),
                         form_param_name);

// ---- reads and their time-outs ------------------------------------------

struct ReadCase {
    const char* name;
    std::vector<std::string> pieces; // sent by the printer, each after gap_ms
    int gap_ms;
    int read_interval;
    int read_multiplier;
    int read_constant;
    int length;
    int result;
    int done;
    unsigned long at_least_ms; // below the wait that must have passed
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

const ReadCase kReadCases[] = {
    // Pieces well within the interval are joined into the whole reply.
    {"PiecesWithinTheInterval", {"AB", "CDE", "FGH"}, 200, 1500, 0, 2000, 8, 0, 8, 300},
    // The printer falls silent mid-reply: the interval ends the read with
    // the bytes that came.
    {"SilenceAfterPartOfTheReply", {"AB", "CDE"}, 200, 400, 0, 2000, 8, ZELT_IO_ERR_READ_TIMEOUT, 5, 650},
    // A printer that never answers: the read time-out, constant or per byte.
    {"SilentPrinter", {}, 0, 10, 0, 400, 4, ZELT_IO_ERR_READ_TIMEOUT, 0, 350},
    {"SilentPrinterPerByte", {}, 0, 10, 100, 0, 4, ZELT_IO_ERR_READ_TIMEOUT, 0, 350},
};

class DllNetPortRead : public ::testing::TestWithParam<std::tuple<PortForm, ReadCase>> {};

TEST_P(DllNetPortRead, ReadsTheReplyOrTimesOut)
{
    const PortForm form = std::get<0>(GetParam());
    const ReadCase& c = std::get<1>(GetParam());
    LoopbackPrinter printer;
    Signal reading;
    printer.serve({[&](PrinterLink& link) {
        reading.wait(kSessionMs);
        for (const std::string& piece : c.pieces) {
            Sleep(static_cast<DWORD>(c.gap_ms));
            link.send(piece);
        }
        link.wait_for_close(kSessionMs);
    }});
    NetPort port;
    ASSERT_EQ(0, port.create(form, printer.port()));
    ASSERT_EQ(0, ZELT(zelt_io_open)(port.get()));
    ASSERT_EQ(0, ZELT(zelt_io_set_timeout)(port.get(), c.read_interval, c.read_multiplier,
                                           c.read_constant, 0, 2000, 2000));
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    const int offset = 2;
    int done = -1;
    reading.raise();
    const unsigned long start = now_ms();
    EXPECT_EQ(c.result, ZELT(zelt_io_read)(port.get(), buffer, offset, c.length, &done));
    const unsigned long elapsed = now_ms() - start;
    EXPECT_GE(elapsed, c.at_least_ms);
    EXPECT_LT(elapsed, 5000u);
    std::string expected;
    for (const std::string& piece : c.pieces)
        expected += piece;
    ASSERT_EQ(static_cast<int>(expected.size()), done);
    EXPECT_EQ(expected, std::string(buffer + offset, static_cast<size_t>(done)));
    EXPECT_EQ('#', buffer[offset - 1]);
    EXPECT_EQ('#', buffer[offset + c.length]);
}

std::string read_param_name(const ::testing::TestParamInfo<std::tuple<PortForm, ReadCase>>& info)
{
    return form_name(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DllNetPortRead,
    ::testing::Combine(::testing::Values(PortForm::Uri, PortForm::Legacy), ::testing::ValuesIn(kReadCases)),
    read_param_name);

// ---- zelt_io_kill from another thread -------------------------------------

struct KillCase {
    const char* name;
    bool write;         // a write the printer never takes, else a read it never answers
    int read_constant;  // 0: the read waits without a limit
    int write_constant; // 0: the write waits without a limit
};

void PrintTo(const KillCase& c, std::ostream* os)
{
    *os << c.name;
}

const KillCase kKillCases[] = {
    {"ReadWithItsTimeOut", false, 4500, 2000},
    {"ReadWithoutTimeOut", false, 0, 2000},
    {"WriteWithItsDeadline", true, 2000, 4500},
};

class DllNetPortKill : public ::testing::TestWithParam<KillCase> {};

// The transfer is blocked waiting for the printer. A kill from another
// thread ends it soon, well before its own time-out, with result 0 and the
// bytes moved so far; the port stays killed. Should the kill not work, the
// time-outs above (and, for the read without one, the printer closing after
// 4 s) still end the test.
TEST_P(DllNetPortKill, KillEndsABlockedTransfer)
{
    const KillCase& c = GetParam();
    LoopbackPrinter printer(/*receive_buffer=*/4096);
    Signal finished;
    size_t received = 0;
    printer.serve({[&](PrinterLink& link) {
        if (!finished.wait(4000))
            return; // ends the connection under a transfer the kill missed
        received = link.receive(64 << 20, 500).size();
        link.wait_for_close(kSessionMs);
    }});
    NetPort port;
    ASSERT_EQ(0, port.create(PortForm::Uri, printer.port()));
    ASSERT_EQ(0, ZELT(zelt_io_open)(port.get()));
    ASSERT_EQ(0, ZELT(zelt_io_set_timeout)(port.get(), 10, 0, c.read_constant, 0, c.write_constant, 2000));

    const std::string data(8 << 20, 'K');
    std::vector<char> buffer(16);
    const auto kill = zelt_export<decltype(&::zelt_io_kill)>("zelt_io_kill");
    ASSERT_NE(nullptr, kill);
    std::thread killer([&] {
        Sleep(300);
        kill(port.get());
    });
    int done = -1;
    const unsigned long start = now_ms();
    const int result = c.write
        ? ZELT(zelt_io_write)(port.get(), data.data(), 0, static_cast<int>(data.size()), &done)
        : ZELT(zelt_io_read)(port.get(), buffer.data(), 0, 8, &done);
    const unsigned long elapsed = now_ms() - start;
    killer.join();
    finished.raise();

    EXPECT_EQ(0, result);
    EXPECT_GE(elapsed, 250u);
    EXPECT_LT(elapsed, 2500u);
    if (c.write) {
        EXPECT_GT(done, 0);
        EXPECT_LT(done, static_cast<int>(data.size()));
    } else {
        EXPECT_EQ(0, done);
    }

    // Killed for good: the next transfers end at once and move nothing.
    int later = -1;
    const unsigned long again = now_ms();
    EXPECT_EQ(0, ZELT(zelt_io_write)(port.get(), "more", 0, 4, &later));
    EXPECT_EQ(0, later);
    EXPECT_EQ(0, ZELT(zelt_io_read)(port.get(), buffer.data(), 0, 8, &later));
    EXPECT_EQ(0, later);
    EXPECT_LT(now_ms() - again, 1000u);
    EXPECT_EQ(0, ZELT(zelt_io_close)(port.get()));
    printer.join();
    EXPECT_EQ(static_cast<size_t>(c.write ? done : 0), received);
}

std::string kill_param_name(const ::testing::TestParamInfo<KillCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Transfers, DllNetPortKill, ::testing::ValuesIn(kKillCases), kill_param_name);

} // namespace
