/*
 * Records each transfer unit in the shared TransferState before its answer goes out, either whole
 * or in two timed pieces. Also tests an arrival number against a fault run.
 */
#include "TransferUnits.h"

#include "PrinterState.h"

namespace quillon::testprinter {

void recordAndAnswer(ExchangeContext& context, TransferRecord record, const std::string& answer, bool silent) {
    PrinterState& state = context.state();
    record.connection = context.connection();
    record.answer = silent ? std::string() : answer;
    state.transfer([&](TransferState& t) { t.records.push_back(record); });
    context.reply(answer, state.transferReplyStyle(silent));
}

void recordAndAnswer(ExchangeContext& context, TransferRecord record, const std::string& answer, bool silent,
                     size_t splitAt, int gapMs) {
    PrinterState& state = context.state();
    record.connection = context.connection();
    record.answer = silent ? std::string() : answer;
    state.transfer([&](TransferState& t) { t.records.push_back(record); });
    ReplyStyle style = state.transferReplyStyle(silent);
    context.reply(answer.substr(0, splitAt), style);
    // Only the second piece gets gapMs; the first keeps the style's own delay.
    style.delayMs = gapMs;
    context.reply(answer.substr(splitAt), style);
}

bool inFaultRun(long long number, long long from, long long times) {
    // From 3 with times 2 matches 3 and 4; times -1 matches 3 and every later number.
    return from >= 0 && number >= from && (times < 0 || number < from + times);
}

}  // namespace quillon::testprinter
