// The plugin's two per-step handlers with 8 cars (4 against 4): SaveFrame in
// the replay viewer, PlayStep in the match. Each benchmark calls the handler
// directly, as the host does at every physics step, while the world stands:
// what is timed is the handler and the host calls it makes, nothing of the
// world's own step. The event name is passed empty (the handlers do not read
// it), so the by-value copy of the host's long event name is not counted.
// A second pair times whole physics steps with and without the handler, as a
// cross-check that includes everything the host does around it.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/bench_host.h"
#include "bench/registration.h"
#include "emulator/match/match.h"

namespace {

// Long enough for every step of the benchmarks; 8 cars all present.
constexpr double ReplaySeconds = 90;

const std::shared_ptr<const emu::Recording>& Replay(bool longNames) {
    static const auto shortNamed = bench::RecordingOf(bench::FourAgainstFour(ReplaySeconds));
    static const auto longNamed = bench::RecordingOf(bench::FourAgainstFour(ReplaySeconds, true));
    return longNames ? longNamed : shortNamed;
}

const std::shared_ptr<const emu::Recording>& ReplayWithLeavers() {
    static const auto recording = bench::RecordingOf(bench::FourAgainstFourWithLeavers(ReplaySeconds));
    return recording;
}

void ReportPerStep(benchmark::State& state, const bench::HeapWatch& watch) {
    state.counters["allocs_per_step"] =
        benchmark::Counter(static_cast<double>(watch.allocations()), benchmark::Counter::kAvgIterations);
    state.counters["allocs"] = static_cast<double>(watch.allocations());
    state.SetItemsProcessed(state.iterations());
}

// A capture under way, the viewer standing 40 s into the replay: every car is
// shown and the capture never reaches its end. A first capture grows the
// three series as it goes (each new page of them is first touched here);
// a second capture refills series whose capacity the first one left.
enum class Capture { First, Second, FirstWithLongNames };

constexpr int CapturedSteps = 100000;

long MinorPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Starts a capture and stands the viewer 40 s in; false when 8 cars are not shown.
bool StartCapture(bench::BenchHost& host) {
    host->console("takeOver_replaySave 1");
    host->steps(1);
    host->viewer()->skipToFrame(40 * host->viewer()->replayFps());
    return host.seatswap().carCount == 8 && host->viewer()->cars.size() == 8;
}

void SaveFrame(benchmark::State& state, Capture capture) {
    bench::BenchHost host;
    host.open(Replay(capture == Capture::FirstWithLongNames));
    host->console("takeOver_resolution 1");
    Seatswap& plugin = host.seatswap();
    if (capture == Capture::Second) {
        StartCapture(host);
        for (int i = 0; i < CapturedSteps; ++i) plugin.SaveFrame(std::string());
        host->console("takeOver_replaySave 0");
    }
    if (!StartCapture(host)) {
        state.SkipWithError("the replay does not show 8 cars");
        return;
    }
    const int before = plugin.captureCount;

    const long faultsBefore = MinorPageFaults();
    const bench::HeapWatch watch;
    for (auto _ : state) plugin.SaveFrame(std::string());
    ReportPerStep(state, watch);
    // Each fresh page the process is given is one minor fault: the pages the growing series touch.
    state.counters["pages_per_step"] =
        static_cast<double>(MinorPageFaults() - faultsBefore) / static_cast<double>(state.iterations());

    if (plugin.captureCount - before != state.iterations()) state.SkipWithError("a step was not captured");
    state.counters["B_per_step"] =
        static_cast<double>(plugin.carFrames.capacity() * sizeof(CarFrame) +
                            plugin.ballFrames.capacity() * sizeof(BallFrame) +
                            plugin.scoreFrames.capacity() * sizeof(ScoreFrame)) /
        static_cast<double>(plugin.captureCount);
}

// A converted replay played back in the match, 8 bots and the user's car. With
// leavers, it is converted from its file (which holds the players who join
// later too): 8 seats whose drivers change every few seconds.
enum class Roster { Steady, ChangingSeats };

struct PlaybackRunning {
    bench::BenchHost host;
    bool ok = false;

