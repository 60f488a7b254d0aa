// The scans against test printers on 127.0.0.x. They broadcast to
// 255.255.255.255, so this program refuses to run anywhere but inside the
// private network namespace that run-in-netns.sh makes (loopback only).
#include <winsock2.h>
#include <iphlpapi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestPrinter.h"
#include "plugins/quillon/printer/CZELTPrinter.h"
#include "plugins/quillon/printer/PrinterCommand.h"
#include "plugins/quillon/printer/PrinterOperations.h"
#include "plugins/quillon/printer/PrinterRegistry.h"
#include "plugins/quillon/printer/discovery/NetWatcher.h"

namespace tp = quillon::testprinter;

namespace {

// Every interface Windows sees is a loopback one (Wine shows the namespace's).
std::string nonLoopbackAdapters()
{
    // The buffer is a fixed 16 KB: if the adapter list needs more, the call fails and the returned
    // text, being non-empty, fails the check in SetUp instead of passing it.
    ULONG size = 16384;
    std::vector<char> buffer(size);
    auto* first = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    if (GetAdaptersAddresses(AF_INET, 0, nullptr, first, &size) != NO_ERROR) {
        return "(adapters cannot be listed)";
    }
    std::string others;
    for (const IP_ADAPTER_ADDRESSES* a = first; a != nullptr; a = a->Next) {
        // Only adapters that are up and not loopback count, so an empty result means broadcasts
        // can reach nothing but loopback.
        if (a->IfType != IF_TYPE_SOFTWARE_LOOPBACK && a->OperStatus == IfOperStatusUp) {
            others += std::string(a->AdapterName) + " ";
        }
    }
    return others;
}

// Counts the printer's recorded commands with this verb; 0 when none was received.
int countCommands(const tp::TestPrinter& printer, const std::string& verb)
{
    int n = 0;
    for (const tp::CommandRecord& c : printer.commands()) {
        n += c.verb == verb ? 1 : 0;
    }
    return n;
}

// Returns the first entry with that address, or nullptr; the pointer is valid only while the list
// it points into lives.
const NetPrinterInfo* findIp(const std::deque<NetPrinterInfo>& list, const std::string& ip)
{
    for (const NetPrinterInfo& entry : list) {
        if (entry.ip == ip) {
            return &entry;
        }
    }
    return nullptr;
}

// Joins all eleven fields with bars so one string comparison checks a whole entry; empty fields
// show as adjacent bars, as in the trailing "|||" of an entry without settings.
std::string line(const NetPrinterInfo& i)
{
    return i.ip + "|" + i.status + "|" + i.extra + "|" + i.sn + "|" + i.mac + "|" + i.name + "|" + i.fw + "|" +
           i.dpi + "|" + i.mask + "|" + i.gateway + "|" + i.dhcp;
}

long long millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

// Each test gets a fresh watcher and owns the test printers it starts; printers_ is declared after
// watcher, so the printers are destroyed before the watcher.
class NetScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Anything but exactly "1" skips the test, so the interface check below runs only inside
        // the namespace.
        const char* inside = std::getenv("QUILLON_PRIVATE_NETWORK");
        if (inside == nullptr || std::string(inside) != "1") {
            GTEST_SKIP() << "broadcasts only inside the private network namespace of run-in-netns.sh";
        }
        const std::string others = nonLoopbackAdapters();
        ASSERT_EQ("", others) << "interfaces other than loopback are up: refusing to broadcast";
    }

    // A printer on 127.0.0.<host> serving its settings on port 9100.
    tp::TestPrinter& printer(int host, bool pos, bool label, const std::string& status = "ready")
    {
        tp::Config config;
        config.address = "127.0.0." + std::to_string(host);
        config.tcpPort = 9100;
        config.udpPos = pos;
        config.udpLabel = label;
        config.discovery.status = status;
        config.discovery.sn = "SN" + std::to_string(host);
        config.discovery.name = "Printer" + std::to_string(host);
        config.mask = "255.255.255." + std::to_string(host);
        config.gateway = "127.0.0.254";
        config.dhcp = host % 2 == 1;
        // Owning each printer through unique_ptr keeps the returned reference valid when later
        // calls grow the vector.
        printers_.push_back(std::make_unique<tp::TestPrinter>(config));
        tp::TestPrinter& p = *printers_.back();
        // A failed start is recorded but does not stop the test, so the reference is still
        // returned.
        EXPECT_TRUE(p.start()) << p.lastError();
        return p;
    }

    NetWatcher watcher;
    std::vector<std::unique_ptr<tp::TestPrinter>> printers_;
};

}  // namespace

