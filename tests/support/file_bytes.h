#pragma once
// A file's bytes, read whole: the tests' one reader of files they compare or search.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace seatswap::test {

// Empty when the file cannot be read.
inline std::vector<std::uint8_t> FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace seatswap::test
