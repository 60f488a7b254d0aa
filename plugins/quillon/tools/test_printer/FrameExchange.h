// The frame transfer: frames of P + 12 bytes: DD CC BB AA, the frame index
// (4 bytes), the data length L (2 bytes), a data area of P bytes holding the
// L data bytes and fill, and the byte sum of everything before it (2 bytes,
// all little-endian). P is not in the frame: the handshake before the frames
// names it (1024 after do "download", 64512 for the "application" category,
// 4096 after do "font_download_quick", the model's font frame size after
// 12 46) together with the fill (00 for stored files, FF for applications
// and fonts); without any handshake the first frame whose sum holds settles
// the size and any fill goes.
//
// Answered with 12 bytes: the frame's bytes 0 to 7, 00 00, and the byte sum
// of those 10 bytes. A frame whose sum fails, or that a fault refuses, is
// answered with 01 00 in bytes 8 and 9 (with the sum over them), which asks
// the library to send it again; so is a frame of another size than the
// handshake named, or with other fill, and each of those is a violation.
// Accepted data is written at index × P into the file being received; index
// 0 starts it anew.
#pragma once

#include "ExchangeHandler.h"

namespace quillon::testprinter {

class FrameExchange : public ExchangeHandler {
public:
    explicit FrameExchange(PrinterState& state) : state_(state) {}
    Match match(std::string_view input) const override;
    void handle(std::string_view unit, ExchangeContext& context) override;

private:
    PrinterState& state_;
};

}  // namespace quillon::testprinter
