/*
 * Assembles the test printer from a core object that owns the configuration, the shared state, the
 * stopping flag and each configured transport; the TestPrinter methods forward settings and
 * queries to the state. start starts Winsock, opens every configured transport, and starts their
 * threads only when all of them opened. stop raises the stopping flag and destroys the transports.
 * Records, files and transfer results are read back as copies taken under the state's lock, and
 * the waitFor methods block on a count or size.
 */
#include "TestPrinter.h"

#include <winsock2.h>

#include <atomic>
#include <mutex>
#include <numeric>

#include "ByteEscapes.h"
#include "DiscoveryResponder.h"
#include "PipeServer.h"
#include "PrinterState.h"
#include "SerialLine.h"
#include "TcpServer.h"

namespace quillon::testprinter {

// Building the string with a length keeps the trailing zero byte in printer_version.
std::map<std::string, std::string> Config::defaultValues() {
    return {
        {"printer_version", std::string("V1.2.30\0", 8)},
        {"use_capacity", "1024"},
        {"remain_capacity", "7168"},
        {"printer_message", "ready"},
    };
}

class PrinterCore {
public:
    explicit PrinterCore(const Config& settings) : config(settings), state(settings) {}

    Config config;
    PrinterState state;
    std::atomic<bool> stopping{false};
    bool started = false;
    bool winsock = false;
    std::string error;
    std::unique_ptr<TcpServer> tcp;
    std::unique_ptr<PipeServer> pipe;
    std::unique_ptr<SerialLine> serial;
    std::unique_ptr<DiscoveryResponder> pos;
    std::unique_ptr<DiscoveryResponder> label;
};

TestPrinter::TestPrinter(Config config) : core_(std::make_unique<PrinterCore>(config)) {}

TestPrinter::~TestPrinter() { stop(); }

bool TestPrinter::start() {
    PrinterCore& c = *core_;
    // A second start while running does nothing and reports success.
    if (c.started) return true;
    WSADATA data;
    // The winsock flag pairs each successful WSAStartup with the WSACleanup in stop.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        c.error = "WSAStartup failed";
        return false;
    }
    c.winsock = true;
    // Clears the flag that an earlier stop left set, so the threads of a restarted printer run.
    c.stopping = false;
    const Config& cfg = c.config;
    bool ok = true;
    // Each transport opens only if every one before it opened; the first failure leaves its reason
    // in error and skips the rest.
    if (ok && cfg.tcpPort >= 0) {
        c.tcp = std::make_unique<TcpServer>(c.state, c.stopping);
        ok = c.tcp->open(cfg.address, cfg.tcpPort, cfg.tcpReceiveBuffer, &c.error);
    }
    if (ok && !cfg.pipeName.empty()) {
        c.pipe = std::make_unique<PipeServer>(c.state, c.stopping);
        ok = c.pipe->open(cfg.pipeName, &c.error);
    }
    if (ok && !cfg.comPort.empty()) {
        c.serial = std::make_unique<SerialLine>(c.state, c.stopping);
        ok = c.serial->open(cfg.comPort, &c.error);
    }
    if (ok && cfg.udpPos) {
        c.pos = std::make_unique<DiscoveryResponder>(DiscoveryResponder::kPos, c.state, c.stopping);
        ok = c.pos->open(cfg.address, cfg.posPort, &c.error);
    }
    if (ok && cfg.udpLabel) {
        c.label = std::make_unique<DiscoveryResponder>(DiscoveryResponder::kLabel, c.state, c.stopping);
        ok = c.label->open(cfg.address, cfg.labelPort, &c.error);
    }
    // started is set before the failure check so that stop tears down the transports that did open
    // and undoes WSAStartup.
    c.started = true;
    if (!ok) {
        stop();
        return false;
    }
    // Threads start only after every open succeeded, so a failed start leaves no serving thread.
    if (c.tcp) c.tcp->start();
    if (c.pipe) c.pipe->start();
    if (c.serial) c.serial->start();
    if (c.pos) c.pos->start();
    if (c.label) c.label->start();
    return true;
}

void TestPrinter::stop() {
    PrinterCore& c = *core_;
    if (!c.started) return;
    c.stopping = true;
    // Each transport waits for its threads, which watch the stopping flag.
    c.tcp.reset();
    c.pipe.reset();
    c.serial.reset();
    c.pos.reset();
    c.label.reset();
    // Winsock is cleaned up only after every transport, and so every socket, is gone.
    if (c.winsock) WSACleanup();
    c.winsock = false;
    c.started = false;
}

// Holds the reason of the last failed start; a later successful start does not clear it.
std::string TestPrinter::lastError() const { return core_->error; }

// Zero when TCP is not configured; after an open with port 0, the port the system picked.
int TestPrinter::tcpPort() const { return core_->tcp ? core_->tcp->port() : 0; }
int TestPrinter::posPort() const { return core_->pos ? core_->pos->port() : 0; }
int TestPrinter::labelPort() const { return core_->label ? core_->label->port() : 0; }
std::string TestPrinter::pipePath() const { return core_->pipe ? core_->pipe->path() : std::string(); }

