// The printer command line: 1B 1C 26 20, "V1 ", a verb and its arguments,
// CR LF. getval answers the stored value (silence for an unknown key);
// setval stores the value; do lines are recorded. The lines that prepare a
// file transfer are answered as TransferCommands.h says; no other answers.
#pragma once

#include "ExchangeHandler.h"

namespace quillon::testprinter {

class CommandLineExchange : public ExchangeHandler {
public:
    Match match(std::string_view input) const override;
    void handle(std::string_view unit, ExchangeContext& context) override;

    // Splits one whole line into its record (connection left 0).
    static CommandRecord parse(std::string_view line);
};

}  // namespace quillon::testprinter
