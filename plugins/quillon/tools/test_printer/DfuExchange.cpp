/*
 * Takes DFU records off the stream while the printer state is in DFU mode. match sizes the next
 * unit from the shared transfer state, and handle judges the unit against the configured faults,
 * stores accepted bytes in the firmware and advances the header/image cycle. All state changes
 * happen inside one state_.transfer call, and the answers are sent afterwards.
 */
#include "DfuExchange.h"

#include "PrinterState.h"
#include "TransferChecks.h"
#include "TransferUnits.h"

namespace quillon::testprinter {

namespace {

constexpr size_t kHeader = 76;
constexpr size_t kChunk = 1024;
constexpr std::string_view kCommandLine("\x1B\x1C\x26\x20V1 ", 7);

}  // namespace

Match DfuExchange::match(std::string_view input) const {
    if (state_.transferMode() != TransferState::kDfu) return {};
    const bool eachChunk = state_.behaviour().transfer.dfuAnswerEachChunk;
    struct Due {
        bool dfu, image;
        uint32_t remaining;
    };
    // Takes one snapshot of the transfer state, so mode, the due image and the remaining length
    // are read together.
    const Due due = state_.transfer([](TransferState& t) {
        return Due{t.mode == TransferState::kDfu, t.dfuImageDue, t.dfuImageLength - t.dfuImageTaken};
    });
    if (!due.dfu) return {};
    size_t wanted = kHeader;
    if (due.image) {
        // For a 2500-byte image the units are 1024, 1024 and 452 bytes when each chunk is
        // answered, otherwise one 2500-byte unit.
        wanted = eachChunk ? std::min<size_t>(due.remaining, kChunk) : due.remaining;
    } else {
        const size_t compared = std::min(input.size(), kCommandLine.size());
        // Where a header is due, input that so far looks like a command line is left unclaimed.
        if (input.substr(0, compared) == kCommandLine.substr(0, compared)) return {};
    }
    if (input.size() < wanted) return {Match::kPartial, 0};
    return {Match::kWhole, wanted};
}

void DfuExchange::handle(std::string_view unit, ExchangeContext& context) {
    const TransferFaults faults = state_.behaviour().transfer;
    // A header, and the image after it when that is empty.
    std::vector<TransferRecord> records;
    std::vector<bool> silence;
    std::string answers;
    state_.transfer([&](TransferState& t) {
        // Header and image records share one count under the kind dfu. Answer 0 accepts; a record
        // inside the refused run gets dfuResult instead and changes nothing.
        auto judge = [&](TransferRecord record) {
            record.kind = "dfu";
            record.number = t.nextNumber(record.kind);
            record.position = t.dfuRecord;
            const char result = inFaultRun(record.number, faults.refuseDfu, faults.refuseDfuTimes)
                                    ? static_cast<char>(faults.dfuResult)
                                    : '\0';
            records.push_back(record);
            silence.push_back(inFaultRun(record.number, faults.silentFromDfu, -1));
            answers.push_back(result);
            return result == '\0';
        };
        TransferRecord record;
        record.step = "image";
        if (!t.dfuImageDue) {
            TransferRecord header;
            header.step = "header";
            header.length = static_cast<uint32_t>(kHeader);
            // A refused header is not stored, so the next 76 bytes are taken as a header again.
            if (!judge(header)) return;
            // The first header of a transfer starts the firmware afresh.
            if (t.dfuRecord == 0) t.firmware.clear();
            t.firmware.append(unit.data(), unit.size());
            t.dfuImageLength = readLe32(unit, 4);
            t.dfuImageTaken = 0;
            t.dfuImageDue = true;
            // A zero-length image falls through and is answered in this same call, right after its
            // header.
            if (t.dfuImageLength > 0) return;
        } else {
            record.length = faults.dfuAnswerEachChunk ? static_cast<uint32_t>(unit.size()) : t.dfuImageLength;
            if (!judge(record)) return;
            t.firmware.append(unit.data(), unit.size());
            t.dfuImageTaken += static_cast<uint32_t>(unit.size());
            if (t.dfuImageTaken < t.dfuImageLength) return;
            t.dfuImageDue = false;
            ++t.dfuRecord;
            return;
        }
        if (!judge(record)) return;
        t.dfuImageDue = false;
        ++t.dfuRecord;
    });
    for (size_t i = 0; i < records.size(); ++i) {
        recordAndAnswer(context, records[i], answers.substr(i, 1), silence[i]);
    }
}

}  // namespace quillon::testprinter
