#pragma once
// The benchmark families of seatswap-bench, registered by main in this order.

#include <algorithm>
#include <vector>

void RegisterKeyframeReadBenchmarks();
void RegisterPhysicsStepBenchmarks();
void RegisterWholeRoadBenchmarks();
void RegisterNetworkStreamBenchmarks();
void RegisterConvertFromFileBenchmarks();
void RegisterHudBenchmarks();

// The memory of a 10-minute capture, measured alone in a fresh process
// (`seatswap-bench --capture-memory`); returns the exit code.
int ReportCaptureMemory();

// The "min" statistic of the benchmarks whose time carries a target: on a
// shared machine other work only ever adds time to a run of the same
// instructions, so the fastest repetition is the least disturbed one.
inline double FastestOf(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}
