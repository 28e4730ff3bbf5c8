// The keyframe read on any bytes: the in-memory search, the chunked stream
// search at several chunk sizes and the read defined on the hex dump agree.

#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "capture/keyframe_search.h"
#include "fuzz/fuzz_check.h"
#include "tests/support/keyframe_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const std::vector<std::int32_t> whole = FindKeyframes(bytes);
    FUZZ_CHECK(whole == seatswap::test::ReferenceKeyframes(bytes), "the search differs from the hex-dump read");
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{5}, std::size_t{9}, std::size_t{64}}) {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        FUZZ_CHECK(FindKeyframes(in, chunk) == whole, "a chunked read differs from the whole read");
    }
    return 0;
}
