// The library's side of the file transfers, built byte by byte from the
// printer family's layouts, with checksums computed bit by bit (apart from
// the printer's table-driven ones).
#pragma once

#include <cstdint>
#include <string>

namespace units {

extern const std::string kIntro;  // 1B 1C 26 20 "V1 "

uint32_t crc32(const std::string& bytes);
uint16_t sum16(const std::string& bytes);
uint16_t crc16(const std::string& bytes);
std::string le32(uint32_t value);
std::string le16(uint16_t value);

std::string doLine(const std::string& arguments);  // kIntro + "do " + arguments + CR LF
std::string getval(const std::string& key);
std::string setval(const std::string& key, const std::string& value);

// A packet behind the do line of word, with a CRC that is right unless
// `crcDelta` spoils it.
std::string packet(const std::string& word, uint32_t offset, const std::string& slice, uint32_t crcDelta = 0);
// The 8-byte answer expected for a packet.
std::string packetAnswer(uint32_t offset, char result);

// Frame `index` of `area` data bytes holding slice, the rest `fill`.
std::string frame(uint32_t index, const std::string& slice, size_t area, char fill, uint16_t sumDelta = 0);
// The 12-byte answer: accepted (00 00) or refused (01 00).
std::string frameAnswer(const std::string& frame, bool accepted);

// YMODEM blocks; CRC low byte first.
std::string ymodemHeader(const std::string& path, size_t size);
std::string ymodemData(unsigned char number, const std::string& bytes);
std::string ymodemEnd();

// A DFU record: 76-byte header with the image length in bytes 4 to 7.
std::string dfuHeader(uint32_t imageLength, char marker);

// Bytes that vary (no long runs, every value), seeded.
std::string pattern(size_t size, unsigned seed);

}  // namespace units