TEST_F(NetScanTest, ReceiptScanFindsEveryPrinterAndReadsItsSettings)
{
    tp::TestPrinter& a = printer(2, true, false);
    tp::TestPrinter& b = printer(3, true, false);
    tp::TestPrinter& c = printer(4, true, false);

    watcher.scanPos(1500);
    const std::deque<NetPrinterInfo> list = watcher.getPrinterList();

    ASSERT_EQ(3u, list.size());
    const NetPrinterInfo* two = findIp(list, "127.0.0.2");
    const NetPrinterInfo* three = findIp(list, "127.0.0.3");
    ASSERT_TRUE(two != nullptr && three != nullptr && findIp(list, "127.0.0.4") != nullptr);
    // MAC, firmware and dpi are not set by printer(), so they come from the test printer itself;
    // mask, gateway and DHCP appear only when the settings connection was made.
    EXPECT_EQ("127.0.0.2|ready||SN2|00:1A:2B:3C:4D:5E|Printer2|V1.2.30|203|255.255.255.2|127.0.0.254|OFF",
              line(*two));
    EXPECT_EQ("ON", three->dhcp);
    // Each printer got exactly one discovery datagram, one settings command and the same raw
    // request bytes, and closes all its connections within five seconds.
    for (tp::TestPrinter* p : {&a, &b, &c}) {
        ASSERT_EQ(1u, p->datagrams().size());
        EXPECT_EQ("getval \"printer_message\"", p->datagrams()[0].bytes);  // 24 bytes, no line end
        EXPECT_EQ(1, countCommands(*p, "settings"));
        EXPECT_EQ(std::string("\x12\x43\x45\x52"), p->received());
        EXPECT_TRUE(p->waitForAllClosed(5000));
    }
}

TEST_F(NetScanTest, LabelScanFindsEveryPrinter)
{
    tp::TestPrinter& a = printer(2, false, true);
    tp::TestPrinter& b = printer(3, false, true);

    watcher.scanLabel(1500);
    const std::deque<NetPrinterInfo> list = watcher.getPrinterList();

    ASSERT_EQ(2u, list.size());
    ASSERT_TRUE(findIp(list, "127.0.0.2") != nullptr);
    ASSERT_TRUE(findIp(list, "127.0.0.3") != nullptr);
    EXPECT_EQ("255.255.255.3", findIp(list, "127.0.0.3")->mask);
    // The label query differs from the receipt one: it names the host's own address in quotes and
    // ends in CR LF.
    const std::string query =
        buildGetValCommand("printer_message") + "\"" + watcher.getHostIP() + "\"\r\n";
    for (tp::TestPrinter* p : {&a, &b}) {
        ASSERT_EQ(1u, p->datagrams().size());
        EXPECT_EQ(query, p->datagrams()[0].bytes);
        EXPECT_EQ(1, countCommands(*p, "settings"));
    }
}

TEST_F(NetScanTest, LabelScanNeverListsItsOwnBroadcast)
{
    // With nobody else on port 6000 the scan's socket holds it and hears its
    // own query: first make sure that happens here at all.
    const SOCKET s = watcher.createUDP(6000);
    ASSERT_NE(INVALID_SOCKET, s);
    watcher.sendUDP(s, 6000, "printer_message probe");
    const std::vector<std::string> heard = watcher.recvUDP(s, 6000, 1000);
    watcher.closeUDP(s);
    // Proves the socket hears its own broadcast here, so the empty list below shows the scan
    // filtering it out rather than never receiving it.
    ASSERT_EQ(std::vector<std::string>{"printer_message probe"}, heard);

    watcher.scanLabel(800);
    EXPECT_TRUE(watcher.getPrinterList().empty());
}

TEST_F(NetScanTest, PrinterThatIsNotReadyGetsNoSettingsConnection)
{
    tp::TestPrinter& busy = printer(2, true, false, "busy");

    watcher.scanPos(1000);
    const std::deque<NetPrinterInfo> list = watcher.getPrinterList();

    ASSERT_EQ(1u, list.size());
    // A busy printer is listed from its datagram alone: with no connection, mask, gateway and DHCP
    // stay empty.
    EXPECT_EQ("127.0.0.2|busy||SN2|00:1A:2B:3C:4D:5E|Printer2|V1.2.30|203|||", line(list[0]));
    EXPECT_TRUE(busy.connections().empty());
}

