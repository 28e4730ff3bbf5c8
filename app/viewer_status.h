#pragma once
// What the host shows of the replay viewer while it runs faster than normal
// (a capture): where the replay stands, its length, the speed and the time left.

#include <optional>
#include <string>

#include "emulator/emulator.h"

namespace garage_emu {

// "replay 0:42 of 1:30 at 3x, 16 s left"; nothing while the viewer is not shown or runs at normal speed or slower.
std::optional<std::string> FastViewerStatus(emu::Emulator& emulator);

}  // namespace garage_emu
