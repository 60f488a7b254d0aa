/*
 * Builds the exact bytes the tests send to the test printer and the answers they expect back. It
 * covers command lines behind the seven-byte kIntro, offset packets carrying a CRC-32, fixed-area
 * frames closed by a 16-bit byte sum, YMODEM blocks with a CRC-16, and DFU headers. le32 and le16
 * lay out every multi-byte field low byte first. The three checksums are computed bit by bit, so
 * the tests can compare them with the printer's own functions. pattern supplies seeded filler data
 * for the transfers.
 */
#include "transfer_units.h"

namespace units {

const std::string kIntro("\x1B\x1C\x26\x20V1 ", 7);

uint32_t crc32(const std::string& bytes) {
    uint32_t crc = 0;  // this family starts the register at 0
    for (const unsigned char b : bytes) {
        crc ^= b;
        // Bits are taken least significant first, and the register is inverted once at the end.
        // Together with the start value of 0, this is what transfer_checks_test pins: "abc" gives
        // 0x359A672F.
        for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
    }
    return ~crc;
}

uint16_t sum16(const std::string& bytes) {
    unsigned sum = 0;
    // The mask wraps the sum at every step, so the result is the byte sum modulo 65536. For "abc":
    // 97 + 98 + 99 = 294 = 0x0126.
    for (const unsigned char b : bytes) sum = (sum + b) & 0xFFFF;
    return static_cast<uint16_t>(sum);
}

uint16_t crc16(const std::string& bytes) {
    // The augmented form: message bits, then 16 zero bits, shifted in.
    unsigned reg = 0;
    auto step = [&](unsigned bit) {
        const bool top = reg & 0x8000;
        reg = ((reg << 1) | bit) & 0xFFFF;
        if (top) reg ^= 0x1021;
    };
    for (const unsigned char b : bytes) {
        for (int i = 7; i >= 0; --i) step((b >> i) & 1);
    }
    // Sixteen zero steps push every message bit through the register. With all-zero data the
    // register never picks up a set top bit, so the result is 0, as the 128-zero check expects.
    for (int i = 0; i < 16; ++i) step(0);
    return static_cast<uint16_t>(reg);
}

// Low byte first: le32(0x01020304) gives the bytes 04 03 02 01.
std::string le32(uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

std::string le16(uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }

std::string doLine(const std::string& arguments) { return kIntro + "do " + arguments + "\r\n"; }
std::string getval(const std::string& key) { return kIntro + "getval \"" + key + "\"\r\n"; }
std::string setval(const std::string& key, const std::string& value) {
    return kIntro + "setval \"" + key + "\" \"" + value + "\"\r\n";
}

// Layout: the do line, then offset, slice length and CRC as 32-bit little-endian fields, then the
// slice. The addition of crcDelta wraps modulo 2^32, so any non-zero delta spoils the CRC.
std::string packet(const std::string& word, uint32_t offset, const std::string& slice, uint32_t crcDelta) {
    return doLine("\"" + word + "\"") + le32(offset) + le32(static_cast<uint32_t>(slice.size())) +
           le32(crc32(slice) + crcDelta) + slice;
}

// Three fixed bytes, four offset bytes and the result byte make the 8 bytes that the tests
// receive.
std::string packetAnswer(uint32_t offset, char result) { return std::string("\x1B\x1C\x26", 3) + le32(offset) + result; }

// area must be at least slice.size(), or the fill count wraps. frame(0, "abc", 1024, '\0') is 4 +
// 4 + 2 + 1024 + 2 = 1036 bytes. The sum covers everything before it, plus sumDelta.
std::string frame(uint32_t index, const std::string& slice, size_t area, char fill, uint16_t sumDelta) {
    std::string f = std::string("\xDD\xCC\xBB\xAA", 4) + le32(index) + le16(static_cast<uint16_t>(slice.size())) +
                    slice + std::string(area - slice.size(), fill);
    return f + le16(static_cast<uint16_t>(sum16(f) + sumDelta));
}

std::string frameAnswer(const std::string& frame, bool accepted) {
    // The answer reuses the frame's first 8 bytes (the marker and the index) and appends a 2-byte
    // status. It then appends the byte sum of those 10 bytes, for 12 in all.
    const std::string head = frame.substr(0, 8) + (accepted ? std::string(2, '\0') : std::string("\x01\x00", 2));
    return head + le16(sum16(head));
}

// Block 0 holds the path, a NUL and the decimal size, zero-padded to 128 bytes. With the 3 lead
// bytes and the 2 CRC bytes, it is 133 bytes long.
std::string ymodemHeader(const std::string& path, size_t size) {
    std::string data = path + '\0' + std::to_string(size);
    data.resize(128, '\0');
    return std::string("\x01\x00\xFF", 3) + data + le16(crc16(data));
}

std::string ymodemData(unsigned char number, const std::string& bytes) {
    std::string data = bytes;
    data.resize(1024, '\xFF');
    // The block number is followed by 0xFF - number. The data is padded with 0xFF up to 1024
    // bytes.
    return std::string{'\x02', static_cast<char>(number), static_cast<char>(0xFF - number)} + data + le16(crc16(data));
}

// The data and CRC are all zeros. This agrees with crc16 of 128 zero bytes, which is 0.
std::string ymodemEnd() { return std::string("\x01\x00\xFF", 3) + std::string(130, '\0'); }

std::string dfuHeader(uint32_t imageLength, char marker) {
    std::string header(76, marker);
    // The marker fills all 76 bytes except bytes 4 to 7, which hold the length.
    header.replace(4, 4, le32(imageLength));
    return header;
}

std::string pattern(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    // The seed is mixed into the starting state. Each output byte is then the low byte of bits 16
    // and up of a linear congruential step.
    uint32_t x = seed * 2654435761u + 1;
    for (char& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<char>(x >> 16);
    }
    return bytes;
}

}  // namespace units