TEST_F(NetScanTest, PrinterWorkingHereGetsNoSettingsConnectionWhileAnIdleOneDoes)
{
    tp::TestPrinter& p = printer(2, true, false);
    std::unique_ptr<CZELTPrinter> mine(createPrinter(false));
    ASSERT_EQ(0, mine->open("ANY", "NET,127.0.0.2,9100"));
    ASSERT_TRUE(p.waitForConnections(1, 5000));

    // While this process holds the lock, the scan skips the settings connection for that address,
    // leaving the mask empty and the connection count at the one the open made.
    ASSERT_TRUE(mine->tryLock());  // an operation is running on it: "working"
    watcher.scanPos(1000);
    mine->unlock();
    ASSERT_EQ(1u, watcher.getPrinterList().size());
    EXPECT_EQ("", watcher.getPrinterList()[0].mask);
    EXPECT_EQ(1u, p.connections().size());
    EXPECT_EQ(0, countCommands(p, "settings"));

    // Once unlocked, the next scan opens a second connection and sends one settings command, which
    // fills the mask.
    watcher.scanPos(1000);  // open but idle
    ASSERT_EQ(1u, watcher.getPrinterList().size());
    EXPECT_EQ("255.255.255.2", watcher.getPrinterList()[0].mask);
    EXPECT_EQ(2u, p.connections().size());
    EXPECT_EQ(1, countCommands(p, "settings"));
    EXPECT_EQ(0, mine->close());
}

