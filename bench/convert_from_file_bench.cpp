// Conversions from the replay file (takeOver_convertFromFile 1): the plugin's whole work inside the
// handler (reading the exported file, decoding its stream, filling the store), on the largest corpus
// file and on a generated 10-minute 4-against-4 file, as a first conversion (fresh memory) and a second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/bench_host.h"
#include "bench/registration.h"
#include "replay/file/replay_composer.h"
#include "replay/file/writer.h"
#include "replay/network_stream/stream_encoder.h"
#include "tests/support/corpus.h"
#include "tests/support/temp_folder.h"

namespace {

// Eight cars and the ball move at every one of 18,000 frames (30 per second), as in a real match.
std::vector<std::uint8_t> GeneratedMatchFile(double seconds) {
    constexpr int Fps = 30;
    const char* names[] = {"Ada", "Bram", "Cleo", "Dario", "Elif", "Fenna", "Gus", "Hana"};
    const int frames = static_cast<int>(seconds * Fps);
    std::vector<emu::StreamDriver> drivers;
    for (int i = 0; i < 8; ++i) drivers.push_back({names[i], i < 4 ? 0 : 1});
    emu::MatchStreamEncoder encoder(std::move(drivers));
    std::vector<emu::StreamCar> cars(8);
    emu::StreamBody ball;
    for (int f = 0; f < frames; ++f) {
        for (std::size_t i = 0; i < 9; ++i) {
            emu::StreamBody body;
            const double phase = 0.01 * f + static_cast<double>(i);
            body.location = {static_cast<float>(3000 * std::sin(phase)), static_cast<float>(4000 * std::cos(phase)), 17};
            body.velocity = {static_cast<float>(100 * std::cos(phase)), -static_cast<float>(100 * std::sin(phase)), 0};
            body.angularVelocity = {0, 0, 0.005f};
            if (i == 8) {
                ball = body;
                continue;
            }
            cars[i].driver = i;
            cars[i].body = body;
            cars[i].throttle = 255;
            cars[i].steer = static_cast<std::uint8_t>(f % 256);
        }
        emu::StreamFrame frame;
        frame.time = static_cast<float>(f) / Fps;
        frame.cars = cars;
        frame.ball = &ball;
        frame.secondsRemaining = 300 - f / Fps;
        encoder.addFrame(frame);
    }

    emu::replay_file::ReplayFacts facts;
    facts.mapName = "Stadium_P";
    facts.numFrames = frames;
    facts.recordFps = static_cast<float>(Fps);
    facts.teamSize = 4;
    emu::replay_file::ReplayFile file = emu::replay_file::ComposeReplay(facts);
    encoder.writeInto(file);
    return emu::replay_file::EncodeReplay(file);
}

struct ConversionInput {
    std::string name;
    std::filesystem::path file;  // empty: generate the 10-minute match
};

enum class Conversion { First, Second };

void ConvertFromFile(benchmark::State& state, const ConversionInput& input, float resolution, Conversion kind) {
    seatswap::test::TempFolder folder;
    std::filesystem::path file = input.file;
    if (file.empty()) {
        file = folder.path() / "generated.replay";
        if (!emu::replay_file::SaveReplayBytes(GeneratedMatchFile(600), file).empty()) {
            state.SkipWithError("the generated match could not be written");
            return;
        }
    }
    bench::BenchHost host;
    host->console("takeOver_resolution " + std::to_string(resolution));
    Seatswap& plugin = host.seatswap();
    plugin.replayFilePath = file.string();
    plugin.replayFileExported = true;
    const auto fileBytes = static_cast<double>(std::filesystem::file_size(file));

    auto releaseStore = [&plugin] {
        plugin.carFrames = {};
        plugin.ballFrames = {};
        plugin.scoreFrames = {};
    };
    auto emptyStore = [&plugin] {
        plugin.carFrames.clear();
        plugin.ballFrames.clear();
        plugin.scoreFrames.clear();
    };
    if (!plugin.CaptureFromFile()) {
        const auto log = host->log();
        state.SkipWithError(("no conversion from " + file.string() + ": " + (log.empty() ? "" : log.back())).c_str());
        return;
    }
    // The most memory a conversion holds at once beyond what it found: the store, the file and its decode.
    if (kind == Conversion::First) releaseStore();
    else emptyStore();
    double peakExtra = 0;
    {
        const bench::HeapWatch watch;
        plugin.CaptureFromFile();
        peakExtra = static_cast<double>(watch.peakExtraBytes());
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (kind == Conversion::First) releaseStore();
        else emptyStore();
        host->consoleState().clearTranscript();
        state.ResumeTiming();
        benchmark::DoNotOptimize(plugin.CaptureFromFile());
    }
    const double storeBytes = static_cast<double>(plugin.carFrames.size() * sizeof(CarFrame) +
                                                  plugin.ballFrames.size() * sizeof(BallFrame) +
                                                  plugin.scoreFrames.size() * sizeof(ScoreFrame));
    state.counters["steps"] = plugin.captureCount;
    state.counters["cars"] = plugin.carCount;
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["store_MB"] = storeBytes / 1e6;
    state.counters["store_pages"] = std::ceil(storeBytes / 4096);
    state.counters["peak_extra_MB"] = peakExtra / 1e6;
    state.counters["store_and_twice_file_MB"] = (storeBytes + 2 * fileBytes) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(fileBytes));
}

std::filesystem::path LargestCorpusFile() {
    using seatswap::test::ReplayCorpus;
    std::filesystem::path largest;
    if (!std::filesystem::is_directory(ReplayCorpus())) return largest;
    for (const auto& entry : std::filesystem::directory_iterator(ReplayCorpus()))
        if (entry.path().extension() == ".replay" &&
            (largest.empty() || entry.file_size() > std::filesystem::file_size(largest)))
            largest = entry.path();
    return largest;
}

}  // namespace

void RegisterConvertFromFileBenchmarks() {
    static std::vector<ConversionInput> inputs;
    inputs.push_back({"10min_4v4", {}});
    if (const auto largest = LargestCorpusFile(); !largest.empty())
        inputs.push_back({largest.filename().string(), largest});
    for (const ConversionInput& input : inputs)
        for (const float resolution : {3.0f, 20.0f})
            for (const Conversion kind : {Conversion::First, Conversion::Second}) {
                const std::string name = "BM_ConvertFromFile/" + input.name + "/resolution" +
                                         std::to_string(static_cast<int>(resolution)) +
                                         (kind == Conversion::First ? "" : "_second");
                benchmark::RegisterBenchmark(name.c_str(), ConvertFromFile, std::cref(input), resolution, kind)
                    ->Unit(benchmark::kMillisecond)
                    ->ComputeStatistics("min", FastestOf);
            }
}
