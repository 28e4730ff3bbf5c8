/*
 * Computes the checksum that reader.cpp checks against the stored value of the header and of the
 * body. MakeTables builds eight 256-entry tables at compile time. ReplayChecksum takes eight bytes
 * per step through all eight tables, then handles the last zero to seven bytes one at a time with
 * table 0, and finally XORs the register with FinalXor.
 */
#include "replay/file/checksum.h"

#include <array>

namespace replay::file {

namespace {

constexpr std::uint32_t Polynomial = 0x04C11DB7;
constexpr std::uint32_t InitialRegister = 0x10340DFE;
constexpr std::uint32_t FinalXor = 0xFFFFFFFF;

// Slicing by eight: table k advances the register over a byte followed by k zero bytes,
// so eight bytes take eight look-ups instead of eight dependent steps.
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables MakeTables() {
    Tables tables{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        // The register runs most significant bit first, so the byte starts in the top eight bits.
        // Eight shift-and-XOR steps then give its table 0 entry.
        std::uint32_t reg = byte << 24;
        for (int bit = 0; bit < 8; ++bit) reg = (reg & 0x80000000u) ? (reg << 1) ^ Polynomial : reg << 1;
        tables[0][byte] = reg;
    }
    for (std::size_t k = 1; k < 8; ++k)
        for (std::size_t byte = 0; byte < 256; ++byte) {
            const std::uint32_t previous = tables[k - 1][byte];
            // Each further zero byte shifts the register left by eight and folds the byte pushed
            // out at the top back in through table 0.
            tables[k][byte] = (previous << 8) ^ tables[0][previous >> 24];
        }
    return tables;
}

constexpr Tables Table = MakeTables();

constexpr std::uint32_t BigEndianWord(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

std::uint32_t ReplayChecksum(std::span<const std::uint8_t> bytes) {
    std::uint32_t reg = InitialRegister;
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    for (; left >= 8; left -= 8, p += 8) {
        // The register lines up with the earliest byte in its top bits, so it is XORed into the
        // first four bytes read big-endian. High's top byte still has seven bytes after it, so it
        // looks up Table[7]; low's last byte has none, so it looks up Table[0].
        const std::uint32_t high = reg ^ BigEndianWord(p);
        const std::uint32_t low = BigEndianWord(p + 4);
        reg = Table[7][high >> 24] ^ Table[6][(high >> 16) & 0xFF] ^ Table[5][(high >> 8) & 0xFF] ^
              Table[4][high & 0xFF] ^ Table[3][low >> 24] ^ Table[2][(low >> 16) & 0xFF] ^ Table[1][(low >> 8) & 0xFF] ^
              Table[0][low & 0xFF];
    }
    // Leftover bytes go one at a time: a 13-byte input takes one eight-byte step, then five of
    // these.
    for (; left > 0; --left, ++p) reg = (reg << 8) ^ Table[0][(reg >> 24) ^ *p];
    return reg ^ FinalXor;
}

}  // namespace replay::file