TEST_F(NetScanTest, ProbingPrinterCannotBeClosedFromUnderTheScan)
{
    // The settings probe is listed like any open printer. A caller who closes
    // it by that id must hear that it is in use, not delete it under the scan.
    tp::TestPrinter& p = printer(2, true, false);
    // The scan runs on its own thread so that this one can look for the probe in the registry
    // meanwhile.
    std::thread scan([&] { watcher.scanPos(2000); });
    // Answered at once on UDP; the settings reply, after the scan's time-out,
    // comes late: the probe polls for it meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    tp::Behaviour slow;
    slow.reply.delayMs = 2000;
    // Delaying replies after the UDP answer has gone keeps the settings probe waiting, so it stays
    // listed long enough to be found.
    p.setBehaviour(slow);
    std::string probeId;
    const auto start = std::chrono::steady_clock::now();
    while (probeId.empty() && millisecondsSince(start) < 10000) {
        for (const PrinterInfo& info : printerRegistry().list()) {
            if (info.model == "KX512") {
                probeId = info.id;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // -1 stands for a probe that was never found; the assertion after the join reports that case.
    const int closed = probeId.empty() ? -1 : QZPrinterClose("t", probeId);
    scan.join();
    ASSERT_FALSE(probeId.empty()) << "the probe was never listed";
    EXPECT_EQ(701, closed);
    // Once the scan ends, its probe is gone from the registry.
    EXPECT_TRUE(printerRegistry().list().empty());
}

TEST_F(NetScanTest, ShortSettingsRepliesFillWhatTheyHold)
{
    std::string full(24, '\0');
    // The cases show how far a truncated reply fills the entry: 12 bytes yield the mask only, 23
    // bytes yield mask, gateway and DHCP, 4 bytes yield nothing.
    full[8] = '\xFF', full[9] = '\xFE', full[10] = '\x80', full[11] = '\x00';
    full[12] = '\x0A', full[13] = '\x00', full[14] = '\x00', full[15] = '\x01';
    struct Case {
        std::size_t length;
        std::string mask, gateway, dhcp;
    };
    const Case cases[] = {
        {12, "255.254.128.0", "", ""},
        {23, "255.254.128.0", "10.0.0.1", "OFF"},
        {4, "", "", ""},
    };
    tp::TestPrinter& p = printer(2, true, false);
    for (const Case& c : cases) {
        p.setSettingsReply(full.substr(0, c.length));
        watcher.scanPos(1000);
        const std::deque<NetPrinterInfo> list = watcher.getPrinterList();
        ASSERT_EQ(1u, list.size()) << c.length;
        EXPECT_EQ(c.mask, list[0].mask) << c.length;
        EXPECT_EQ(c.gateway, list[0].gateway) << c.length;
        EXPECT_EQ(c.dhcp, list[0].dhcp) << c.length;
    }
    // One settings command per scan, one scan per case.
    EXPECT_EQ(3, countCommands(p, "settings"));
}

TEST_F(NetScanTest, TimeOutBoundsTheScan)
{
    tp::TestPrinter& late = printer(2, true, false);
    tp::Behaviour behaviour;
    behaviour.reply.delayMs = 6000;
    late.setBehaviour(behaviour);

    auto start = std::chrono::steady_clock::now();
    // The late printer answers only after 6 s, so a scan bounded to 500 ms must return empty,
    // having waited at least 450 ms but well under the delay.
    watcher.scanPos(500);
    const long long took = millisecondsSince(start);
    EXPECT_TRUE(watcher.getPrinterList().empty());
    EXPECT_GE(took, 450);   // it waits for the time-out ...
    EXPECT_LT(took, 4500);  // ... and not for the late answer

    tp::TestPrinter& prompt = printer(3, true, false);
    start = std::chrono::steady_clock::now();
    // A zero time-out still sends the query but collects no answer.
    watcher.scanPos(0);
    EXPECT_LT(millisecondsSince(start), 4500);
    EXPECT_TRUE(watcher.getPrinterList().empty());
    EXPECT_TRUE(prompt.waitForDatagrams(1, 5000));  // the query still went out
}

TEST_F(NetScanTest, MalformedRepliesDoNoHarm)
{
    // One responder sends the hostile datagrams; the last one names a real
    // printer on 127.0.0.3, which alone may get a settings connection.
    tp::TestPrinter& hostile = printer(2, true, false);
    // The real printer sends no discovery reply of its own; it is reached only through the last
    // hostile datagram naming its address.
    tp::TestPrinter& real = printer(3, false, false);
    std::string binary;
    for (int i = 0; i < 256; ++i) {
        binary += static_cast<char>(i);
    }
    const std::vector<std::string> datagrams = {
        std::string(3000, 'L') + "\r\nready\r\n",          // longer than the receive buffer
        "",                                                 // empty
        binary,
        "127.0.0.2 no line end",
        "127.0.0.2,80\r\nready\r\n",                        // would change the port
        "127.0.0.02\r\nready\r\n",
        "localhost\r\nready\r\n",
        "0.0.0.0\r\nready\r\n",
        std::string(2048, 'x'),                             // exactly the buffer
        "127.0.0.3\r\nready\r\n\r\nS3\r\n",
    };
    hostile.setRawDiscoveryReplies(datagrams);

    watcher.scanPos(1500);
    const std::deque<NetPrinterInfo> list = watcher.getPrinterList();

    // Every datagram that fits and is not empty is one entry, in order.
    ASSERT_EQ(8u, list.size());
    // Of ten datagrams, the over-long first and the empty second are dropped, so the binary one is
    // entry 0 and the 2048-byte one entry 6.
    EXPECT_EQ(binary, list[0].ip);  // holds CR and LF, but never CR LF
    EXPECT_EQ("127.0.0.2 no line end", list[1].ip);
    EXPECT_EQ("127.0.0.2,80", list[2].ip);
    EXPECT_EQ(std::string(2048, 'x'), list[6].ip);
    // This entry got the settings connection, filling mask, gateway and DHCP from host 3; MAC,
    // name, firmware and dpi stay empty since the datagram carries only address, status, an empty
    // field and serial.
    EXPECT_EQ("127.0.0.3|ready||S3|||||255.255.255.3|127.0.0.254|ON", line(list[7]));
    // No connection reaches the responder itself, though several datagrams named 127.0.0.2.
    EXPECT_TRUE(hostile.connections().empty());
    EXPECT_EQ(1u, real.connections().size());
}

TEST_F(NetScanTest, ManyDatagramsFromOnePrinterDoNoHarm)
{
    tp::TestPrinter& chatty = printer(2, true, false);
    chatty.setRawDiscoveryReplies(std::vector<std::string>(300, "127.0.0.2\r\nbusy\r\n"));

    watcher.scanPos(1500);
    const std::deque<NetPrinterInfo> list = watcher.getPrinterList();

    // The socket's buffer may drop some; whatever arrived is listed as it was.
    EXPECT_GE(list.size(), 1u);
    EXPECT_LE(list.size(), 300u);
    for (const NetPrinterInfo& entry : list) {
        // Every entry is the datagram alone: busy means no settings connection, so all later
        // fields stay empty.
        EXPECT_EQ("127.0.0.2|busy|||||||||", line(entry));
    }
    EXPECT_TRUE(chatty.connections().empty());
}
