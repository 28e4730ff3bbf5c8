// seatswap-bench: every benchmark of the project in one program, and after
// them a summary that sets the figures against their targets (CPU time; the
// median of the repetitions when there are several; for the per-step handlers
// and the stream decode the fastest one too, the least disturbed by the
// machine's other work). Ratios come from this one run. `--capture-memory`
// instead measures the memory of a capture alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/registration.h"

namespace {

using Run = benchmark::BenchmarkReporter::Run;

double CpuSeconds(const Run& run) {
    return run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
}

double Counter(const Run& run, const char* name) {
    const auto found = run.counters.find(name);
    return found == run.counters.end() ? 0.0 : found->second.value;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// The console's report, then the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : benchmark::ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        benchmark::ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.error_occurred) continue;
            if (run.run_type == Run::RT_Iteration) runs_[run.run_name.function_name].push_back(run);
            else if (run.aggregate_name == "median") medians_.insert_or_assign(run.run_name.function_name, run);
            else if (run.aggregate_name == "min") fastest_.insert_or_assign(run.run_name.function_name, run);
        }
    }

    void Finalize() override {
        benchmark::ConsoleReporter::Finalize();
        std::FILE* out = stdout;
        std::fflush(out);
        std::fprintf(out, "\nSummary (CPU time: the median of repetitions; per step and per decode, the fastest repetition and the median)\n");
        keyframeReads(out);
        perStep(out);
        wholeRoad(out);
        decodes(out);
        hudFrames(out);
        std::fflush(out);
    }

private:
    // The median of the repetitions of one benchmark: the library's own when
    // it made one, else the run of median CPU time.
    const Run* median(const std::string& name) const {
        if (const auto aggregate = medians_.find(name); aggregate != medians_.end()) return &aggregate->second;
        const auto found = runs_.find(name);
        if (found == runs_.end() || found->second.empty()) return nullptr;
        std::vector<const Run*> sorted;
        for (const Run& run : found->second) sorted.push_back(&run);
        std::sort(sorted.begin(), sorted.end(), [](const Run* a, const Run* b) { return CpuSeconds(*a) < CpuSeconds(*b); });
        return sorted[sorted.size() / 2];
    }

    // The fastest repetition: the library's own "min" statistic when it made one, else the fastest run.
    const Run* fastest(const std::string& name) const {
        if (const auto aggregate = fastest_.find(name); aggregate != fastest_.end()) return &aggregate->second;
        const auto found = runs_.find(name);
        if (found == runs_.end() || found->second.empty()) return median(name);
        return &*std::min_element(found->second.begin(), found->second.end(),
                                  [](const Run& a, const Run& b) { return CpuSeconds(a) < CpuSeconds(b); });
    }

    std::vector<std::string> namesStartingWith(const std::string& prefix) const {
        std::vector<std::string> names;
        for (const auto& [name, runs] : runs_)
            if (name.rfind(prefix, 0) == 0) names.push_back(name);
        for (const auto& [name, run] : medians_)
            if (name.rfind(prefix, 0) == 0 && !runs_.contains(name)) names.push_back(name);
        std::sort(names.begin(), names.end());
        return names;
    }

    void keyframeReads(std::FILE* out) const {
        for (const std::string& name : namesStartingWith("BM_KeyframeRead/")) {
            const std::string input = name.substr(std::strlen("BM_KeyframeRead/"));
            const Run* ours = median(name);
            const Run* literal = median("BM_KeyframeRead_Literal/" + input);
            if (ours == nullptr || literal == nullptr) continue;
            const double speedup = CpuSeconds(*literal) / CpuSeconds(*ours);
            const double gigabytesPerSecond = Counter(*ours, "bytes_per_second") / 1e9;
            const double peak = Counter(*ours, "peak_per_file");
            std::fprintf(out,
                         "  keyframe read %-26s literal %8.2f ms, ours %7.3f ms: %6.1fx faster (target 30x: %s), "
                         "ours %5.2f GB/s (target 1: %s), ours' peak extra heap %.3f of the file (literal %.2f) "
                         "(target 1: %s)\n",
                         input.c_str(), CpuSeconds(*literal) * 1e3, CpuSeconds(*ours) * 1e3, speedup,
                         Verdict(speedup >= 30), gigabytesPerSecond, Verdict(gigabytesPerSecond >= 1), peak,
                         Counter(*literal, "peak_per_file"), Verdict(peak <= 1));
        }
    }

    void perStep(std::FILE* out) const {
        for (const char* prefix : {"BM_SaveFrame/", "BM_PlayStep/"}) {
            for (const std::string& name : namesStartingWith(prefix)) {
                const Run* run = median(name);
                const double nanoseconds = CpuSeconds(*fastest(name)) * 1e9;
                const double typical = CpuSeconds(*run) * 1e9;
                const double allocations = Counter(*run, "allocs_per_step");
                // The targets are set for the usual names; 20-byte names are measured for comparison.
                const bool targeted = name.find("long_names") == std::string::npos;
                std::fprintf(out, "  %-40s %6.0f ns per step, median %6.0f (%s%s), %.5f allocations per step",
                             name.c_str(), nanoseconds, typical,
                             targeted ? "target 2000: " : "no target: every name read is copied",
                             targeted ? Verdict(nanoseconds < 2000) : "", allocations);
                if (std::strcmp(prefix, "BM_PlayStep/") == 0) {
                    const double plugin = Counter(*run, "plugin_allocs");
                    std::fprintf(out, ", of them PlayStep's %.0f (target 0: %s)\n", plugin, Verdict(plugin == 0));
                } else {
                    std::fprintf(out, " (the series growing), %.3f fresh pages per step\n",
                                 Counter(*run, "pages_per_step"));
                }
            }
        }
        // What a first capture pays on top of its handler depends on this machine's fresh pages.
        if (const Run* pages = median("BM_FreshPages/4KiB"))
            std::fprintf(out, "  %-40s %6.2f us per fresh 4 KiB page (median): what a first capture's pages cost now\n",
                         "BM_FreshPages/4KiB", Counter(*pages, "ns_per_page") * 1e6);
        for (const std::string& name : namesStartingWith("BM_PhysicsStep/")) {
            const Run* run = median(name);
            std::fprintf(out, "  %-40s %6.0f ns per whole physics step, %.2f allocations per step\n", name.c_str(),
                         CpuSeconds(*run) * 1e9, Counter(*run, "allocs_per_step"));
        }
    }

    void wholeRoad(std::FILE* out) const {
        for (const std::string& name : namesStartingWith("BM_ConvertAndPlay/")) {
            const Run* run = median(name);
            const double seconds = CpuSeconds(*run);
            std::fprintf(out,
                         "  %-40s %.2f s CPU (target 2: %s), %.0f physics steps per second "
                         "(conversion %.2f s, launch %.2f s, playback %.2f s)\n",
                         name.c_str(), seconds, Verdict(seconds < 2), Counter(*run, "steps_per_s"),
                         Counter(*run, "conversion_cpu_s"), Counter(*run, "launch_cpu_s"),
                         Counter(*run, "playback_cpu_s"));
        }
    }

    void decodes(std::FILE* out) const {
        for (const std::string& name : namesStartingWith("BM_DecodeWholeStream/")) {
            const Run* run = median(name);
            const double perSecond = 1.0 / CpuSeconds(*fastest(name));
            const double typical = 1.0 / CpuSeconds(*run);
            const double megabytes = Counter(*run, "file_MB");
            const bool inRange = megabytes >= 1 && megabytes <= 2;
            std::fprintf(out, "  %-40s %.2f MB file: %.0f full decodes per second, median %.0f%s\n", name.c_str(),
                         megabytes, perSecond, typical,
                         inRange ? (perSecond >= 100 ? " (target 100: met)" : " (target 100: MISSED)") : "");
        }
    }

    // The HUD's frame: the host draws one every 1/60 s, of which the HUD is to take a small part.
    void hudFrames(std::FILE* out) const {
        for (const std::string& name : namesStartingWith("BM_DrawHud/")) {
            const Run* run = median(name);
            const double microseconds = CpuSeconds(*fastest(name)) * 1e6;
            const double allocations = Counter(*run, "allocs_per_frame");
            std::fprintf(out, "  %-40s %6.1f us per frame, median %6.1f, %.0f canvas calls, %.3f allocations per frame\n",
                         name.c_str(), microseconds, CpuSeconds(*run) * 1e6, Counter(*run, "canvas_calls"), allocations);
        }
    }

    std::map<std::string, std::vector<Run>> runs_;
    std::map<std::string, Run> medians_;
    std::map<std::string, Run> fastest_;
};

