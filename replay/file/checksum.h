#pragma once
// The checksum that guards a replay file's header and body.

#include <cstdint>
#include <span>

namespace replay::file {

// CRC-32, polynomial 0x04C11DB7 taken most significant bit first, register
// starting at 0x10340DFE, result XORed with 0xFFFFFFFF.
std::uint32_t ReplayChecksum(std::span<const std::uint8_t> bytes);

}  // namespace replay::file
