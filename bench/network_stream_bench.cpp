// Decodes of the network stream of the largest replays in the corpus, one core: decodes per second
// (items/s) and file bytes per second, keeping every frame (as the viewer does), keeping none (the
// decode alone), and keeping none without motion (the conversion's first pass).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/registration.h"
#include "replay/network_stream/network_stream_decoder.h"
#include "replay/network_stream/replay_file_input.h"
#include "replay/file/reader.h"
#include "tests/support/corpus.h"

namespace {

using seatswap::test::ReplayCorpus;

// The three largest replay files, largest first.
std::vector<std::filesystem::path> LargestReplays() {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(ReplayCorpus()))
        for (const auto& entry : std::filesystem::directory_iterator(ReplayCorpus()))
            if (entry.path().extension() == ".replay") files.push_back(entry.path());
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return std::filesystem::file_size(a) > std::filesystem::file_size(b);
    });
    files.resize(std::min<std::size_t>(files.size(), 3));
    return files;
}

// What a reader that keeps nothing costs: the decode alone, every frame handed on and dropped.
class DropEveryFrame final : public replay::stream::FrameSink {
public:
    void onFrame(const replay::stream::FrameState&, std::span<const replay::stream::CarState> cars,
                 std::span<const replay::stream::BallState>, std::span<const replay::stream::DecodedPlayer>) override {
        ++frames;
        benchmark::DoNotOptimize(cars.data());
    }
    std::size_t frames = 0;
};

enum class Reader { KeepsEveryFrame, KeepsNothing, KeepsNothingWithoutMotion };

// Frames decoded.
std::size_t DecodeOnce(const replay::stream::NetworkStreamInput& input, Reader reader) {
    if (reader == Reader::KeepsEveryFrame) {
        const replay::stream::DecodedReplay decoded = replay::stream::DecodeNetworkStream(input);
        benchmark::DoNotOptimize(decoded.cars.data());
        return decoded.frames.size();
    }
    DropEveryFrame sink;
    benchmark::DoNotOptimize(replay::stream::DecodeNetworkStream(input, sink,
                                                                 reader == Reader::KeepsNothing
                                                                     ? replay::stream::FrameDetail::Full
                                                                     : replay::stream::FrameDetail::WithoutMotion)
                                 .frames);
    return sink.frames;
}

void Decode(benchmark::State& state, const std::filesystem::path& path, Reader reader) {
    const replay::file::ReplayRead read = replay::file::ReadReplayFile(path);
    if (!read.ok()) {
        state.SkipWithError(read.error.c_str());
        return;
    }
    // The tables are part of every decode: they are built from the input each time.
    const replay::stream::NetworkStreamInput input = replay::stream::FromReplayFile(*read.replay);
    std::size_t frames = 0;
    for (auto _ : state) frames = DecodeOnce(input, reader);
    const auto fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));  // items/s = decodes/s
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * fileBytes);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["file_MB"] = static_cast<double>(fileBytes) / 1e6;
    state.counters["stream_MB"] = static_cast<double>(read.replay->networkStream.size()) / 1e6;
}

}  // namespace

// One benchmark per large file; without a corpus there is nothing to measure.
void RegisterNetworkStreamBenchmarks() {
    const std::vector<std::filesystem::path> files = LargestReplays();
    if (files.empty()) {
        benchmark::RegisterBenchmark("BM_DecodeWholeStream/no-corpus", [](benchmark::State& state) {
            state.SkipWithError(("replay corpus not found at " + ReplayCorpus().string() +
                                 " (set SEATSWAP_REPLAY_CORPUS)").c_str());
        });
    }
    for (const auto& path : files) {
        benchmark::RegisterBenchmark(("BM_DecodeStream/" + path.filename().string()).c_str(), Decode, path,
                                     Reader::KeepsNothing)
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("min", FastestOf);
        benchmark::RegisterBenchmark(("BM_DecodeStream/" + path.filename().string() + "/without_motion").c_str(),
                                     Decode, path, Reader::KeepsNothingWithoutMotion)
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("min", FastestOf);
    }
    for (const auto& path : files)
        benchmark::RegisterBenchmark(("BM_DecodeWholeStream/" + path.filename().string()).c_str(), Decode, path,
                                     Reader::KeepsEveryFrame)
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("min", FastestOf);
}
