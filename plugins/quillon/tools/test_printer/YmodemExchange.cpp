#include "YmodemExchange.h"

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
constexpr size_t kHeaderBlock = 133;
constexpr size_t kDataBlock = 1029;

size_t unitLength(char first) {
    switch (first) {
        case kStart:
        case kEot:
        case kFinish: return 1;
        case kHeader: return kHeaderBlock;
        case kData: return kDataBlock;
        default: return 0;
    }
}

// Block number, its complement and the CRC of the data field.
bool blockHolds(std::string_view block) {
    const size_t data = block.size() - 5;
    const unsigned char number = static_cast<unsigned char>(block[1]);
    const unsigned char complement = static_cast<unsigned char>(block[2]);
    return static_cast<unsigned char>(0xFF - number) == complement &&
           readLe16(block, 3 + data) == blockCrc16(block.substr(3, data));
}

}  // namespace

Match YmodemExchange::match(std::string_view input) const {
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
                    if (t.ymodemSize >= 0 && t.firmware.size() > static_cast<size_t>(t.ymodemSize)) {
                        t.firmware.resize(static_cast<size_t>(t.ymodemSize));
                    }
                    answer = std::string(1, kAck);
                } else {
                    const size_t pathEnd = data.find('\0');
                    t.firmwareName = std::string(data.substr(0, pathEnd));
                    const std::string size(data.substr(pathEnd + 1, data.find('\0', pathEnd + 1) - pathEnd - 1));
                    t.ymodemSize = size.empty() ? -1 : std::strtoll(size.c_str(), nullptr, 10);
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
                const unsigned char next = static_cast<unsigned char>((t.ymodemBlocks + 1) & 0xFF);
                const bool again = t.ymodemBlocks > 0 && number == static_cast<unsigned char>(t.ymodemBlocks & 0xFF);
                if (!record.checkOk || !t.ymodemHeaderTaken || (number != next && !again)) {
                    record.checkOk = false;
                    answer = std::string(1, kNak);
                } else {
                    if (!again) {
                        t.firmware.replace(static_cast<size_t>(t.ymodemBlocks) * 1024, std::string::npos,
                                           unit.substr(3, 1024));
                        ++t.ymodemBlocks;
                    }
                    answer = std::string(1, kAck);
                }
            }
        }
    });
    recordAndAnswer(context, record, answer, inFaultRun(record.number, faults.silentFromBlock, -1));
}

}  // namespace quillon::testprinter
