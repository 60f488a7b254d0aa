// The packet transfer: a whole do line naming what follows ("file",
// "font_download" or "ota"), then the slice's offset, its length L and the
// CRC-32 of its bytes (each 4 bytes, little-endian), then the L bytes.
// Answered with 8 bytes: 1B 1C 26, the offset (little-endian, not examined
// by the library), and a result byte: 0 accepted, 1 length error (L above the
// packet length the printer announces), 2 CRC error, or the result a fault
// asks for. Accepted data is written at its offset into the file being
// received; offset 0 starts that file anew.
#pragma once

#include "ExchangeHandler.h"

namespace quillon::testprinter {

class PacketExchange : public ExchangeHandler {
public:
    Match match(std::string_view input) const override;
    void handle(std::string_view unit, ExchangeContext& context) override;
};

}  // namespace quillon::testprinter
