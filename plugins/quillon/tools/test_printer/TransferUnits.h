// Helpers shared by the exchanges of the file transfers.
#pragma once

#include <string>

#include "ExchangeHandler.h"

namespace quillon::testprinter {

// Records the unit with the answer it gets, then sends the answer in the
// printer's reply style with the transfer delay; nothing when silent. The
// record is there before the answer leaves, so a peer that has the answer
// finds the record.
void recordAndAnswer(ExchangeContext& context, TransferRecord record, const std::string& answer, bool silent);
// The same with the answer in two pieces: the bytes before splitAt, then the
// rest gapMs later.
void recordAndAnswer(ExchangeContext& context, TransferRecord record, const std::string& answer, bool silent,
                     size_t splitAt, int gapMs);

// Whether number falls in the run of `times` numbers starting at `from`
// (from negative: no run; times negative: no end).
bool inFaultRun(long long number, long long from, long long times);

}  // namespace quillon::testprinter
