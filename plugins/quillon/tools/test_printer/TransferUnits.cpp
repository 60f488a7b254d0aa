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

bool inFaultRun(long long number, long long from, long long times) {
    return from >= 0 && number >= from && (times < 0 || number < from + times);
}

}  // namespace quillon::testprinter
