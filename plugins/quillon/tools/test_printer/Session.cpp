/*
 * Reads a connection's bytes, records each read, and cuts the pending buffer into units by asking
 * the handlers in priority order; bytes that no handler claims become print data. run applies the
 * behaviour's pause and drop points by capping each read. dispatch hands whole units to their
 * handlers, and reply writes the answers with the style's delay, pieces and repetition. Every wait
 * goes through pause, which checks for the end of the session every 20 ms.
 */
#include "Session.h"

#include <windows.h>

#include <algorithm>

#include "CommandLineExchange.h"
#include "DfuExchange.h"
#include "FrameExchange.h"
#include "PacketExchange.h"
#include "PrinterState.h"
#include "SettingsExchange.h"
#include "ShortCommandExchange.h"
#include "YmodemExchange.h"

namespace quillon::testprinter {

namespace {

constexpr int kPollMs = 20;
constexpr int kReadSize = 65536;

}  // namespace

// Order matters because dispatch takes the first handler that does not answer kNone, so an earlier
// handler's partial match holds bytes back even when a later handler would take them.
std::vector<std::unique_ptr<ExchangeHandler>> makeExchangeHandlers(PrinterState& state) {
    std::vector<std::unique_ptr<ExchangeHandler>> handlers;
    // In their modes YMODEM and DFU units may hold any bytes: they come first.
    handlers.push_back(std::make_unique<YmodemExchange>(state));
    handlers.push_back(std::make_unique<DfuExchange>(state));
    // A packet begins with a whole do line.
    handlers.push_back(std::make_unique<PacketExchange>());
    handlers.push_back(std::make_unique<FrameExchange>(state));
    handlers.push_back(std::make_unique<CommandLineExchange>());
    handlers.push_back(std::make_unique<ShortCommandExchange>(state));
    handlers.push_back(std::make_unique<SettingsExchange>());
    return handlers;
}

Session::Session(PrinterState& state, ByteChannel& channel, const std::string& transport, const std::string& peer,
                 const std::atomic<bool>& stopping)
    : state_(state),
      channel_(channel),
      stopping_(stopping),
      dropGeneration_(state.dropGeneration()),
      connection_(state.openConnection(transport, peer)),
      handlers_(makeExchangeHandlers(state)) {}

bool Session::shouldEnd() const {
    // The generation is read at construction, so any dropConnections call after the session opened
    // ends it.
    return ended_ || stopping_.load() || state_.dropGeneration() != dropGeneration_;
}

// Sleeps in steps of at most 20 ms: with ms = 50 it sleeps 20, 20 and 10 ms and returns true. A
// negative ms waits until the session must end. Unsigned tick arithmetic keeps spent right across
// a GetTickCount wrap.
bool Session::pause(int ms) {
    const DWORD start = GetTickCount();
    while (!shouldEnd()) {
        const DWORD spent = GetTickCount() - start;
        if (ms >= 0 && spent >= static_cast<DWORD>(ms)) return true;
        Sleep(ms < 0 ? kPollMs : std::min<DWORD>(kPollMs, static_cast<DWORD>(ms) - spent));
    }
    return false;
}

bool Session::run() {
    std::vector<char> buffer(kReadSize);
    long long received = 0;
    bool pausedOnce = false;
    bool channelEnded = false;
    while (!shouldEnd()) {
        const Behaviour behaviour = state_.behaviour();
        // The pause happens once per session: with readPauseAfterBytes = 100, the cap below stops
        // the reads at exactly 100 bytes, and the next pass pauses for readPauseMs.
        if (!pausedOnce && behaviour.readPauseAfterBytes >= 0 && received >= behaviour.readPauseAfterBytes) {
            pausedOnce = true;
            if (!pause(behaviour.readPauseMs)) break;
        }
        int wanted = kReadSize;
        if (behaviour.dropAfterBytes >= 0) {
            wanted = static_cast<int>(std::min<long long>(wanted, behaviour.dropAfterBytes - received));
        }
        if (!pausedOnce && behaviour.readPauseAfterBytes > received) {
            wanted = static_cast<int>(std::min<long long>(wanted, behaviour.readPauseAfterBytes - received));
        }
        // With dropAfterBytes = 50 and 50 bytes received, wanted is 0, so the session ends without
        // reading a 51st byte.
        if (wanted <= 0) break;  // the drop point is reached
        const int n = channel_.read(buffer.data(), wanted, kPollMs * 5);
        if (n < 0) {
            channelEnded = true;
            break;
        }
        if (n == 0) continue;
        received += n;
        const std::string bytes(buffer.data(), static_cast<size_t>(n));
        state_.addReceived(connection_, bytes);
        pending_ += bytes;
        dispatch(false);
    }
    // At the end, units that are still partial are taken as print data.
    dispatch(true);
    state_.closeConnection(connection_);
    return channelEnded || ended_;
}

void Session::dispatch(bool atEnd) {
    size_t position = 0;
    while (position < pending_.size() && !ended_) {
        const std::string_view rest = std::string_view(pending_).substr(position);
        Match found;
        ExchangeHandler* handler = nullptr;
        for (const auto& candidate : handlers_) {
            found = candidate->match(rest);
            if (found.kind != Match::kNone) {
                handler = candidate.get();
                break;
            }
        }
        if (found.kind == Match::kWhole) {
            flushPrintData(position);
            // The handler may reply and pause: the unit leaves the buffer first.
            const std::string unit = pending_.substr(position, found.length);
            pending_.erase(0, position + found.length);
            position = 0;
            handler->handle(unit, *this);
            continue;
        }
        // A unit that may still be completing waits for more bytes; at the
        // end of the connection it was print data after all.
        if (found.kind == Match::kPartial && !atEnd) break;
        // No handler claims the byte at position, so it stays as print data; everything before
        // position is flushed once a unit is found or the scan stops.
        ++position;
    }
    flushPrintData(position);
    pending_.erase(0, position);
}

void Session::flushPrintData(size_t end) {
    if (end > 0) state_.addPrintData(connection_, pending_.substr(0, end));
}

void Session::reply(const std::string& bytes, const ReplyStyle& style) {
    if (style.silent || bytes.empty() || shouldEnd()) return;
    if (style.delayMs > 0 && !pause(style.delayMs)) return;
    // A chunkSize of 0 sends the bytes whole. With 10 bytes and chunkSize 4, the writes are 4, 4
    // and 2 bytes, with chunkGapMs between them.
    const size_t piece = style.chunkSize == 0 ? bytes.size() : style.chunkSize;
    do {
        for (size_t offset = 0; offset < bytes.size(); offset += piece) {
            if (offset > 0 && style.chunkGapMs > 0 && !pause(style.chunkGapMs)) return;
            if (!channel_.write(bytes.substr(offset, piece))) {
                // A failed write ends the session.
                ended_ = true;
                return;
            }
        }
    } while (style.endless && !shouldEnd());
}

}  // namespace quillon::testprinter
