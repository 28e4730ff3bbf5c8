#pragma once
// Makes a replay from a scenario: plays the match in the emulator's physics
// with simple drivers and records it as the replay viewer would show it.
// The same scenario and seed always give the same recording.

#include <cstdint>

#include "emulator/recording/recording.h"
#include "emulator/recording/scenario.h"

namespace emu {

// Throws ScenarioError when the scenario is not valid.
Recording generateRecording(const Scenario& scenario, std::uint64_t seed);

}  // namespace emu
