#pragma once
// Reads the network stream's fields: least significant bit first, at any bit position.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>

namespace emu {

// Thrown by the stream readers; the decoder turns it into its error value with the frame number.
struct StreamError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

static_assert(std::endian::native == std::endian::little, "the stream is read as little-endian words");

class BitReader {
public:
    // Reads the bytes where they are (no copy: a stream is megabytes); they must outlive the reader.
    explicit BitReader(std::span<const std::uint8_t> bytes)
        : bytes_(bytes.data()), size_(bytes.size()), endBit_(static_cast<std::uint64_t>(bytes.size()) * 8) {}

    std::uint64_t position() const { return pos_; }
    std::uint64_t remaining() const { return endBit_ - pos_; }

    // Every read checks the remaining bits first, so no loop can run past the end.
    void require(std::uint64_t bits) const {
        if (bits > remaining()) [[unlikely]]
            throwEndOfStream(bits);
    }

    void skip(std::uint64_t bits) {
        require(bits);
        pos_ += bits;
    }

    bool bit() {
        require(1);
        const bool value = (bytes_[pos_ >> 3] >> (pos_ & 7)) & 1u;
        ++pos_;
        return value;
    }

    // Up to 32 bits.
    std::uint32_t bits(unsigned count) {
        require(count);
        const std::uint64_t value = peek56() & ((std::uint64_t{1} << count) - 1);
        pos_ += count;
        return static_cast<std::uint32_t>(value);
    }

    std::uint8_t u8() { return static_cast<std::uint8_t>(bits(8)); }
    std::uint32_t u32() { return bits(32); }
    std::int32_t i32() { return static_cast<std::int32_t>(bits(32)); }
    std::uint64_t u64() {
        require(64);
        const std::uint64_t low = bits(32);
        return low | (std::uint64_t{bits(32)} << 32);
    }
    float f32() { return std::bit_cast<float>(bits(32)); }

    // An integer in [0, bound): floor(log2 bound) bits, plus a top bit when it can still be set.
    std::uint32_t bounded(std::uint32_t bound) {
        if (bound <= 1) return 0;
        const unsigned width = static_cast<unsigned>(std::bit_width(bound)) - 1;
        const std::uint32_t top = std::uint32_t{1} << width;
        std::uint32_t value = bits(width);
        if (value + top < bound && bit()) value += top;
        return value;
    }

private:
    [[noreturn, gnu::cold, gnu::noinline]] void throwEndOfStream(std::uint64_t bits) const {
        throw StreamError("the network stream ends in the middle of a value (bit " + std::to_string(pos_) + " of " +
                          std::to_string(endBit_) + ", " + std::to_string(bits) + " more needed)");
    }

    // The next 57 or more bits from the current position (zeros past the end).
    std::uint64_t peek56() const {
        const std::size_t byte = static_cast<std::size_t>(pos_ >> 3);
        std::uint64_t word = 0;
        if (byte + 8 <= size_) [[likely]]
            std::memcpy(&word, bytes_ + byte, 8);
        else if (byte < size_)
            std::memcpy(&word, bytes_ + byte, size_ - byte);
        return word >> (pos_ & 7);
    }

    const std::uint8_t* bytes_;
    std::size_t size_;
    std::uint64_t endBit_;
    std::uint64_t pos_ = 0;
};

}  // namespace emu
