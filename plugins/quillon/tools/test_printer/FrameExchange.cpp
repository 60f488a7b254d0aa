#include "FrameExchange.h"

#include <algorithm>

#include "PrinterState.h"
#include "TransferChecks.h"
#include "TransferUnits.h"

namespace quillon::testprinter {

namespace {

constexpr std::string_view kMagic("\xDD\xCC\xBB\xAA", 4);
constexpr size_t kFraming = 12;
// The data areas the library's downloads use.
const std::vector<uint32_t> kAnySize = {1024, 2048, 4096, 64512};

bool sumHolds(std::string_view frame, size_t area) {
    return readLe16(frame, area + 10) == byteSum16(frame.substr(0, area + 10));
}

}  // namespace

Match FrameExchange::match(std::string_view input) const {
    const size_t compared = std::min(input.size(), kMagic.size());
    if (input.substr(0, compared) != kMagic.substr(0, compared)) return {};
    if (input.size() < 10) return {Match::kPartial, 0};
    std::vector<uint32_t> sizes = state_.transfer([](TransferState& t) { return t.frameSizes; });
    if (sizes.empty()) sizes = kAnySize;
    std::sort(sizes.begin(), sizes.end());
    const uint32_t length = readLe16(input, 8);
    uint32_t fallback = sizes.back();
    for (const uint32_t area : sizes) {
        if (area < length) continue;
        fallback = std::min(fallback, area);
        if (input.size() < area + kFraming) return {Match::kPartial, 0};
        // A full frame can only have its own size; a shorter one is the one
        // whose sum holds.
        if (sumHolds(input, area) || length == area) return {Match::kWhole, area + kFraming};
    }
    // No size fits: the frame is bad; take the smallest it could be.
    if (input.size() < fallback + kFraming) return {Match::kPartial, 0};
    return {Match::kWhole, fallback + kFraming};
}

void FrameExchange::handle(std::string_view unit, ExchangeContext& context) {
    const size_t area = unit.size() - kFraming;
    const uint32_t index = readLe32(unit, 4);
    const uint32_t length = readLe16(unit, 8);
    const TransferFaults faults = state_.behaviour().transfer;

    TransferRecord record;
    record.kind = "frame";
    record.position = index;
    record.length = length;
    record.checkOk = sumHolds(unit, area) && length <= area;
    bool accepted = record.checkOk;
    bool silent = false;
    state_.transfer([&](TransferState& t) {
        record.number = t.nextNumber(record.kind);
        if (inFaultRun(record.number, faults.refuseFrame, faults.refuseFrameTimes)) accepted = false;
        silent = inFaultRun(record.number, faults.silentFromFrame, -1);
        if (!accepted) return;
        t.frameSizes = {static_cast<uint32_t>(area)};
        t.write(static_cast<uint32_t>(index * area), unit.substr(10, length));
    });
    std::string answer(unit.substr(0, 8));
    answer += accepted ? std::string(2, '\0') : std::string("\x01\x00", 2);
    appendLe16(answer, byteSum16(answer));
    recordAndAnswer(context, record, answer, silent);
}

}  // namespace quillon::testprinter
