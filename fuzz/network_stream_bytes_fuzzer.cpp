// The network stream decoder on any stream bytes behind the header and lists of
// a real replay file, so the mutations reach the frames rather than the container.
//
// SEATSWAP_FUZZ_BASE_REPLAYS names a folder of real replay files; the first
// byte of an input picks one of them, the rest is its stream. When
// SEATSWAP_FUZZ_STREAM_SEEDS names a folder, the real streams are written
// there first as seeds (scripts/run-fuzz.sh does both).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "replay/network_stream/network_stream_decoder.h"
#include "replay/network_stream/replay_file_input.h"
#include "replay/file/reader.h"
#include "fuzz/decoded_replay_check.h"

namespace {

// Streams longer than this are left out as seeds: each run decodes the whole input.
constexpr std::size_t LongestSeedStream = 256 * 1024;

std::vector<replay::file::ReplayFile>& BaseReplays() {
    static std::vector<replay::file::ReplayFile> replays;
    return replays;
}

void LoadBaseReplays(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".replay") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        auto read = replay::file::ReadReplayFile(file);
        if (read.ok()) BaseReplays().push_back(std::move(*read.replay));
    }
}

void WriteSeeds(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    for (std::size_t i = 0; i < BaseReplays().size() && i < 256; ++i) {
        const std::vector<std::uint8_t>& stream = BaseReplays()[i].networkStream;
        if (stream.size() > LongestSeedStream) continue;
        std::ofstream out(folder / ("stream-" + std::to_string(i)), std::ios::binary | std::ios::trunc);
        const char pick = static_cast<char>(i);
        out.write(&pick, 1);
        out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    const char* bases = std::getenv("SEATSWAP_FUZZ_BASE_REPLAYS");
    if (bases == nullptr || !std::filesystem::is_directory(bases)) {
        std::fprintf(stderr, "SEATSWAP_FUZZ_BASE_REPLAYS must name a folder of replay files\n");
        std::exit(2);
    }
    LoadBaseReplays(bases);
    if (BaseReplays().empty()) {
        std::fprintf(stderr, "no readable replay file in %s\n", bases);
        std::exit(2);
    }
    if (const char* seeds = std::getenv("SEATSWAP_FUZZ_STREAM_SEEDS"); seeds != nullptr) WriteSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto& base = BaseReplays()[data[0] % BaseReplays().size()];
    replay::stream::NetworkStreamInput input = replay::stream::FromReplayFile(base);
    input.stream = std::span<const std::uint8_t>(data + 1, size - 1);
    const replay::stream::DecodedReplay decoded = replay::stream::DecodeNetworkStream(input);
    CheckDecodedReplay(decoded);
    CheckDecodeWithoutMotionAgrees(input, decoded);
    return 0;
}
