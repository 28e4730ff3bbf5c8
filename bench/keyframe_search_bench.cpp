// The keyframe read of a capture start, on a 64 MiB export: in memory and
// streamed from a file.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "capture/keyframe_search.h"

namespace {

// Times FindKeyframes on one 64 MiB export, once held in memory and once streamed from a temporary
// file written from the same bytes. Export builds the bytes on its first call and later calls
// reuse them. Each benchmark reports iterations times the export size as bytes processed.
constexpr std::size_t FileSize = std::size_t{64} << 20;

// Random bytes with a marker (and a frame number) every 4 MiB.
const std::vector<std::uint8_t>& Export() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(FileSize);
        // A fixed seed gives every run the same bytes.
        std::mt19937_64 random(1);
        for (auto& x : b) x = static_cast<std::uint8_t>(random());
        const std::uint8_t marker[] = {0x00, 0x55, 0x73, 0x65, 0x72, 0x00, 0x34, 0x12};
        // Starts at offset 1000 and steps 4 MiB while the marker fits: 16 markers, the last at 60
        // MiB + 1000.
        for (std::size_t at = 1000; at + sizeof marker < b.size(); at += std::size_t{4} << 20)
            std::copy(std::begin(marker), std::end(marker), b.begin() + static_cast<long>(at));
        return b;
    }();
    return bytes;
}

void KeyframesInMemory(benchmark::State& state) {
    const auto& bytes = Export();
    for (auto _ : state) benchmark::DoNotOptimize(FindKeyframes(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(KeyframesInMemory)->Unit(benchmark::kMillisecond);

void KeyframesStreamedFromFile(benchmark::State& state) {
    const auto file = std::filesystem::temp_directory_path() / "seatswap-keyframe-bench.replay";
    {
        // The enclosing block closes the stream, so the file is complete before the loop reads it.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(Export().data()), static_cast<std::streamsize>(FileSize));
    }
    for (auto _ : state) {
        // Reopened each iteration so every read starts at the beginning; the open is timed too.
        std::ifstream in(file, std::ios::binary);
        benchmark::DoNotOptimize(FindKeyframes(in));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(FileSize));
    std::filesystem::remove(file);
}
BENCHMARK(KeyframesStreamedFromFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
