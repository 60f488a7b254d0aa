#include "PacketExchange.h"

#include "PrinterState.h"
#include "TransferChecks.h"
#include "TransferUnits.h"

namespace quillon::testprinter {

namespace {

struct Prefix {
    std::string_view bytes;
    const char* word;
};

constexpr std::string_view kFile("\x1B\x1C\x26\x20V1 do \"file\"\r\n");
constexpr std::string_view kFont("\x1B\x1C\x26\x20V1 do \"font_download\"\r\n");
constexpr std::string_view kOta("\x1B\x1C\x26\x20V1 do \"ota\"\r\n");
constexpr Prefix kPrefixes[] = {{kFile, "file"}, {kFont, "font_download"}, {kOta, "ota"}};
constexpr size_t kHeader = 12;
// A length beyond this is no packet: the line was an ordinary do line.
constexpr uint32_t kLongestSlice = 64u << 20;

enum Result : char { kAccepted = 0, kLengthError = 1, kCrcError = 2 };

}  // namespace

Match PacketExchange::match(std::string_view input) const {
    bool partial = false;
    for (const Prefix& prefix : kPrefixes) {
        const size_t compared = std::min(input.size(), prefix.bytes.size());
        if (input.substr(0, compared) != prefix.bytes.substr(0, compared)) continue;
        const size_t n = prefix.bytes.size();
        if (input.size() < n + kHeader) {
            partial = true;
            continue;
        }
        const uint32_t length = readLe32(input, n + 4);
        if (length > kLongestSlice) return {};
        if (input.size() < n + kHeader + length) return {Match::kPartial, 0};
        return {Match::kWhole, n + kHeader + length};
    }
    return partial ? Match{Match::kPartial, 0} : Match{};
}

void PacketExchange::handle(std::string_view unit, ExchangeContext& context) {
    const Prefix* prefix = nullptr;
    for (const Prefix& candidate : kPrefixes) {
        if (unit.substr(0, candidate.bytes.size()) == candidate.bytes) prefix = &candidate;
    }
    const size_t n = prefix->bytes.size();
    const uint32_t offset = readLe32(unit, n);
    const uint32_t length = readLe32(unit, n + 4);
    const uint32_t crc = readLe32(unit, n + 8);
    const std::string_view data = unit.substr(n + kHeader, length);

    PrinterState& state = context.state();
    const TransferFaults faults = state.behaviour().transfer;
    std::string announced;
    const bool limited = state.lookup("pack_length", &announced) && announced.size() == 4;
    const uint32_t packetLength = limited ? readLe32(announced, 0) : 0;

    TransferRecord record;
    record.kind = "packet";
    record.step = prefix->word;
    record.position = offset;
    record.length = length;
    record.checkOk = packetCrc32(data) == crc;
    char result = kAccepted;
    if (!record.checkOk) {
        result = kCrcError;
    } else if (limited && packetLength > 0 && length > packetLength) {
        result = kLengthError;
    }
    bool silent = false;
    state.transfer([&](TransferState& t) {
        record.number = t.nextNumber(record.kind);
        if (result == kAccepted && inFaultRun(record.number, faults.refusePacket, faults.refusePacketTimes)) {
            result = static_cast<char>(faults.packetResult);
        }
        silent = inFaultRun(record.number, faults.silentFromPacket, -1);
        if (result != kAccepted) return;
        const std::string word = prefix->word;
        if (word == "file") {
            t.sink = TransferState::kStore;
        } else if (word == "font_download") {
            t.sink = TransferState::kFont;
        } else {
            t.sink = t.mode == TransferState::kWifiOta ? TransferState::kWifiFirmware : TransferState::kFirmware;
        }
        t.write(offset, data);
    });
    std::string answer("\x1B\x1C\x26", 3);
    appendLe32(answer, offset);
    answer.push_back(result);
    recordAndAnswer(context, record, answer, silent);
}

}  // namespace quillon::testprinter
