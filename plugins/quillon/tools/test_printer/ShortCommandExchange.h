// The printer's short byte commands of the file transfers, outside the
// command line:
//   12 46 (DC2 'F')   the font handshake: "OK" ("NG" when refused); frames of
//                     1024 or 2048 data bytes of a font follow
//   1D 75 55 AA       switch to YMODEM: the next connection's 31 starts it;
//                     no answer (the connection ends when
//                     TransferFaults::dropOnFirmwareMode)
//   5E 45 4E 44       "^END", the end of the OTA packets after do "enter_ota";
//                     no answer (taken only in that mode, print data otherwise)
// Each is recorded as a command with the verb "font", "ymodem" or "end".
#pragma once

#include "ExchangeHandler.h"

namespace quillon::testprinter {

class ShortCommandExchange : public ExchangeHandler {
public:
    explicit ShortCommandExchange(PrinterState& state) : state_(state) {}
    Match match(std::string_view input) const override;
    void handle(std::string_view unit, ExchangeContext& context) override;

private:
    PrinterState& state_;
};

}  // namespace quillon::testprinter