void TestPrinter::setValue(const std::string& key, const std::string& value) { core_->state.setValue(key, value); }
void TestPrinter::removeValue(const std::string& key) { core_->state.removeValue(key); }
std::string TestPrinter::value(const std::string& key) const {
    std::string result;
    core_->state.lookup(key, &result);
    return result;
}
void TestPrinter::setBehaviour(const Behaviour& behaviour) { core_->state.setBehaviour(behaviour); }
Behaviour TestPrinter::behaviour() const { return core_->state.behaviour(); }
void TestPrinter::setSettingsReply(const std::string& bytes) { core_->state.setSettingsReply(bytes); }
void TestPrinter::setDiscoveryAnswer(const DiscoveryAnswer& answer) { core_->state.setDiscoveryAnswer(answer); }
void TestPrinter::setRawDiscoveryReplies(const std::vector<std::string>& datagrams) {
    core_->state.setRawDiscoveryReplies(datagrams);
}
void TestPrinter::dropConnections() { core_->state.dropConnections(); }

void TestPrinter::setTransferFaults(const TransferFaults& faults) {
    // Keeps the other behaviour fields and replaces only the transfer faults.
    Behaviour behaviour = core_->state.behaviour();
    behaviour.transfer = faults;
    core_->state.setBehaviour(behaviour);
}

void TestPrinter::setPacketLength(uint32_t bytes) {
    std::string value;
    // Stores the length as four bytes, lowest first: 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i) value.push_back(static_cast<char>((bytes >> (8 * i)) & 0xFF));
    core_->state.setValue("pack_length", value);
}

void TestPrinter::setCapacity(long long used, long long remaining) {
    // The capacities are stored as decimal text, like the default values.
    core_->state.setValue("use_capacity", std::to_string(used));
    core_->state.setValue("remain_capacity", std::to_string(remaining));
}

void TestPrinter::addStoredFile(const std::string& category, const std::string& name, const std::string& bytes) {
    // Creates the category if it is new and replaces any file of the same name.
    core_->state.transfer([&](TransferState& t) { t.store[category][name] = bytes; });
}

FileStore TestPrinter::storedFiles() const {
    // Each query below copies its data out through transfer, which takes the state's lock and
    // notifies the state's condition variable on the way out.
    return core_->state.transfer([](TransferState& t) { return t.store; });
}

std::string TestPrinter::storedFile(const std::string& category, const std::string& name) const {
    return core_->state.transfer([&](TransferState& t) {
        const auto c = t.store.find(category);
        // A missing category or file gives an empty string, the same as an empty stored file.
        if (c == t.store.end()) return std::string();
        const auto f = c->second.find(name);
        return f == c->second.end() ? std::string() : f->second;
    });
}

bool TestPrinter::hasStoredFile(const std::string& category, const std::string& name) const {
    return core_->state.transfer([&](TransferState& t) {
        const auto c = t.store.find(category);
        return c != t.store.end() && c->second.count(name) > 0;
    });
}

std::string TestPrinter::font() const {
    return core_->state.transfer([](TransferState& t) { return t.font; });
}

std::string TestPrinter::firmware() const {
    return core_->state.transfer([](TransferState& t) { return t.firmware; });
}

std::string TestPrinter::firmwareName() const {
    return core_->state.transfer([](TransferState& t) { return t.firmwareName; });
}

std::string TestPrinter::wifiFirmware() const {
    return core_->state.transfer([](TransferState& t) { return t.wifiFirmware; });
}

std::vector<TransferRecord> TestPrinter::transfers() const {
    return core_->state.transfer([](TransferState& t) { return t.records; });
}

std::vector<std::string> TestPrinter::violations() const {
    return core_->state.transfer([](TransferState& t) { return t.violations; });
}

TransferCounts TestPrinter::transferCounts() const {
    TransferCounts counts;
    for (const TransferRecord& r : transfers()) {
        // A record with no answer is never refused. A packet is refused when the answer's last
        // byte is not zero, a frame when its byte 8 is not zero; other kinds never are.
        const bool refused = r.answer.empty() ? false
                             : r.kind == "packet" ? r.answer.back() != '\0'
                                                  : r.kind == "frame" && r.answer[8] != '\0';
        if (r.kind == "packet") {
            ++counts.packets;
            counts.packetsRefused += refused;
        } else if (r.kind == "frame") {
            ++counts.frames;
            counts.framesRefused += refused;
        } else if (r.kind == "ymodem") {
            ++counts.ymodemSteps;
        } else {
            // Every kind other than packet, frame and ymodem counts as a DFU unit.
            ++counts.dfuUnits;
        }
        // badChecks counts every record whose check failed, of any kind.
        counts.badChecks += !r.checkOk;
        // A "finish" step without an answer does not count as unanswered.
        counts.unanswered += r.answer.empty() && r.step != "finish";
    }
    return counts;
}

