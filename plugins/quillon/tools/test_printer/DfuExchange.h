// DFU image files, after do "dfu": records of a 76-byte header (bytes 4 to 7
// the image length L, little-endian) and L image bytes, which the library
// sends in chunks of 1024 without waiting between them.
//   header -> one byte: 0 accepted, else the error a fault asks for (1 type,
//             2 head, 3 CRC, 4 storage, 5 storage check, 6 name)
//   image  -> one byte likewise, once the whole image is in: the library
//             reads one answer per image, not per chunk (a byte per chunk
//             would pile up before the library reads);
//             TransferFaults::dfuAnswerEachChunk gives the other reading,
//             one byte per 1024-byte chunk
// An image of length 0 is answered right after its header's answer. The
// firmware received is the records as they came: the whole file. A command
// line where a header is due is an ordinary command line.
#pragma once

#include "ExchangeHandler.h"

namespace quillon::testprinter {

class DfuExchange : public ExchangeHandler {
public:
    explicit DfuExchange(PrinterState& state) : state_(state) {}
    Match match(std::string_view input) const override;
    void handle(std::string_view unit, ExchangeContext& context) override;

private:
    PrinterState& state_;
};

}  // namespace quillon::testprinter
