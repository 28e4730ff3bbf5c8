// Conversions from the replay file (takeOver_convertFromFile 1): the plugin's whole work inside the
// handler (reading the exported file, decoding its stream, filling the store), on the largest corpus
// file and on generated 4-against-4 files (10 minutes at 30 frames a second; an hour at 120), as a
// first conversion (fresh memory) and a second.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/bench_host.h"
#include "bench/registration.h"
#include "replay/file/reader.h"
#include "replay/file/replay_composer.h"
#include "replay/file/writer.h"
#include "replay/network_stream/network_stream_decoder.h"
#include "replay/network_stream/replay_file_input.h"
#include "replay/network_stream/stream_encoder.h"
#include "tests/support/corpus.h"
#include "tests/support/temp_folder.h"

namespace {

// Eight cars and the ball move at every frame (18,000 in 10 minutes at 30 per second), as in a real match.
std::vector<std::uint8_t> GeneratedMatchFile(double seconds, int fps) {
    const char* names[] = {"Ada", "Bram", "Cleo", "Dario", "Elif", "Fenna", "Gus", "Hana"};
    const int frames = static_cast<int>(seconds * fps);
    std::vector<replay::stream::StreamDriver> drivers;
    for (int i = 0; i < 8; ++i) drivers.push_back({names[i], i < 4 ? 0 : 1});
    replay::stream::MatchStreamEncoder encoder(std::move(drivers));
    std::vector<replay::stream::StreamCar> cars(8);
    replay::stream::StreamBody ball;
    for (int f = 0; f < frames; ++f) {
        for (std::size_t i = 0; i < 9; ++i) {
            replay::stream::StreamBody body;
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
        replay::stream::StreamFrame frame;
        frame.time = static_cast<float>(f) / static_cast<float>(fps);
        frame.cars = cars;
        frame.ball = &ball;
        frame.secondsRemaining = std::max(0, 300 - f / fps);
        encoder.addFrame(frame);
    }

    replay::file::ReplayFacts facts;
    facts.mapName = "Stadium_P";
    facts.numFrames = frames;
    facts.recordFps = static_cast<float>(fps);
    facts.teamSize = 4;
    replay::file::ReplayFile file = replay::file::ComposeReplay(facts);
    encoder.writeInto(file);
    return replay::file::EncodeReplay(file);
}

struct ConversionInput {
    std::string name;
    std::filesystem::path file;  // empty: generate a match of these seconds and frames a second
    double seconds = 0;
    int fps = 30;
};

enum class Conversion { First, Second };

// Minor page faults of the process so far: first touches of fresh pages.
long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

class DropEveryFrame final : public replay::stream::FrameSink {
public:
    void onFrame(const replay::stream::FrameState&, std::span<const replay::stream::CarState>,
                 std::span<const replay::stream::BallState>, std::span<const replay::stream::DecodedPlayer>) override {}
};

// The input's file; a generated one is written once for the whole program (the hour takes seconds).
std::filesystem::path FileOf(const ConversionInput& input) {
    if (!input.file.empty()) return input.file;
    static const seatswap::test::TempFolder folder;
    static std::map<std::string, std::filesystem::path> written;
    if (const auto found = written.find(input.name); found != written.end()) return found->second;
    const std::filesystem::path file = folder.path() / (input.name + ".replay");
    if (!replay::file::SaveReplayBytes(GeneratedMatchFile(input.seconds, input.fps), file).empty()) return {};
    return written[input.name] = file;
}

void ConvertFromFile(benchmark::State& state, const ConversionInput& input, float resolution, Conversion kind) {
    const std::filesystem::path file = FileOf(input);
    if (file.empty()) {
        state.SkipWithError("the generated match could not be written");
        return;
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
    // The most memory a conversion holds at once beyond what it found: about the store it fills and the file.
    if (kind == Conversion::First) releaseStore();
    else emptyStore();
    double peakExtra = 0;
    {
        const bench::HeapWatch watch;
        plugin.CaptureFromFile();
        peakExtra = static_cast<double>(watch.peakExtraBytes());
    }
    long pageFaults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (kind == Conversion::First) releaseStore();
        else emptyStore();
        host->consoleState().clearTranscript();
        const long faultsBefore = MinorFaults();
        state.ResumeTiming();
        benchmark::DoNotOptimize(plugin.CaptureFromFile());
        state.PauseTiming();
        pageFaults += MinorFaults() - faultsBefore;
        state.ResumeTiming();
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
    // Pages touched for the first time: each a trap into the kernel and a page zeroed.
    state.counters["page_faults"] = static_cast<double>(pageFaults) / static_cast<double>(state.iterations());
    state.counters["store_and_file_MB"] = (storeBytes + fileBytes) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(fileBytes));
}

// The parts of a conversion one by one, as CaptureFromFile runs them, each frame dropped: reading the
// file (and its CRCs), the first pass (without motion), the second pass's decode. What a second
// conversion takes beyond their sum is working out and writing the store.
void ConversionPhases(benchmark::State& state, const ConversionInput& input) {
    const std::filesystem::path file = FileOf(input);
    if (file.empty()) {
        state.SkipWithError("the generated match could not be written");
        return;
    }
    double read = 0, firstPass = 0, secondPass = 0;
    long readFaults = 0;
    for (auto _ : state) {
        double at = CpuSeconds();
        const long faultsBefore = MinorFaults();
        const replay::file::ReplayRead replay = replay::file::ReadReplayFile(file);
        readFaults += MinorFaults() - faultsBefore;
        read += CpuSeconds() - at;
        if (!replay.ok()) {
            state.SkipWithError(replay.error.c_str());
            return;
        }
        const replay::stream::NetworkStreamInput stream = replay::stream::FromReplayFile(*replay.replay);
        DropEveryFrame drop;
        at = CpuSeconds();
        benchmark::DoNotOptimize(
            replay::stream::DecodeNetworkStream(stream, drop, replay::stream::FrameDetail::WithoutMotion));
        firstPass += CpuSeconds() - at;
        at = CpuSeconds();
        benchmark::DoNotOptimize(replay::stream::DecodeNetworkStream(stream, drop));
        secondPass += CpuSeconds() - at;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["read_ms"] = 1e3 * read / runs;
    state.counters["read_page_faults"] = static_cast<double>(readFaults) / runs;
    state.counters["first_pass_ms"] = 1e3 * firstPass / runs;
    state.counters["second_pass_decode_ms"] = 1e3 * secondPass / runs;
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
    inputs.push_back({"10min_4v4", {}, 600, 30});
    inputs.push_back({"1h_4v4_120fps", {}, 3600, 120});
    if (const auto largest = LargestCorpusFile(); !largest.empty())
        inputs.push_back({largest.filename().string(), largest});
    for (const ConversionInput& input : inputs) {
        auto* benchmark = benchmark::RegisterBenchmark(("BM_ConvertFromFilePhases/" + input.name).c_str(),
                                                       ConversionPhases, std::cref(input))
                              ->Unit(benchmark::kMillisecond);
        if (input.seconds >= 3600) benchmark->Repetitions(3);
    }
    for (const ConversionInput& input : inputs)
        for (const float resolution : {3.0f, 20.0f})
            for (const Conversion kind : {Conversion::First, Conversion::Second}) {
                const std::string name = "BM_ConvertFromFile/" + input.name + "/resolution" +
                                         std::to_string(static_cast<int>(resolution)) +
                                         (kind == Conversion::First ? "" : "_second");
                auto* benchmark =
                    benchmark::RegisterBenchmark(name.c_str(), ConvertFromFile, std::cref(input), resolution, kind)
                        ->Unit(benchmark::kMillisecond)
                        ->ComputeStatistics("min", FastestOf);
                // An hour's conversion takes seconds: three repetitions give its median.
                if (input.seconds >= 3600) benchmark->Repetitions(3);
            }
}
