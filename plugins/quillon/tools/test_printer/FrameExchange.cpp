/*
 * Recognises, checks and answers the data frames of the frame transfer. match works out how many
 * buffered bytes form one frame by trying data-area sizes: the ones the handshake stored in the
 * shared transfer state, and the sizes the library's downloads use. It prefers a size whose byte
 * sum holds. handle checks that frame against the handshake's size and fill, writes accepted data
 * into the file being received and sends the 12-byte answer. Both read and change the transfer
 * state only inside state_.transfer, so the size one accepted frame settles governs how the next
 * frame is matched.
 */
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

// The sum follows the 10 header bytes and the data area, so it covers everything from the magic to
// the end of the area; for an area of 1024 it is read at byte 1034, over bytes 0 to 1033.
bool sumHolds(std::string_view frame, size_t area) {
    return readLe16(frame, area + 10) == byteSum16(frame.substr(0, area + 10));
}

}  // namespace

Match FrameExchange::match(std::string_view input) const {
    // Only the bytes that have arrived are compared, so a lone DD or DD CC at the end of the
    // buffer still counts as a possible frame start rather than print data.
    const size_t compared = std::min(input.size(), kMagic.size());
    if (input.substr(0, compared) != kMagic.substr(0, compared)) return {};
    // Bytes 8 and 9 hold the data length L; no size can be judged before they arrive.
    if (input.size() < 10) return {Match::kPartial, 0};
    const std::vector<uint32_t> expected = state_.transfer([](TransferState& t) { return t.frameSizes; });
    const uint32_t length = readLe16(input, 8);
    // Candidates are every library size and every handshake size that can hold L, without
    // duplicates, sorted ascending; L = 300 after a 4096 handshake gives 1024, 2048, 4096, 64512.
    std::vector<uint32_t> sizes;
    for (const uint32_t area : kAnySize) {
        if (area >= length) sizes.push_back(area);
    }
    for (const uint32_t area : expected) {
        if (area >= length && std::find(sizes.begin(), sizes.end(), area) == sizes.end()) sizes.push_back(area);
    }
    std::sort(sizes.begin(), sizes.end());
    auto available = [&](uint32_t area) { return input.size() >= area + kFraming; };
    // The size the handshake named, then any size whose sum holds: a frame of
    // another size is taken whole so that it can be refused as such.
    uint32_t preferred = 0;
    // preferred ends as the last handshake size that can hold L, and stays 0 without a handshake
    // or when L exceeds all of them.
    for (const uint32_t area : expected) {
        if (area >= length) preferred = area;
    }
    if (preferred != 0 && available(preferred) && sumHolds(input, preferred)) return {Match::kWhole, preferred + kFraming};
    bool waiting = false;
    // Sizes are tried smallest first, and the first one not yet fully received stops the search. A
    // frame whose L fills its whole area is taken at that size even when its sum fails.
    for (const uint32_t area : sizes) {
        if (!available(area)) {
            waiting = true;
            break;
        }
        if (sumHolds(input, area) || length == area) return {Match::kWhole, area + kFraming};
    }
    // A bad frame: of the named size when there is one, else the smallest it
    // could be.
    if (preferred != 0 && available(preferred)) return {Match::kWhole, preferred + kFraming};
    if (waiting) return {Match::kPartial, 0};
    // L exceeds every candidate, so these bytes begin no frame and are left to other handlers.
    if (sizes.empty()) return {};
    return {Match::kWhole, sizes.front() + kFraming};
}

void FrameExchange::handle(std::string_view unit, ExchangeContext& context) {
    // The area is whatever match settled: the unit length less the 10 header bytes and 2 sum
    // bytes.
    const size_t area = unit.size() - kFraming;
    const uint32_t index = readLe32(unit, 4);
    const uint32_t length = readLe16(unit, 8);
    const TransferFaults faults = state_.behaviour().transfer;

    TransferRecord record;
    record.kind = "frame";
    record.position = index;
    record.length = length;
    // A failed check skips all the checks below, records no violation, and gets the 01 00 answer,
    // which asks for the frame again.
    record.checkOk = sumHolds(unit, area) && length <= area;
    bool accepted = record.checkOk;
    bool silent = false;
    state_.transfer([&](TransferState& t) {
        // Frames are numbered even when refused, so fault runs also count repeated frames.
        record.number = t.nextNumber(record.kind);
        silent = inFaultRun(record.number, faults.silentFromFrame, -1);
        if (!accepted) return;
        const std::string frame = "frame " + std::to_string(index) + " of " + std::to_string(area) + " data bytes";
        std::string problem;
        // Every frame carries a slice of the file, so at least one byte.
        if (length == 0) {
            problem = frame + " carrying no file bytes";
        } else if (!t.frameSizes.empty() &&
            std::find(t.frameSizes.begin(), t.frameSizes.end(), static_cast<uint32_t>(area)) == t.frameSizes.end()) {
            problem = frame + " where the handshake named " + std::to_string(t.frameSizes.front());
        } else if (t.frameFill >= 0) {
            // The data area after the slice keeps the fill the handshake asks for.
            const std::string_view tail = unit.substr(10 + length, area - length);
            const char fill = static_cast<char>(t.frameFill);
            if (tail.find_first_not_of(fill) != std::string_view::npos) {
                problem = frame + " is not filled with " + (t.frameFill == 0 ? "00" : "FF") + " after its " +
                          std::to_string(length) + " bytes";
            }
        }
        if (!problem.empty()) {
            t.violations.push_back(problem);
            accepted = false;
            return;
        }
        if (inFaultRun(record.number, faults.refuseFrame, faults.refuseFrameTimes)) accepted = false;
        if (!accepted) return;
        // An accepted frame fixes the size, so that later frames of any other size become
        // violations, just as after a handshake.
        t.frameSizes = {static_cast<uint32_t>(area)};
        // Data lands at index × area, so index 3 with an area of 1024 writes at 3072; index 0
        // starts the file anew.
        t.write(static_cast<uint32_t>(index * area), unit.substr(10, length));
    });
    // The answer repeats the magic and the index, then 00 00 or 01 00, then the sum of those 10
    // bytes.
    std::string answer(unit.substr(0, 8));
    answer += accepted ? std::string(2, '\0') : std::string("\x01\x00", 2);
    appendLe16(answer, byteSum16(answer));
    // The all-zero 12 bytes go out before the real answer and are suppressed, like the answer
    // itself, once the frame is silent.
    if (!silent && inFaultRun(record.number, faults.zeroReplyBeforeFrame, 1)) {
        context.reply(std::string(12, '\0'), state_.transferReplyStyle(false));
    }
    if (inFaultRun(record.number, faults.splitEchoFrame, 1)) {
        // The split point is capped at the answer's 12 bytes, so an oversized setting sends it
        // whole before the gap.
        const size_t at = std::min(faults.splitEchoAt, answer.size());
        recordAndAnswer(context, record, answer, silent, at, faults.splitEchoGapMs);
        return;
    }
    recordAndAnswer(context, record, answer, silent);
}

}  // namespace quillon::testprinter