std::vector<ConnectionRecord> TestPrinter::connections() const { return core_->state.connections(); }
std::vector<CommandRecord> TestPrinter::commands() const { return core_->state.commands(); }
std::vector<DatagramRecord> TestPrinter::datagrams() const { return core_->state.datagrams(); }

std::string TestPrinter::received() const {
    std::string all;
    // Concatenates the connections in record order, with nothing between them.
    for (const ConnectionRecord& c : connections()) all += c.received;
    return all;
}

std::string TestPrinter::printData() const {
    std::string all;
    for (const ConnectionRecord& c : connections()) all += c.printData;
    return all;
}

void TestPrinter::clearRecords() { core_->state.clearRecords(); }

namespace {

// Sums the size of the chosen string member over all connections, for example received for
// waitForReceived.
size_t total(const std::vector<ConnectionRecord>& connections, std::string ConnectionRecord::*field) {
    size_t sum = 0;
    for (const ConnectionRecord& c : connections) sum += (c.*field).size();
    return sum;
}

}  // namespace

bool TestPrinter::waitForConnections(size_t count, int timeoutMs) const {
    // Counts open and closed connections alike, so a connection that already ended still counts.
    return core_->state.waitFor(timeoutMs, [&](const PrinterState::Records& r) { return r.connections.size() >= count; });
}

bool TestPrinter::waitForReceived(size_t bytes, int timeoutMs) const {
    return core_->state.waitFor(timeoutMs, [&](const PrinterState::Records& r) {
        return total(r.connections, &ConnectionRecord::received) >= bytes;
    });
}

bool TestPrinter::waitForPrintData(size_t bytes, int timeoutMs) const {
    return core_->state.waitFor(timeoutMs, [&](const PrinterState::Records& r) {
        return total(r.connections, &ConnectionRecord::printData) >= bytes;
    });
}

bool TestPrinter::waitForCommands(size_t count, int timeoutMs) const {
    return core_->state.waitFor(timeoutMs, [&](const PrinterState::Records& r) { return r.commands.size() >= count; });
}

bool TestPrinter::waitForDatagrams(size_t count, int timeoutMs) const {
    return core_->state.waitFor(timeoutMs, [&](const PrinterState::Records& r) { return r.datagrams.size() >= count; });
}

bool TestPrinter::waitForTransfers(size_t count, int timeoutMs) const {
    return core_->state.waitFor(timeoutMs, [&](const PrinterState::Records& r) { return r.transfers.size() >= count; });
}

bool TestPrinter::waitForAllClosed(int timeoutMs) const {
    // With no connections recorded, this holds at once.
    return core_->state.waitFor(timeoutMs, [](const PrinterState::Records& r) {
        for (const ConnectionRecord& c : r.connections) {
            if (c.open) return false;
        }
        return true;
    });
}

std::string TestPrinter::report() const {
    std::string text;
    // Each getter takes its own copy under the lock, so the sections of the report can come from
    // different moments while sessions keep running.
    const std::vector<ConnectionRecord> all = connections();
    for (size_t i = 0; i < all.size(); ++i) {
        const ConnectionRecord& c = all[i];
        text += "connection " + std::to_string(i) + " " + c.transport + " " + c.peer + (c.open ? " open" : " closed") +
                "\n";
        text += "  received " + std::to_string(c.received.size()) + " bytes: " + encodeEscapes(c.received) + "\n";
        text += "  print data " + std::to_string(c.printData.size()) + " bytes: " + encodeEscapes(c.printData) + "\n";
    }
    for (const CommandRecord& command : commands()) {
        text += "command on " + std::to_string(command.connection) + ": " + encodeEscapes(command.line) + "\n";
    }
    for (const TransferRecord& t : transfers()) {
        text += t.kind + " " + std::to_string(t.number) + " on " + std::to_string(t.connection) + ": " +
                (t.step.empty() ? "" : t.step + " ") + "at " + std::to_string(t.position) + " length " +
                std::to_string(t.length) + (t.checkOk ? " check ok" : " check FAILED") +
                " answer: " + encodeEscapes(t.answer) + "\n";
    }
    for (const auto& category : storedFiles()) {
        for (const auto& file : category.second) {
            text += "stored " + category.first + "/" + file.first + " " + std::to_string(file.second.size()) +
                    " bytes\n";
        }
    }
    text += "font " + std::to_string(font().size()) + " bytes, firmware " + std::to_string(firmware().size()) +
            " bytes, wifi firmware " + std::to_string(wifiFirmware().size()) + " bytes\n";
    for (const std::string& violation : violations()) text += "violation: " + violation + "\n";
    for (const DatagramRecord& d : datagrams()) {
        text += "datagram " + d.responder + " from " + d.from + (d.answered ? " answered: " : " ignored: ") +
                encodeEscapes(d.bytes) + "\n";
    }
    return text;
}

}  // namespace quillon::testprinter
