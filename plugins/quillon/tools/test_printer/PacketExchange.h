// The packet transfer: a whole do line naming what follows ("file",
// "font_download" or "ota"), then the slice's offset, its length L and the
// CRC-32 of its bytes (each 4 bytes, little-endian), then the L bytes.
// Answered with 8 bytes: 1B 1C 26, the offset (little-endian, not examined
// by the library), and a result byte: 0 accepted, 2 CRC error, 1 length
// error, 5 failure, or the result a fault asks for. Refused as length errors,
// each with a violation: a slice that does not continue the file (offset 0
// starts it anew); once the printer has named a packet length, a slice
// longer than it or at an offset that is no multiple of it; a slice beyond
// the length "file_info" announced. Refused as failures: do "file" packets
// with no file announced, and do "ota" packets outside the OTA modes (after
// do "enter_ota" or do "wifi_enter_ota"). Accepted data is written at its
// offset into the file being received.
#pragma once

#include "ExchangeHandler.h"

namespace quillon::testprinter {

class PacketExchange : public ExchangeHandler {
public:
    Match match(std::string_view input) const override;
    void handle(std::string_view unit, ExchangeContext& context) override;
};

}  // namespace quillon::testprinter
