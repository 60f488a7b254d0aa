// The download engine's three checksums.
#pragma once

#include <cstdint>
#include <string>

// Reflected CRC-32 (polynomial 0xEDB88320) with the register starting at 0
// and the result inverted: "abc" gives 0x359A672F.
std::uint32_t calcCrc32(const std::string& bytes, std::size_t start, std::size_t length);
// The bytes' sum modulo 65536: "abc" gives 0x0126. start + length must lie
// within bytes.
std::uint16_t calcSum16(const std::string& bytes, std::size_t start, std::size_t length);
// CRC-16/XMODEM (polynomial 0x1021, register 0): "abc" gives 0x9DD6.
std::uint16_t calcCrc16(const std::string& bytes, std::uint16_t length);
