#pragma once
// A tiny generator of numbers from a seed (SplitMix64): the same seed gives
// the same numbers on every platform and library, which std's distributions
// do not promise.

#include <cstdint>

namespace emu {

class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : state(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // A number in [from, to).
    float between(float from, float to) {
        const double unit = static_cast<double>(next() >> 11) * 0x1.0p-53;
        return from + static_cast<float>(unit * (to - from));
    }

    // A whole number in [0, count).
    int below(int count) { return static_cast<int>(next() % static_cast<std::uint64_t>(count)); }

private:
    std::uint64_t state;
};

}  // namespace emu
