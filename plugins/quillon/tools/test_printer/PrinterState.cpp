/*
 * Holds the printer's shared state behind one mutex: key values, behaviour settings, discovery
 * answers, the transfer state and what each connection received. Record changes notify changed_,
 * which waitFor sleeps on. Connection numbers run on across clearRecords: base_ counts the
 * connections cleared so far. Calls made with a number below base_ belong to a cleared connection
 * and are ignored.
 */
#include "PrinterState.h"

#include <chrono>

namespace quillon::testprinter {

// The settings reply is built from the address, mask, gateway and DHCP flag unless raw bytes are
// configured.
PrinterState::PrinterState(const Config& config)
    : values_(config.values),
      behaviour_(config.behaviour),
      settingsReply_(config.settingsReplyBytes.empty()
                         ? quillon::testprinter::settingsReply(config.address, config.mask, config.gateway,
                                                               config.dhcp)
                         : config.settingsReplyBytes),
      discovery_(config.discovery),
      rawDiscovery_(config.rawDiscoveryReplies) {
    // A discovery answer without an address answers with the printer's configured address.
    if (discovery_.ip.empty()) discovery_.ip = config.address;
}

bool PrinterState::lookup(const std::string& key, std::string* value) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = values_.find(key);
    if (it != values_.end()) {
        *value = it->second;
        return true;
    }
    // The store's categories are answered with their listing.
    static const char* const kCategories[] = {"labels", "autoform", "fonts", "application"};
    // Values are searched first, so a value named like a category hides the store's listing.
    for (const char* category : kCategories) {
        if (key == category) {
            *value = transfer_.listing(key);
            return true;
        }
    }
    return false;
}

void PrinterState::setValue(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_[key] = value;
}

void PrinterState::removeValue(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_.erase(key);
}

Behaviour PrinterState::behaviour() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return behaviour_;
}

void PrinterState::setBehaviour(const Behaviour& behaviour) {
    std::lock_guard<std::mutex> lock(mutex_);
    behaviour_ = behaviour;
}

ReplyStyle PrinterState::replyStyle(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = behaviour_.keyReplies.find(key);
    // A per-key style replaces the general reply style; every other key gets the general one.
    return it != behaviour_.keyReplies.end() ? it->second : behaviour_.reply;
}

ReplyStyle PrinterState::transferReplyStyle(bool silent) const {
    std::lock_guard<std::mutex> lock(mutex_);
    ReplyStyle style = behaviour_.reply;
    // Transfer answers take the general style plus the transfer delay, and stay silent if either
    // asks for silence.
    style.delayMs += behaviour_.transfer.answerDelayMs;
    style.silent = style.silent || silent;
    return style;
}

std::string PrinterState::settingsReply() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return settingsReply_;
}

void PrinterState::setSettingsReply(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    settingsReply_ = bytes;
}

DiscoveryAnswer PrinterState::discoveryAnswer() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return discovery_;
}

void PrinterState::setDiscoveryAnswer(const DiscoveryAnswer& answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The current address is kept when the new answer leaves its address empty.
    const std::string ip = discovery_.ip;
    discovery_ = answer;
    if (discovery_.ip.empty()) discovery_.ip = ip;
}

std::vector<std::string> PrinterState::rawDiscoveryReplies() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rawDiscovery_;
}

void PrinterState::setRawDiscoveryReplies(const std::vector<std::string>& datagrams) {
    std::lock_guard<std::mutex> lock(mutex_);
    rawDiscovery_ = datagrams;
}

int PrinterState::openConnection(const std::string& transport, const std::string& peer) {
    std::lock_guard<std::mutex> lock(mutex_);
    ConnectionRecord record;
    record.transport = transport;
    record.peer = peer;
    connections_.push_back(record);
    changed_.notify_all();
    // The number is base_ plus the index: after clearRecords drops 3 connections, base_ is 3, and
    // the next connection gets 3 at index 0.
    return base_ + static_cast<int>(connections_.size()) - 1;
}

void PrinterState::addReceived(int connection, const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A connection opened before the last clearRecords has a number below base_, so its late bytes
    // are dropped.
    if (connection < base_) return;
    connections_[static_cast<size_t>(connection - base_)].received += bytes;
    changed_.notify_all();
}

void PrinterState::addPrintData(int connection, const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (connection < base_) return;
    connections_[static_cast<size_t>(connection - base_)].printData += bytes;
    changed_.notify_all();
}

void PrinterState::addCommand(const CommandRecord& command) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (command.connection < base_) return;
    CommandRecord record = command;
    // Stored commands hold the index into connections_, not the running number.
    record.connection -= base_;
    commands_.push_back(record);
    changed_.notify_all();
}

void PrinterState::closeConnection(int connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (connection < base_) return;
    connections_[static_cast<size_t>(connection - base_)].open = false;
    changed_.notify_all();
}

void PrinterState::addDatagram(const DatagramRecord& datagram) {
    std::lock_guard<std::mutex> lock(mutex_);
    datagrams_.push_back(datagram);
    changed_.notify_all();
}

void PrinterState::clearRecords() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Values, behaviour and stored files survive. Only the records and transfer arrivals go, and
    // base_ moves past the dropped connections.
    base_ += static_cast<int>(connections_.size());
    connections_.clear();
    commands_.clear();
    datagrams_.clear();
    transfer_.records.clear();
    transfer_.arrivals.clear();
    changed_.notify_all();
}

std::vector<ConnectionRecord> PrinterState::connections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

std::vector<CommandRecord> PrinterState::commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}

std::vector<DatagramRecord> PrinterState::datagrams() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return datagrams_;
}

bool PrinterState::waitFor(int timeoutMs, const std::function<bool(const Records&)>& condition) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // Under the lock the condition is checked once at once and again on each notification, until
    // it holds or the time-out passes.
    const Records records{connections_, commands_, datagrams_, transfer_.records};
    // A negative time-out counts as zero, so the condition is checked just once.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                             [&] { return condition(records); });
}

void PrinterState::dropConnections() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The counter only grows, so a caller can notice a drop request by comparing it with a value
    // read earlier; changed_ is not notified.
    ++dropGeneration_;
}

unsigned PrinterState::dropGeneration() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dropGeneration_;
}

}  // namespace quillon::testprinter
