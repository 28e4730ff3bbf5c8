#pragma once
// The benchmark families of seatswap-bench, registered by main in this order.

void RegisterKeyframeReadBenchmarks();
void RegisterPhysicsStepBenchmarks();
void RegisterWholeRoadBenchmarks();
void RegisterNetworkStreamBenchmarks();

// The memory of a 10-minute capture, measured alone in a fresh process
// (`seatswap-bench --capture-memory`); returns the exit code.
int ReportCaptureMemory();
