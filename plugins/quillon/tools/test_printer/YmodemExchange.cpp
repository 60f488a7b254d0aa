/*
 * Plays the receiving side of a YMODEM transfer into the firmware bytes of the shared
 * TransferState. match claims a unit by its first byte and fixed length, and only while the mode
 * is kYmodem. handle works on the unit inside state_.transfer, tracking the header's size and the
 * count of data blocks taken, then records the unit and sends its answer through recordAndAnswer.
 * 31 resets the progress, a header starts a new file, and data blocks append in order. The end
 * block cuts the file to the announced size, and 33 returns the mode to kNormal.
 */
#include "YmodemExchange.h"

#include <algorithm>
#include <cstdlib>

#include "PrinterState.h"
#include "TransferChecks.h"
#include "TransferUnits.h"

namespace quillon::testprinter {

namespace {

constexpr char kStart = 0x31;
constexpr char kHeader = 0x01;
constexpr char kData = 0x02;
constexpr char kEot = 0x04;
constexpr char kFinish = 0x33;
constexpr char kAck = 0x06;
constexpr char kNak = 0x15;
// Type byte, number, complement, data and two CRC bytes: 1+2+128+2 = 133 and 1+2+1024+2 = 1029.
constexpr size_t kHeaderBlock = 133;
constexpr size_t kDataBlock = 1029;

size_t unitLength(char first) {
    switch (first) {
        case kStart:
        case kEot:
        case kFinish: return 1;
        case kHeader: return kHeaderBlock;
        case kData: return kDataBlock;
        // Any other first byte gives length 0, which match turns into no claim.
        default: return 0;
    }
}

// Block number, its complement and the CRC of the data field.
bool blockHolds(std::string_view block) {
    // Five framing bytes surround the data, so this is 128 for a header and 1024 for a data block.
    // Number 1 must come with complement 0xFE.
    const size_t data = block.size() - 5;
    const unsigned char number = static_cast<unsigned char>(block[1]);
    const unsigned char complement = static_cast<unsigned char>(block[2]);
    return static_cast<unsigned char>(0xFF - number) == complement &&
           readLe16(block, 3 + data) == blockCrc16(block.substr(3, data));
}

// Whether data block `index` (from 0) of a file of `size` bytes holds FF
// after the file's end, and is no block beyond the one that follows it.
bool blockFilled(std::string_view block, long long size, uint32_t index) {
    // Example, size 2500: block 2 leaves 452 bytes, so bytes 452 to 1023 must be FF; block 3
    // leaves -572 and fails. With size 2048, block 2 must be all FF.
    const long long remaining = size - static_cast<long long>(index) * 1024;
    if (remaining >= 1024) return true;
    if (remaining < 0) return false;
    return block.substr(3 + static_cast<size_t>(remaining), 1024 - static_cast<size_t>(remaining))
               .find_first_not_of('\xFF') == std::string_view::npos;
}

}  // namespace

Match YmodemExchange::match(std::string_view input) const {
    // input[0] is read without a size check, so match relies on being given at least one byte.
    const size_t length = unitLength(input[0]);
    if (length == 0 || state_.transferMode() != TransferState::kYmodem) return {};
    if (input.size() < length) return {Match::kPartial, 0};
    return {Match::kWhole, length};
}

void YmodemExchange::handle(std::string_view unit, ExchangeContext& context) {
    const TransferFaults faults = state_.behaviour().transfer;
    TransferRecord record;
    record.kind = "ymodem";
    std::string answer;
    state_.transfer([&](TransferState& t) {
        // Numbers count every YMODEM unit from 0, start and header included. nakBlock and
        // silentFromBlock are compared with these numbers, not with block numbers.
        record.number = t.nextNumber(record.kind);
        switch (unit[0]) {
            case kStart:
                record.step = "start";
                t.ymodemHeaderTaken = false;
                t.ymodemBlocks = 0;
                t.ymodemSize = -1;
                answer = faults.ymodemStartAnswer;
                break;
            case kEot:
                record.step = "eot";
                answer = std::string(1, kAck);
                // A file of whole blocks still ends with one block of FF.
                if (t.ymodemHeaderTaken && t.ymodemSize >= 0 &&
                    t.ymodemBlocks != static_cast<uint64_t>(t.ymodemSize) / 1024 + 1) {
                    t.violations.push_back("04 after " + std::to_string(t.ymodemBlocks) + " data blocks of a " +
                                           std::to_string(t.ymodemSize) + "-byte file");
                    answer = std::string(1, kNak);
                }
                break;
            case kFinish:
                record.step = "finish";
                t.mode = TransferState::kNormal;
                break;
            case kHeader: {
                const std::string_view data = unit.substr(3, 128);
                record.length = 128;
                record.checkOk = blockHolds(unit) && unit[1] == 0;
                const bool end = data.find_first_not_of('\0') == std::string_view::npos;
                record.step = end ? "end block" : "header";
                if (!record.checkOk) {
                    answer = std::string(1, kNak);
                } else if (end) {
                    // This only shortens: a file smaller than the header's size is left as it is.
                    if (t.ymodemSize >= 0 && t.firmware.size() > static_cast<size_t>(t.ymodemSize)) {
                        t.firmware.resize(static_cast<size_t>(t.ymodemSize));
                    }
                    answer = std::string(1, kAck);
                } else {
                    const size_t pathEnd = data.find('\0');
                    // With no zero after the size, the field runs to the block's end, and the fill
                    // check at sizeEnd then sees nothing.
                    const size_t sizeEnd = std::min(data.find('\0', pathEnd + 1), data.size());
                    const std::string size(data.substr(pathEnd + 1, sizeEnd - pathEnd - 1));
                    // The path, 00, the size in decimal, then 00 to the end.
                    if (pathEnd == std::string_view::npos || size.empty() ||
                        size.find_first_not_of("0123456789") != std::string::npos ||
                        data.substr(sizeEnd).find_first_not_of('\0') != std::string_view::npos) {
                        t.violations.push_back("YMODEM header not of path, 00, decimal size, 00 fill");
                        answer = std::string(1, kNak);
                        break;
                    }
                    // Example: "fw.bin", 00, "2500", 00 fill gives firmwareName fw.bin and size
                    // 2500. The firmware is then emptied so blocks append from offset 0.
                    t.firmwareName = std::string(data.substr(0, pathEnd));
                    t.ymodemSize = std::strtoll(size.c_str(), nullptr, 10);
                    t.ymodemHeaderTaken = true;
                    t.ymodemBlocks = 0;
                    t.firmware.clear();
                    answer = faults.ymodemHeaderAnswer;
                }
                break;
            }
            default: {  // a data block
                record.step = "data";
                record.length = 1024;
                const unsigned char number = static_cast<unsigned char>(unit[1]);
                record.position = number;
                record.checkOk = blockHolds(unit);
                // Numbers wrap modulo 256: after 255 blocks the next expected number is 0, and a
                // resend repeats the last number taken.
                const unsigned char next = static_cast<unsigned char>((t.ymodemBlocks + 1) & 0xFF);
                const bool again = t.ymodemBlocks > 0 && number == static_cast<unsigned char>(t.ymodemBlocks & 0xFF);
                // A NAK leaves ymodemBlocks unchanged, so only the same number is taken next.
                if (!record.checkOk || !t.ymodemHeaderTaken || (number != next && !again)) {
                    record.checkOk = false;
                    answer = std::string(1, kNak);
                } else if (inFaultRun(record.number, faults.nakBlock, 1)) {
                    answer = std::string(1, kNak);
                } else if (!again && t.ymodemSize >= 0 && !blockFilled(unit, t.ymodemSize, t.ymodemBlocks)) {
                    t.violations.push_back("YMODEM block " + std::to_string(number) +
                                           " not filled with FF after the file's end");
                    answer = std::string(1, kNak);
                } else {
                    if (!again) {
                        // Replaces everything from offset index*1024 on with the 1024 data bytes,
                        // FF fill included until the end block trims it.
                        t.firmware.replace(static_cast<size_t>(t.ymodemBlocks) * 1024, std::string::npos,
                                           unit.substr(3, 1024));
                        ++t.ymodemBlocks;
                    }
                    answer = std::string(1, kAck);
                }
            }
        }
    });
    // From silentFromBlock on, every unit still changes the state and is recorded, but with an
    // empty recorded answer.
    recordAndAnswer(context, record, answer, inFaultRun(record.number, faults.silentFromBlock, -1));
}

}  // namespace quillon::testprinter
