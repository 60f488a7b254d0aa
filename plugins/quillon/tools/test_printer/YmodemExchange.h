// YMODEM, after the switch 1D 75 55 AA (the library reconnects in between):
//   31                 -> 43 ('C')
//   header block       -> 06 43: 01 00 FF, 128 data bytes (the path text, 00,
//                         the size in decimal, 00 fill), CRC-16 low byte first.
//                         The library waits for two bytes with an 06 among
//                         them, so the printer sends ACK and a new 'C' as a
//                         YMODEM receiver does (TransferFaults::
//                         ymodemHeaderAnswer gives the other reading, 06 alone).
//   data block         -> 06: 02, number, FF - number, 1024 data bytes (FF
//                         after the file's end), CRC-16 low byte first;
//                         numbers count from 1 modulo 256. The block before
//                         again (a resend) -> 06, not written twice.
//   04                 -> 06 once the file's blocks are in: its size divided
//                         by 1024, plus one (a file of whole blocks ends with
//                         a block of FF)
//   end block          -> 06: a header block of 128 zero bytes; the file is
//                         cut to the header's size
//   33                 -> nothing; YMODEM ends
// A block whose CRC, number or complement is wrong is answered 15 (NAK); so
// are a header, a block or a 04 that break the layouts above, each kept as a
// violation.
#pragma once

#include "ExchangeHandler.h"

namespace quillon::testprinter {

class YmodemExchange : public ExchangeHandler {
public:
    explicit YmodemExchange(PrinterState& state) : state_(state) {}
    Match match(std::string_view input) const override;
    void handle(std::string_view unit, ExchangeContext& context) override;

private:
    PrinterState& state_;
};

}  // namespace quillon::testprinter
