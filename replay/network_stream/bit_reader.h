#pragma once
// Reads the network stream's fields: least significant bit first, at any bit position.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>

namespace replay::stream {

// Thrown by the stream readers; the decoder turns it into its error value with the frame number.
struct StreamError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

static_assert(std::endian::native == std::endian::little, "the stream is read as little-endian words");

class BitReader {
public:
    // Reads the bytes where they are (no copy: a stream is megabytes); they must outlive the reader.
    explicit BitReader(std::span<const std::uint8_t> bytes)
        : bytes_(bytes.data()), endBit_(static_cast<std::uint64_t>(bytes.size()) * 8),
          wordEndBit_(bytes.size() >= 8 ? (static_cast<std::uint64_t>(bytes.size()) - 7) * 8 : 0) {}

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

    // Up to 57 bits.
    std::uint64_t wide(unsigned count) {
        const std::uint64_t value = peek(count) & ((std::uint64_t{1} << count) - 1);
        pos_ += count;
        return value;
    }

    // Up to 32 bits.
    std::uint32_t bits(unsigned count) { return static_cast<std::uint32_t>(wide(count)); }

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
        // Both parts from one look: the top bit is read only where it can still be set.
        const std::uint64_t word = peek(width);
        auto value = static_cast<std::uint32_t>(word & (top - 1));
        pos_ += width;
        if (value + top < bound) {
            if (pos_ >= endBit_) [[unlikely]]
                throwEndOfStream(1);
            if ((word >> width) & 1u) value += top;
            ++pos_;
        }
        return value;
    }

private:
    [[noreturn, gnu::cold, gnu::noinline]] void throwEndOfStream(std::uint64_t bits) const {
        throw StreamError("the network stream ends in the middle of a value (bit " + std::to_string(pos_) + " of " +
                          std::to_string(endBit_) + ", " + std::to_string(bits) + " more needed)");
    }

    // At least the next 57 bits from the current position, of which `count` must be in the stream;
    // past the end they read as zeros. One check where a whole word can be loaded: then 57 are there.
    std::uint64_t peek(unsigned count) const {
        std::uint64_t word = 0;
        if (pos_ < wordEndBit_) [[likely]] {
            std::memcpy(&word, bytes_ + (pos_ >> 3), 8);
        } else {
            require(count);
            const std::uint64_t byte = pos_ >> 3;
            const std::uint64_t end = endBit_ >> 3;
            if (byte < end) std::memcpy(&word, bytes_ + byte, static_cast<std::size_t>(end - byte));
        }
        return word >> (pos_ & 7);
    }

    const std::uint8_t* bytes_;
    std::uint64_t endBit_;
    std::uint64_t wordEndBit_;  // below it, a whole word can be loaded
    std::uint64_t pos_ = 0;
};

}  // namespace replay::stream
