/*
 * Recognises and answers transfer packets: a fixed do line, a 12-byte header and the slice bytes.
 * match measures a packet from the length in its header. handle checks the slice against the
 * transfer state: whether a file is announced, the current mode, the continuity of offsets, the
 * packet length the printer named and the announced size. It then writes the slice into the
 * current sink. When an announced file is complete, handle moves it into the store, and it answers
 * with an 8-byte result.
 */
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

// Each prefix is a whole do line with its CR LF; the packet header follows it directly.
constexpr std::string_view kFile("\x1B\x1C\x26\x20V1 do \"file\"\r\n");
constexpr std::string_view kFont("\x1B\x1C\x26\x20V1 do \"font_download\"\r\n");
constexpr std::string_view kOta("\x1B\x1C\x26\x20V1 do \"ota\"\r\n");
constexpr Prefix kPrefixes[] = {{kFile, "file"}, {kFont, "font_download"}, {kOta, "ota"}};
// The header holds three 4-byte little-endian fields: offset, length and CRC-32.
constexpr size_t kHeader = 12;
// A length beyond this is no packet: the line was an ordinary do line.
constexpr uint32_t kLongestSlice = 64u << 20;

enum Result : char { kAccepted = 0, kLengthError = 1, kCrcError = 2, kFailure = 5 };

}  // namespace

Match PacketExchange::match(std::string_view input) const {
    bool partial = false;
    for (const Prefix& prefix : kPrefixes) {
        // Only arrived bytes are compared, so a buffer holding just the start of one of these
        // lines waits for more.
        const size_t compared = std::min(input.size(), prefix.bytes.size());
        if (input.substr(0, compared) != prefix.bytes.substr(0, compared)) continue;
        const size_t n = prefix.bytes.size();
        // The line is whole but its header is not, so the bytes may still be a packet.
        if (input.size() < n + kHeader) {
            partial = true;
            continue;
        }
        const uint32_t length = readLe32(input, n + 4);
        // A length beyond 64 MiB means the line was no packet; returning no match leaves it to
        // other handlers.
        if (length > kLongestSlice) return {};
        // A whole unit is the line, the 12 header bytes and the L slice bytes.
        if (input.size() < n + kHeader + length) return {Match::kPartial, 0};
        return {Match::kWhole, n + kHeader + length};
    }
    return partial ? Match{Match::kPartial, 0} : Match{};
}

void PacketExchange::handle(std::string_view unit, ExchangeContext& context) {
    const Prefix* prefix = nullptr;
    for (const Prefix& candidate : kPrefixes) {
        // The three lines differ inside the quotes, so at most one prefix matches the unit.
        if (unit.substr(0, candidate.bytes.size()) == candidate.bytes) prefix = &candidate;
    }
    const size_t n = prefix->bytes.size();
    const uint32_t offset = readLe32(unit, n);
    const uint32_t length = readLe32(unit, n + 4);
    const uint32_t crc = readLe32(unit, n + 8);
    const std::string_view data = unit.substr(n + kHeader, length);

    PrinterState& state = context.state();
    const TransferFaults faults = state.behaviour().transfer;
    std::string named;
    // A named packet length counts only as four little-endian bytes above zero; any other value
    // leaves slices unlimited.
    const bool limited = state.lookup("pack_length", &named) && named.size() == 4 && readLe32(named, 0) > 0;
    const uint32_t packetLength = limited ? readLe32(named, 0) : 0;

    TransferRecord record;
    record.kind = "packet";
    record.step = prefix->word;
    record.position = offset;
    record.length = length;
    record.checkOk = packetCrc32(data) == crc;
    // A CRC failure still takes a record number and the silent check inside the lambda, then skips
    // every check below and is answered with 2.
    char result = record.checkOk ? kAccepted : kCrcError;
    bool silent = false;
    state.transfer([&](TransferState& t) {
        record.number = t.nextNumber(record.kind);
        silent = inFaultRun(record.number, faults.silentFromPacket, -1);
        if (result != kAccepted) return;
        const std::string word = prefix->word;
        std::string problem;
        if (word == "file") {
            if (t.sink != TransferState::kAnnouncedFile || t.announcedLength < 0) {
                problem = "packet behind do \"file\" without a file announced by file_info";
                result = kFailure;
            }
        } else if (word == "font_download") {
            // A font_download packet switches the sink to the font before the later checks, even
            // when they refuse it.
            t.sink = TransferState::kFont;
        } else if (t.mode == TransferState::kOta || t.mode == TransferState::kWifiOta) {
            t.sink = t.mode == TransferState::kOta ? TransferState::kOtaFirmware : TransferState::kWifiFirmware;
        } else {
            problem = "OTA packet while the printer is not in its OTA mode";
            result = kFailure;
        }
        const std::string where = " at offset " + std::to_string(offset) + " of " + std::to_string(length) + " bytes";
        // Every slice of a file carries at least one byte: a file of whole
        // packets ends with its last full one.
        if (problem.empty() && length == 0) {
            problem = "packet" + where;
            result = kLengthError;
        }
        // Slices must follow on: with 2048 bytes received, offset 2048 continues and offset 0
        // restarts, but offset 1024 is refused.
        if (problem.empty() && offset != 0 && offset != t.sinkBytes().size()) {
            problem = "packet" + where + " where offset " + std::to_string(t.sinkBytes().size()) + " is due";
            result = kLengthError;
        }
        // The packet length the printer named is the size of every packet
        // but the last, which holds the rest.
        if (problem.empty() && limited && (length > packetLength || offset % packetLength != 0)) {
            // With packets of 1024, a slice at 2048 of 1024 or of 300 bytes passes, but one at
            // 1500 or of 1200 bytes is refused.
            problem = "packet" + where + " after the printer named packets of " + std::to_string(packetLength);
            result = kLengthError;
        }
        if (problem.empty() && word == "file" &&
            static_cast<long long>(offset) + length > t.announcedLength) {
            problem = "packet" + where + " beyond the " + std::to_string(t.announcedLength) +
                      " bytes file_info announced";
            result = kLengthError;
        }
        if (!problem.empty()) {
            t.violations.push_back(problem);
            return;
        }
        // A fault refusal comes only after all checks have passed, so a refused packet records no
        // violation and writes nothing.
        if (inFaultRun(record.number, faults.refusePacket, faults.refusePacketTimes)) {
            result = static_cast<char>(faults.packetResult);
            return;
        }
        t.write(offset, data);
        // Once the received bytes reach the announced length, the file goes into the store under
        // its category and name, and the sink returns to the store.
        if (t.sink == TransferState::kAnnouncedFile &&
            static_cast<long long>(t.incoming.size()) == t.announcedLength) {
            t.store[t.category][t.name] = t.incoming;
            t.incoming.clear();
            t.announcedLength = -1;
            t.sink = TransferState::kStore;
        }
    });
    // The answer is 1B 1C 26, the offset as four little-endian bytes, then the result byte.
    std::string answer("\x1B\x1C\x26", 3);
    appendLe32(answer, offset);
    answer.push_back(result);
    recordAndAnswer(context, record, answer, silent);
}

}  // namespace quillon::testprinter
