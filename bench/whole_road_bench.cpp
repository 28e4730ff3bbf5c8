// The emulator itself: a 10-minute 4-against-4 replay converted at
// takeOver_resolution 1 and at the default 3 (the same steps, a third of the
// frames) and its capture played back once, in physics steps per second of CPU. The recording is generated once, outside the timing.
// Also the memory a capture holds (`seatswap-bench --capture-memory`).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <ctime>

#include "bench/allocation_counter.h"
#include "bench/bench_host.h"
#include "bench/registration.h"

namespace {

// Ten minutes of replay. The same length builds the shared recording in TenMinutes and the
// scenario that GenerateRecordingBenchmark times.
constexpr double ReplaySeconds = 600;

// The function-local static builds the recording on the first call only, and every later call
// returns the same shared pointer. Callers call this once before their timing so that generation
// stays outside it.
const std::shared_ptr<const emu::Recording>& TenMinutes() {
    static const auto recording = bench::RecordingOf(bench::FourAgainstFour(ReplaySeconds));
    return recording;
}

// Process CPU time rather than wall time, as a double. For example, tv_sec 2 and tv_nsec 500000000
// give 2.5 seconds.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The three stages of the road and the physics steps each took.
struct Road {
    long conversionSteps = 0;
    long launchSteps = 0;
    long playbackSteps = 0;
    double conversionCpu = 0;
    double launchCpu = 0;
    double playbackCpu = 0;
    // Stays false unless the playback is reached and ends on the expected step. The early return
    // in ConvertAndPlay leaves it false.
    bool ok = false;
};

// Converts the shown replay and plays the capture back once, start to end.
Road ConvertAndPlay(bench::BenchHost& host, int resolution) {
    Road road;
    double start = CpuSeconds();
    host->console("takeOver_resolution " + std::to_string(resolution));
    host->console("takeOver_convert 1");
    // Steps until takeOver_replaySave reads 0 again, allowing up to a million steps. A negative
    // count is treated as failure at the check below.
    road.conversionSteps = host.stepUntil("takeOver_replaySave", "0", 1000000);
    road.conversionCpu = CpuSeconds() - start;

    start = CpuSeconds();
    // Timed separately from the conversion: up to 10000 steps until takeOver_controllGame reads 1.
    road.launchSteps = host.stepUntil("takeOver_controllGame", "1", 10000);
    road.launchCpu = CpuSeconds() - start;
    // The check comes only after both stages, so a failed conversion still spends up to the launch
    // limit before returning with ok false.
    if (road.conversionSteps < 0 || road.launchSteps < 0) return road;

    start = CpuSeconds();
    road.playbackSteps = host.seatswap().playbackLength - 8;
    host->steps(static_cast<int>(road.playbackSteps));
    road.playbackCpu = CpuSeconds() - start;
    // Success means the plugin's current step equals exactly the number of steps just run.
    road.ok = host.seatswap().currentStep == road.playbackSteps;
    return road;
}

void ConvertAndPlayBenchmark(benchmark::State& state, int resolution) {
    // Generates the recording here, before the first timed iteration, so the loop only opens it.
    TenMinutes();
    Road road;
    for (auto _ : state) {
        // A fresh host on each iteration, so each conversion starts from a newly opened replay and
        // not from the previous iteration's state.
        bench::BenchHost host;
        host.open(TenMinutes());
        road = ConvertAndPlay(host, resolution);
        if (!road.ok) {
            state.SkipWithError("the conversion or the playback did not run to its end");
            return;
        }
    }
    // Counters come from the last iteration's road. With kIsRate, steps times iterations is
    // divided by the measured time, so 360000 steps in 12 s report 30000 steps per second.
    const long steps = road.conversionSteps + road.launchSteps + road.playbackSteps;
    state.counters["physics_steps"] = static_cast<double>(steps);
    state.counters["steps_per_s"] =
        benchmark::Counter(static_cast<double>(steps) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["conversion_cpu_s"] = road.conversionCpu;
    state.counters["launch_cpu_s"] = road.launchCpu;
    state.counters["playback_cpu_s"] = road.playbackCpu;
}

void GenerateRecordingBenchmark(benchmark::State& state) {
    const emu::Scenario scenario = bench::FourAgainstFour(ReplaySeconds);
    for (auto _ : state) benchmark::DoNotOptimize(emu::generateRecording(scenario, 1));
}

// ru_maxrss is the peak resident size in KiB, as the name says. Being a peak, successive readings
// never go down.
long MaxResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

void RegisterWholeRoadBenchmarks() {
    // The trailing argument is the resolution handed to ConvertAndPlayBenchmark: 1 here and 3 in
    // the next registration.
    benchmark::RegisterBenchmark("BM_ConvertAndPlay/10min_4v4", ConvertAndPlayBenchmark, 1)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ConvertAndPlay/10min_4v4_resolution3", ConvertAndPlayBenchmark, 3)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GenerateRecording/10min_4v4", GenerateRecordingBenchmark)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

int ReportCaptureMemory() {
    const long atStart = MaxResidentKiB();
    TenMinutes();
    const long withRecording = MaxResidentKiB();
    bench::BenchHost host;
    host.open(TenMinutes());
    // Heap readings bracket only the conversion, so their difference covers everything the host
    // allocated during it, not just the three series.
    const long heapBefore = bench::Heap().held;
    const double start = CpuSeconds();
    host->console("takeOver_resolution 1");
    host->console("takeOver_convert 1");
    const long conversionSteps = host.stepUntil("takeOver_replaySave", "0", 1000000);
    const double conversionCpu = CpuSeconds() - start;
    const long heapAfter = bench::Heap().held;
    const long afterConversion = MaxResidentKiB();
    if (conversionSteps < 0) {
        std::fprintf(stderr, "the conversion did not end\n");
        return 1;
    }

    const Seatswap& plugin = host.seatswap();
    const double steps = plugin.captureCount;
    // Bytes one captured step needs by sizeof: one CarFrame per car, plus one ball and one score
    // frame. With 8 cars this is 8 CarFrames plus one of each of the others.
    const double recordBytes = static_cast<double>(plugin.carCount) * sizeof(CarFrame) + sizeof(BallFrame) +
                               sizeof(ScoreFrame);
    // Uses capacity rather than size, so room reserved but unused counts as held memory.
    const double heldBytes = static_cast<double>(plugin.carFrames.capacity() * sizeof(CarFrame) +
                                                 plugin.ballFrames.capacity() * sizeof(BallFrame) +
                                                 plugin.scoreFrames.capacity() * sizeof(ScoreFrame));
    std::printf("capture of a 10-minute 4-against-4 replay at takeOver_resolution 1\n");
    std::printf("  captured steps                 %d (%d cars)\n", plugin.captureCount, plugin.carCount);
    std::printf("  conversion                     %ld physics steps, %.2f s CPU\n", conversionSteps, conversionCpu);
    std::printf("  sizeof CarFrame/BallFrame/ScoreFrame  %zu / %zu / %zu bytes\n", sizeof(CarFrame),
                sizeof(BallFrame), sizeof(ScoreFrame));
    std::printf("  records per step (sizeof)      %.0f bytes\n", recordBytes);
    std::printf("  series held per step           %.1f bytes (capacity of the three series)\n", heldBytes / steps);
    std::printf("  heap grown per step (measured) %.1f bytes (%.1f MiB in all, whole host included)\n",
                static_cast<double>(heapAfter - heapBefore) / steps,
                static_cast<double>(heapAfter - heapBefore) / (1 << 20));
    std::printf("peak resident memory (ru_maxrss)\n");
    std::printf("  at start                       %.1f MiB\n", static_cast<double>(atStart) / 1024);
    std::printf("  with the recording generated   %.1f MiB\n", static_cast<double>(withRecording) / 1024);
    std::printf("  after the conversion           %.1f MiB\n", static_cast<double>(afterConversion) / 1024);

    // The rest of the road: the match, the bots and one playback of the whole capture.
    if (host.stepUntil("takeOver_controllGame", "1", 10000) < 0) {
        std::fprintf(stderr, "the playback did not start\n");
        return 1;
    }
    // Plays back the same number of steps as ConvertAndPlay before taking the last peak reading.
    host->steps(host.seatswap().playbackLength - 8);
    std::printf("  after the playback             %.1f MiB\n", static_cast<double>(MaxResidentKiB()) / 1024);
    return 0;
}