    explicit PlaybackRunning(Roster roster = Roster::Steady) {
        host.open(roster == Roster::Steady ? Replay(false) : ReplayWithLeavers());
        // A coarse capture is quick to make; PlayStep does the same per step whatever its density.
        host->console("takeOver_resolution 20");
        if (roster == Roster::ChangingSeats) host->console("takeOver_convertFromFile 1");
        host->console("takeOver_convert 1");
        ok = host.stepUntil("takeOver_controllGame", "1", 200000) >= 0;
        host->steps(240);  // the teams are assigned half a second after the start
        const Seatswap& plugin = host.seatswap();
        ok = ok && host->match() != nullptr && host->match()->cars.size() == 9 && plugin.seats.SeatCount() == 8 &&
             (roster == Roster::Steady ? plugin.carCount == 8 : plugin.carCount > 8);
    }
};

void PlayStep(benchmark::State& state, bool driving, Roster roster) {
    PlaybackRunning playback(roster);
    if (!playback.ok) {
        state.SkipWithError("the playback did not start");
        return;
    }
    auto& host = playback.host;
    if (driving) {
        host->console("takeOver_takeOver 1");
        host->console("takeOver_pause 0");
        host->console("takeOver_limitedBoost 0");
    }
    Seatswap& plugin = host.seatswap();

    // Whose allocations they are, step by step and untimed, first: the emulated
    // match keeps every countdown and go message it is sent, and its list
    // growing now and then is the host's allocation, not PlayStep's.
    long pluginAllocations = 0;
    long hostListGrowths = 0;
    const emu::Match& match = *host->match();
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t before = bench::Heap().allocations;
        const std::size_t capacity = match.messages().capacity();
        plugin.PlayStep(std::string());
        const bool listGrew = match.messages().capacity() != capacity;
        hostListGrowths += listGrew ? 1 : 0;
        pluginAllocations += static_cast<long>(bench::Heap().allocations - before) - (listGrew ? 1 : 0);
    }

    const bench::HeapWatch watch;
    for (auto _ : state) plugin.PlayStep(std::string());
    ReportPerStep(state, watch);
    state.counters["playback_length"] = plugin.playbackLength;
    state.counters["drivers"] = plugin.carCount;
    state.counters["plugin_allocs"] = static_cast<double>(pluginAllocations);
    state.counters["host_list_growths"] = static_cast<double>(hostListGrowths);
}

// Cross-check: whole physics steps of the viewer, with and without the capture hooked.
void ViewerStep(benchmark::State& state, bool capturing) {
    bench::BenchHost host;
    host.open(Replay(false));
    host->console("takeOver_resolution 1");
    if (capturing) host->console("takeOver_replaySave 1");
    const bench::HeapWatch watch;
    for (auto _ : state) host->steps(1);
    ReportPerStep(state, watch);
    if (capturing && host->cvar("takeOver_replaySave") != "1") state.SkipWithError("the capture ended early");
}

// Cross-check: whole physics steps of the match, with and without the playback hooked.
void MatchStep(benchmark::State& state, bool playing) {
    PlaybackRunning playback;
    if (!playback.ok) {
        state.SkipWithError("the playback did not start");
        return;
    }
    auto& host = playback.host;
    if (!playing) {
        host->console("takeOver_controllGame 0");
        host->steps(1);
    }
    const bench::HeapWatch watch;
    for (auto _ : state) host->steps(1);
    ReportPerStep(state, watch);
}

// What a first capture pays for its growing series beyond the handler: the
// kernel giving the process fresh pages, measured here per 4 KiB page.
void FreshPages(benchmark::State& state) {
    constexpr std::size_t Size = std::size_t{64} << 20;
    constexpr std::size_t Page = 4096;
    for (auto _ : state) {
        auto* memory = new char[Size];
        for (std::size_t at = 0; at < Size; at += Page) memory[at] = 1;
        benchmark::DoNotOptimize(memory);
        delete[] memory;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Size / Page));
    state.counters["ns_per_page"] = benchmark::Counter(static_cast<double>(state.iterations()) * (Size / Page),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

void RegisterPhysicsStepBenchmarks() {
    // A fixed count keeps the growing store of SaveFrame small (about 90 MB);
    // the whole-step pairs stay well inside the replay's 10800 steps.
    benchmark::RegisterBenchmark("BM_SaveFrame/8cars", SaveFrame, Capture::First)
        ->Iterations(CapturedSteps)
        ->ComputeStatistics("min", FastestOf);
    benchmark::RegisterBenchmark("BM_SaveFrame/8cars_second_capture", SaveFrame, Capture::Second)
        ->Iterations(CapturedSteps)
        ->ComputeStatistics("min", FastestOf);
    benchmark::RegisterBenchmark("BM_SaveFrame/8cars_long_names", SaveFrame, Capture::FirstWithLongNames)
        ->Iterations(CapturedSteps)
        ->ComputeStatistics("min", FastestOf);
    benchmark::RegisterBenchmark("BM_FreshPages/4KiB", FreshPages)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PlayStep/8cars_watching", PlayStep, false, Roster::Steady)
        ->ComputeStatistics("min", FastestOf);
    benchmark::RegisterBenchmark("BM_PlayStep/8cars_driving", PlayStep, true, Roster::Steady)
        ->ComputeStatistics("min", FastestOf);
    benchmark::RegisterBenchmark("BM_PlayStep/8seats_changing_drivers", PlayStep, false, Roster::ChangingSeats)
        ->ComputeStatistics("min", FastestOf);
    benchmark::RegisterBenchmark("BM_PhysicsStep/viewer", ViewerStep, false)->Iterations(8000);
    benchmark::RegisterBenchmark("BM_PhysicsStep/viewer_capturing", ViewerStep, true)->Iterations(8000);
    benchmark::RegisterBenchmark("BM_PhysicsStep/match", MatchStep, false)->Iterations(8000);
    benchmark::RegisterBenchmark("BM_PhysicsStep/match_playing", MatchStep, true)->Iterations(8000);
}