bool HasArgument(int argc, char** argv, const char* prefix) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

// The display format asked for, as the library reads it: the last
// --benchmark_format= on the command line, else BENCHMARK_FORMAT, else console.
std::string RequestedFormat(int argc, char** argv) {
    constexpr const char* flag = "--benchmark_format=";
    std::string format;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) format = argv[i] + std::strlen(flag);
    if (format.empty())
        if (const char* environment = std::getenv("BENCHMARK_FORMAT")) format = environment;
    return format.empty() ? "console" : format;
}

}  // namespace

int main(int argc, char** argv) {
    if (HasArgument(argc, argv, "--capture-memory")) return ReportCaptureMemory();
    // The library's help below knows only its own options.
    if (HasArgument(argc, argv, "--help"))
        std::printf("seatswap-bench [--capture-memory | BENCHMARK OPTIONS]\n"
                    "  --capture-memory  report the memory a capture of a generated ten-minute replay holds, then stop\n"
                    "  The corpus benchmarks read SEATSWAP_REPLAY_CORPUS (default ../shared/replays).\n\n");

    RegisterKeyframeReadBenchmarks();
    RegisterPhysicsStepBenchmarks();
    RegisterWholeRoadBenchmarks();
    RegisterNetworkStreamBenchmarks();
    RegisterConvertFromFileBenchmarks();
    RegisterHudBenchmarks();
    // Read before Initialize, which takes the library's flags out of argv.
    const std::string format = RequestedFormat(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Another display format asked for: the library's own reporter, without the summary.
    if (format != "console") {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        SummaryReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    benchmark::Shutdown();
    return 0;
}
