#pragma once
// Floats printed in JSON as their shortest decimal, so 29.97 reads 29.97 and not 29.969999313354492.

#include <charconv>

namespace replay::file {

inline double ShortestDecimal(float value) {
    char text[32];
    const auto printed = std::to_chars(text, text + sizeof text, value);
    double asDouble = value;
    std::from_chars(text, printed.ptr, asDouble);
    return asDouble;
}

}  // namespace replay::file
