// The HUD's drawable during a playback of 8 cars, called as the host calls it
// once per rendered frame: watching (the timeline alone), and driving with the
// recorded car's and the ball's lines at the default window and at the
// longest. What is timed is DrawHud and the canvas calls it makes into the
// emulator's recorder, emptied before each frame as the host does.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/allocation_counter.h"
#include "bench/bench_host.h"
#include "bench/registration.h"
#include "emulator/display.h"

namespace {

constexpr double ReplaySeconds = 90;

enum class Driving { No, DefaultWindow, LongestWindow };

void DrawHud(benchmark::State& state, Driving driving) {
    static const auto recording = bench::RecordingOf(bench::FourAgainstFour(ReplaySeconds));
    bench::BenchHost host;
    host.open(recording);
    host->console("takeOver_resolution 1");  // the finest of these captures: 120 steps a second of replay
    host->console("takeOver_convert 1");
    if (host.stepUntil("takeOver_controllGame", "1", 400000) < 0) {
        state.SkipWithError("the playback did not start");
        return;
    }
    host->steps(240);
    Seatswap& plugin = host.seatswap();
    // Held still mid-replay, past every countdown: a goal replay stops the steps.
    plugin.currentStep = plugin.playbackLength / 2;
    plugin.goalReplayActive = true;
    if (driving != Driving::No) {
        host->console("takeOver_takeOver 1");
        host->console("takeOver_pause 0");
        host->console(driving == Driving::LongestWindow ? "takeOver_ghostSeconds 10" : "takeOver_ghostSeconds 3");
    }

    const CanvasWrapper canvas(emu::MakeId(emu::ObjectKind::Canvas, 1));
    emu::CanvasRecorder& recorder = host->display().canvas();
    recorder.beginFrame();
    plugin.DrawHud(canvas);
    const auto calls = static_cast<double>(recorder.calls().size());

    const bench::HeapWatch watch;
    for (auto _ : state) {
        recorder.beginFrame();
        plugin.DrawHud(canvas);
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(watch.allocations()), benchmark::Counter::kAvgIterations);
    state.counters["canvas_calls"] = calls;
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

void RegisterHudBenchmarks() {
    benchmark::RegisterBenchmark("BM_DrawHud/8cars_watching", DrawHud, Driving::No)->ComputeStatistics("min", FastestOf);
    benchmark::RegisterBenchmark("BM_DrawHud/8cars_driving_line_3s", DrawHud, Driving::DefaultWindow)
        ->ComputeStatistics("min", FastestOf);
    benchmark::RegisterBenchmark("BM_DrawHud/8cars_driving_line_10s", DrawHud, Driving::LongestWindow)
        ->ComputeStatistics("min", FastestOf);
}
