// One connection served: reads the byte stream, hands each exchange to its
// handler, records everything, and applies the printer's behaviour (reply
// delays and pieces, silence, dropping, pauses in reading).
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "ByteChannel.h"
#include "ExchangeHandler.h"

namespace quillon::testprinter {

class Session : public ExchangeContext {
public:
    Session(PrinterState& state, ByteChannel& channel, const std::string& transport, const std::string& peer,
            const std::atomic<bool>& stopping);

    // Serves until the peer closes, the printer drops the connection, or the
    // printer stops. The caller closes the channel afterwards. True when
    // the channel itself ended (the peer closed it or it failed).
    bool run();

    PrinterState& state() override { return state_; }
    int connection() const override { return connection_; }
    void reply(const std::string& bytes, const ReplyStyle& style) override;
    void endConnection() override { ended_ = true; }

private:
    // False when the session must end.
    bool pause(int ms);
    bool shouldEnd() const;
    void dispatch(bool atEnd);
    void flushPrintData(size_t end);

    PrinterState& state_;
    ByteChannel& channel_;
    const std::atomic<bool>& stopping_;
    const unsigned dropGeneration_;
    int connection_;
    std::vector<std::unique_ptr<ExchangeHandler>> handlers_;
    std::string pending_;
    bool ended_ = false;
};

// The exchanges every session understands, in order of priority. Those of
// the firmware modes look at the printer's transfer state.
std::vector<std::unique_ptr<ExchangeHandler>> makeExchangeHandlers(PrinterState& state);

}  // namespace quillon::testprinter
