/*
 * Computes three checksums: a table-driven reflected CRC-32, a plain byte sum cut to 16 bits, and
 * a bitwise CRC-16. The CRC-16 shifts each byte in from its top bit down, then feeds 16 zero bits.
 */
#include "plugins/quillon/printer/download/Checksums.h"

#include <array>

namespace {

std::array<std::uint32_t, 256> makeCrc32Table()
{
    std::array<std::uint32_t, 256> table{};
    // Each table entry is the register after eight shift steps of that byte value.
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

}  // namespace

std::uint32_t calcCrc32(const std::string& bytes, std::size_t start, std::size_t length)
{
    // The function-local static is built once, on the first call.
    static const std::array<std::uint32_t, 256> table = makeCrc32Table();
    std::uint32_t crc = 0;
    // Reading through unsigned char makes bytes above 0x7F index entries 128 to 255 rather than
    // going negative.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + start;
    for (std::size_t i = 0; i < length; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::uint16_t calcSum16(const std::string& bytes, std::size_t start, std::size_t length)
{
    std::uint32_t sum = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + start;
    for (std::size_t i = 0; i < length; ++i)
        sum += p[i];
    // The sum is held in 32 bits and cut at the end. For example, 300 bytes of 0xFF sum to 76500
    // and return 10964.
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

std::uint16_t calcCrc16(const std::string& bytes, std::uint16_t length)
{
    std::uint32_t reg = 0;
    auto step = [&reg](unsigned bit) {
        const bool top = (reg & 0x8000) != 0;
        // The new bit enters from the right. When the bit shifted out at the top was set, the
        // polynomial is XORed in.
        reg = ((reg << 1) | bit) & 0xFFFF;
        if (top)
            reg ^= 0x1021;
    };
    for (std::uint16_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        for (int b = 7; b >= 0; --b)
            step((byte >> b) & 1u);
    }
    // The 16 zero bits push the last message bits through the register before it is read.
    for (int b = 0; b < 16; ++b)
        step(0);
    return static_cast<std::uint16_t>(reg);
}
