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
#include "tests/replay/network_stream/synthetic_match.h"
#include "tests/support/corpus.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace emu::test;

// Eight cars and the ball move at every one of 18,000 frames (30 per second), as in a real match.
std::vector<std::uint8_t> GeneratedMatchFile(double seconds) {
    constexpr int Fps = 30;
    constexpr std::uint32_t Team0 = 1, Team1 = 2, Ball = 3, Match = 4, FirstPlayer = 10, FirstCar = 20;
    const char* names[] = {"Ada", "Bram", "Cleo", "Dario", "Elif", "Fenna", "Gus", "Hana"};
    const int frames = static_cast<int>(seconds * Fps);
    SyntheticMatch match;
    for (int f = 0; f < frames; ++f) {
        const float time = static_cast<float>(f) / Fps;
        match.beginFrame(time);
        if (f == 0) {
            match.create(Team0, Team0Archetype);
            match.create(Team1, Team1Archetype);
            match.create(Match, MatchArchetype);
            match.create(Ball, BallArchetype, 0, 0, 93);
            for (std::uint32_t i = 0; i < 8; ++i) {
                match.create(FirstPlayer + i, PlayerArchetype);
                match.beginUpdate(FirstPlayer + i);
                match.text(player::Bound, player::Name, names[i]);
                match.link(player::Bound, player::Team, i < 4 ? Team0 : Team1);
                match.endUpdate();
                match.create(FirstCar + i, CarArchetype);
                match.beginUpdate(FirstCar + i);
                match.link(car::Bound, car::Player, static_cast<std::int32_t>(FirstPlayer + i));
                match.endUpdate();
            }
        }
        match.beginUpdate(Match);
        match.intValue(match::Bound, match::SecondsRemaining, 300 - f / Fps);
        match.endUpdate();
        for (std::uint32_t i = 0; i < 9; ++i) {
            RigidBody body;
            const double phase = 0.01 * f + i;
            body.location[0] = static_cast<std::int32_t>(300000 * std::sin(phase));
            body.location[1] = static_cast<std::int32_t>(400000 * std::cos(phase));
            body.location[2] = 1700;
            body.velocity[0] = static_cast<std::int32_t>(10000 * std::cos(phase));
            body.velocity[1] = -static_cast<std::int32_t>(10000 * std::sin(phase));
            body.angularVelocity[2] = 50;
            match.beginUpdate(i < 8 ? FirstCar + i : Ball);
            match.rigidBody(i < 8 ? car::Bound : ball::Bound, body);
            if (i < 8) {
                match.byteValue(car::Bound, car::Throttle, 255);
                match.byteValue(car::Bound, car::Steer, static_cast<std::uint8_t>(f % 256));
            }
            match.endUpdate();
        }
        match.endFrame();
    }

    const emu::NetworkStreamInput input = match.input();
    emu::replay_file::ReplayFacts facts;
    facts.mapName = "Stadium_P";
    facts.numFrames = frames;
    facts.recordFps = static_cast<float>(Fps);
    facts.teamSize = 4;
    emu::replay_file::ReplayFile file = emu::replay_file::ComposeReplay(facts);
    file.engineVersion = input.engineVersion;
    file.licenseeVersion = input.licenseeVersion;
    file.netVersion = input.netVersion;
    for (auto& property : file.properties)
        if (property.name == "MaxChannels") property.value = std::int32_t{SyntheticMatch::kMaxChannels};
    file.networkStream.assign(input.stream.begin(), input.stream.end());
    file.objects = input.objects;
    file.names = input.names;
    for (const auto& entry : input.classIndices) file.classIndices.push_back({entry.className, entry.objectIndex});
    for (const auto& entry : input.netCache) {
        emu::replay_file::NetCacheEntry cached{entry.objectIndex, entry.parentId, entry.cacheId, {}};
        for (const auto& attribute : entry.attributes) cached.attributes.push_back({attribute.objectIndex, attribute.streamId});
        file.netCache.push_back(std::move(cached));
    }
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
