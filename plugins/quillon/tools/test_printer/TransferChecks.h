// The checks the printer applies to the units of a file transfer, computed
// the way the printer family does (not always the published variants).
#pragma once

#include <cstdint>
#include <string_view>

namespace quillon::testprinter {

// CRC-32 of a packet's data: the reflected table of 0xEDB88320 with the
// register starting at 0 (not all ones), the result inverted. "abc" gives
// 0x359A672F.
uint32_t packetCrc32(std::string_view bytes);

// Byte sum of a frame, modulo 65536. "abc" gives 0x0126.
uint16_t byteSum16(std::string_view bytes);

// CRC-16/XMODEM of a YMODEM block's data (polynomial 0x1021, register 0).
// "abc" gives 0x9DD6.
uint16_t blockCrc16(std::string_view bytes);

// Little-endian numbers inside a unit.
uint32_t readLe32(std::string_view bytes, size_t at);
uint16_t readLe16(std::string_view bytes, size_t at);
void appendLe32(std::string& out, uint32_t value);
void appendLe16(std::string& out, uint16_t value);

}  // namespace quillon::testprinter
