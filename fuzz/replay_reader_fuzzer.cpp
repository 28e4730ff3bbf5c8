// Replay files of any bytes: the reader says what is wrong instead of failing,
// what it reads takes the viewer's look at its facts, and a file it reads to
// the end writes back into one that reads the same.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "replay/file/reader.h"
#include "replay/file/replay_facts.h"
#include "replay/file/writer.h"
#include "fuzz/fuzz_check.h"

using replay::file::EncodeReplay;
using replay::file::ReadReplay;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto read = ReadReplay(std::span<const std::uint8_t>(data, size), "fuzz.replay");
    FUZZ_CHECK(read.replay.has_value() || !read.error.empty(), "a file that did not read names no error");
    if (!read.replay) return 0;
    (void)replay::file::FactsOf(*read.replay);

    // Written back, it reads whole and with both checksums right, and writes the same bytes again.
    const std::vector<std::uint8_t> written = EncodeReplay(*read.replay);
    const auto reread = ReadReplay(written, "written.replay");
    FUZZ_CHECK(reread.ok(), "a replay written back does not read");
    FUZZ_CHECK(EncodeReplay(*reread.replay) == written, "a replay written back reads as another");
    return 0;
}
