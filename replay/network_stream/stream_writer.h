#pragma once
// Writes network-stream bits the way the game does (least significant bit first): the inverse of the
// bit reader, field by field.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace replay::stream {

class StreamWriter {
public:
    void bit(bool value) {
        if (count_ % 8 == 0) bytes_.push_back(0);
        if (value) bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (1u << (count_ % 8)));
        ++count_;
    }
    // Any width: bits past the 64 of the value are zero. A byte's worth at a time.
    void bits(unsigned width, std::uint64_t value) {
        for (unsigned done = 0; done < width;) {
            const unsigned used = static_cast<unsigned>(count_ % 8);
            if (used == 0) bytes_.push_back(0);
            const unsigned take = std::min(width - done, 8 - used);
            const std::uint64_t part = done < 64 ? value >> done : 0;
            bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | ((part & ((1u << take) - 1)) << used));
            done += take;
            count_ += take;
        }
    }
    void u8(std::uint8_t value) { bits(8, value); }
    void i32(std::int32_t value) { bits(32, static_cast<std::uint32_t>(value)); }
    void u32(std::uint32_t value) { bits(32, value); }
    void f32(float value) { bits(32, std::bit_cast<std::uint32_t>(value)); }

    // The inverse of the reader's bounded(M): floor(log2 M) bits, plus the top bit when it can be set.
    void bounded(std::uint32_t bound, std::uint32_t value) {
        if (bound <= 1) return;
        const unsigned width = static_cast<unsigned>(std::bit_width(bound)) - 1;
        const std::uint32_t top = 1u << width;
        bits(width, value & (top - 1));
        if ((value & (top - 1)) + top < bound) bit(value >= top);
    }

    // Integer vector with the size field `size` (bound 20 before net version 7, 22 after).
    void vector(std::uint32_t sizeBound, std::uint32_t size, std::int32_t x, std::int32_t y, std::int32_t z) {
        bounded(sizeBound, size);
        const std::int32_t offset = std::int32_t{1} << (size + 1);
        for (std::int32_t component : {x, y, z}) bits(size + 2, static_cast<std::uint32_t>(component + offset));
    }

    void latin1Text(const std::string& text) {
        if (text.empty()) {
            i32(0);
            return;
        }
        i32(static_cast<std::int32_t>(text.size() + 1));
        for (char c : text) u8(static_cast<std::uint8_t>(c));
        u8(0);
    }

    void utf16Text(const std::u16string& text) {
        i32(-static_cast<std::int32_t>(text.size() + 1));
        for (char16_t unit : text) bits(16, unit);
        bits(16, 0);
    }

    void reference(bool isActor, std::int32_t id) {
        bit(isActor);
        i32(id);
    }

    std::uint64_t bitCount() const { return count_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t count_ = 0;
};

}  // namespace replay::stream
