/*
 * Computes the checks and little-endian field access used on the units of a file transfer: a
 * table-driven CRC-32 whose table is built once, a 16-bit byte sum, a bitwise CRC-16, and 32- and
 * 16-bit little-endian reads and appends. The readers do no bounds checks, so a caller must make
 * sure that bytes[at + 3] (or bytes[at + 1]) exists.
 */
#include "TransferChecks.h"

#include <array>
#include <string>

namespace quillon::testprinter {

namespace {

std::array<uint32_t, 256> makeCrc32Table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        // Each entry is its index pushed through eight reflected steps: shift right, and XOR the
        // polynomial whenever the bit shifted out was 1.
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

}  // namespace

uint32_t packetCrc32(std::string_view bytes) {
    // A function-local static, so the table is built on the first call only, and that
    // initialisation is thread-safe in C++11.
    static const std::array<uint32_t, 256> table = makeCrc32Table();
    uint32_t crc = 0;
    for (const char b : bytes) crc = table[(crc ^ static_cast<unsigned char>(b)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

uint16_t byteSum16(std::string_view bytes) {
    uint32_t sum = 0;
    for (const char b : bytes) sum += static_cast<unsigned char>(b);
    // Truncation keeps the sum modulo 65536: 300 bytes of 0xFF sum to 76500, which gives 10964
    // (0x2AD4).
    return static_cast<uint16_t>(sum);
}

uint16_t blockCrc16(std::string_view bytes) {
    uint16_t crc = 0;
    for (const char b : bytes) {
        crc ^= static_cast<uint16_t>(static_cast<unsigned char>(b) << 8);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

uint32_t readLe32(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    // Byte at+3 is shifted in first, so it ends highest: 00 10 00 00 reads as 0x00001000, which is
    // 4096.
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

uint16_t readLe16(std::string_view bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

void appendLe32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void appendLe16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

}  // namespace quillon::testprinter
