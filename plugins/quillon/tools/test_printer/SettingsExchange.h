// The network settings query: the bytes 12 43 45 52 (DC2 'C' 'E' 'R') are
// answered with the configured settings layout.
#pragma once

#include "ExchangeHandler.h"

namespace quillon::testprinter {

class SettingsExchange : public ExchangeHandler {
public:
    Match match(std::string_view input) const override;
    void handle(std::string_view unit, ExchangeContext& context) override;
};

}  // namespace quillon::testprinter
