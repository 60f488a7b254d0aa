#include "ShortCommandExchange.h"

#include "PrinterState.h"

namespace quillon::testprinter {

namespace {

constexpr std::string_view kFontHandshake("\x12\x46", 2);
constexpr std::string_view kYmodemMode("\x1D\x75\x55\xAA", 4);
constexpr std::string_view kOtaEnd("^END");

Match matchBytes(std::string_view input, std::string_view command) {
    const size_t compared = std::min(input.size(), command.size());
    if (input.substr(0, compared) != command.substr(0, compared)) return {};
    if (input.size() < command.size()) return {Match::kPartial, 0};
    return {Match::kWhole, command.size()};
}

}  // namespace

Match ShortCommandExchange::match(std::string_view input) const {
    bool partial = false;
    const bool ota = state_.transfer([](TransferState& t) { return t.mode == TransferState::kOta; });
    for (const std::string_view command : {kFontHandshake, kYmodemMode, kOtaEnd}) {
        if (command == kOtaEnd && !ota) continue;
        const Match found = matchBytes(input, command);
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
            state_.transfer([](TransferState& t) {
                t.sink = TransferState::kFont;
                t.frameSizes = {1024, 2048};
            });
        }
        context.reply(faults.refuseHandshake ? "NG" : "OK", state_.replyStyle(""));
    } else if (unit == kYmodemMode) {
        record.verb = "ymodem";
        state_.addCommand(record);
        state_.transfer([](TransferState& t) {
            t.mode = TransferState::kYmodem;
            t.sink = TransferState::kFirmware;
        });
        if (faults.dropOnFirmwareMode) context.endConnection();
    } else {
        record.verb = "end";
        state_.addCommand(record);
        state_.transfer([](TransferState& t) { t.mode = TransferState::kNormal; });
    }
}

}  // namespace quillon::testprinter
