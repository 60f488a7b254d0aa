// Everything the printer knows and remembers, shared by its transports'
// threads: the values it answers, how it behaves, and what it received.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include "TestPrinter.h"
#include "TransferState.h"

namespace quillon::testprinter {

class PrinterState {
public:
    explicit PrinterState(const Config& config);

    // Answers and behaviour.
    bool lookup(const std::string& key, std::string* value) const;
    void setValue(const std::string& key, const std::string& value);
    void removeValue(const std::string& key);
    Behaviour behaviour() const;
    void setBehaviour(const Behaviour& behaviour);
    // The reply style for the answer to getval of key ("" for other replies).
    ReplyStyle replyStyle(const std::string& key) const;
    std::string settingsReply() const;
    void setSettingsReply(const std::string& bytes);
    DiscoveryAnswer discoveryAnswer() const;
    void setDiscoveryAnswer(const DiscoveryAnswer& answer);
    std::vector<std::string> rawDiscoveryReplies() const;
    void setRawDiscoveryReplies(const std::vector<std::string>& datagrams);

    // Records. Connection indexes stay valid until clearRecords.
    int openConnection(const std::string& transport, const std::string& peer);
    void addReceived(int connection, const std::string& bytes);
    void addPrintData(int connection, const std::string& bytes);
    void addCommand(const CommandRecord& command);
    void closeConnection(int connection);
    void addDatagram(const DatagramRecord& datagram);
    void clearRecords();

    std::vector<ConnectionRecord> connections() const;
    std::vector<CommandRecord> commands() const;
    std::vector<DatagramRecord> datagrams() const;

    // Waits until the condition, called with the records locked, holds.
    struct Records {
        const std::vector<ConnectionRecord>& connections;
        const std::vector<CommandRecord>& commands;
        const std::vector<DatagramRecord>& datagrams;
        const std::vector<TransferRecord>& transfers;
    };
    bool waitFor(int timeoutMs, const std::function<bool(const Records&)>& condition) const;

    // Runs f on the transfer state with the state locked; f must not block.
    template <typename F>
    auto transfer(F f) {
        std::lock_guard<std::mutex> lock(mutex_);
        struct Notify {
            std::condition_variable& changed;
            ~Notify() { changed.notify_all(); }
        } notify{changed_};
        return f(transfer_);
    }
    // The answer to a transfer unit in the printer's reply style with the
    // transfer faults' delay; silent when told so.
    ReplyStyle transferReplyStyle(bool silent) const;

    // Tells every connection to end (see dropGeneration).
    void dropConnections();
    // Grows by one with each dropConnections call.
    unsigned dropGeneration() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, std::string> values_;
    Behaviour behaviour_;
    std::string settingsReply_;
    DiscoveryAnswer discovery_;
    std::vector<std::string> rawDiscovery_;
    std::vector<ConnectionRecord> connections_;
    std::vector<CommandRecord> commands_;
    std::vector<DatagramRecord> datagrams_;
    TransferState transfer_;
    // Records of connections opened before clearRecords are dropped; their
    // sessions keep indexes below this base.
    int base_ = 0;
    unsigned dropGeneration_ = 0;
};

}  // namespace quillon::testprinter
