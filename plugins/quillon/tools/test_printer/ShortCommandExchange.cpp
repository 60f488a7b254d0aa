/*
 * Recognizes three fixed byte commands and makes the transfer-state change each one calls for. The
 * font handshake aims the transfer at the font with one frame size taken from the faults. The
 * YMODEM switch sets the firmware mode and sink. The OTA end moves the received firmware into
 * place and returns to normal mode, and it counts only while the transfer is in OTA mode.
 */
#include "ShortCommandExchange.h"

#include "PrinterState.h"

namespace quillon::testprinter {

namespace {

constexpr std::string_view kFontHandshake("\x12\x46", 2);
constexpr std::string_view kYmodemMode("\x1D\x75\x55\xAA", 4);
constexpr std::string_view kOtaEnd("^END");

// Compares only the bytes present, so a prefix of the command is kPartial and any mismatch is
// kNone.
Match matchBytes(std::string_view input, std::string_view command) {
    const size_t compared = std::min(input.size(), command.size());
    if (input.substr(0, compared) != command.substr(0, compared)) return {};
    if (input.size() < command.size()) return {Match::kPartial, 0};
    return {Match::kWhole, command.size()};
}

}  // namespace

Match ShortCommandExchange::match(std::string_view input) const {
    bool partial = false;
    const bool ota = state_.transferMode() == TransferState::kOta;
    for (const std::string_view command : {kFontHandshake, kYmodemMode, kOtaEnd}) {
        if (command == kOtaEnd && !ota) continue;
        const Match found = matchBytes(input, command);
        // A whole command wins at once; otherwise a partial match of any command holds the bytes
        // back.
        if (found.kind == Match::kWhole) return found;
        partial = partial || found.kind == Match::kPartial;
    }
    return partial ? Match{Match::kPartial, 0} : Match{};
}

void ShortCommandExchange::handle(std::string_view unit, ExchangeContext& context) {
    CommandRecord record;
    record.connection = context.connection();
    record.line = std::string(unit);
    const TransferFaults faults = state_.behaviour().transfer;
    if (unit == kFontHandshake) {
        record.verb = "font";
        state_.addCommand(record);
        if (!faults.refuseHandshake) {
            state_.transfer([&](TransferState& t) {
                t.sink = TransferState::kFont;
                t.frameSizes = {faults.fontFrameSize};
                t.frameFill = 0xFF;
            });
        }
        context.reply(faults.refuseHandshake ? "NG" : "OK", state_.replyStyle(""));
    } else if (unit == kYmodemMode) {
        record.verb = "ymodem";
        // The mode changes before the command is recorded, in the same order as for the end
        // command below.
        state_.transfer([](TransferState& t) {
            t.mode = TransferState::kYmodem;
            t.sink = TransferState::kFirmware;
        });
        state_.addCommand(record);
        // The drop takes effect after this handler returns, since endConnection only sets a flag
        // that dispatch and run check.
        if (faults.dropOnFirmwareMode) context.endConnection();
    } else {
        // match yields only the three commands, so any other unit that reaches here is the OTA
        // end.
        record.verb = "end";
        // The OTA firmware is complete: the printer takes it (before the
        // command is recorded, so that a test that sees it finds the firmware).
        state_.transfer([](TransferState& t) {
            t.firmware = t.incoming;
            t.incoming.clear();
            t.mode = TransferState::kNormal;
        });
        state_.addCommand(record);
    }
}

}  // namespace quillon::testprinter
