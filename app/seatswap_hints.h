#pragma once
// The host's word on a Seatswap command that cannot act where the game stands:
// the plugin does nothing there, in silence, so the user typing
// `takeOver_skip 10` in the viewer or `takeOver_convert 1` in the menus is
// told what the command waits for, one line per such command, as the window
// tells of a key not bound yet.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "emulator/emulator.h"

namespace garage_emu {

// The hint for one command the user ran (its words; the transcript had
// `entriesBefore` entries before it ran); nothing when it could act.
std::optional<std::string> SeatswapHint(emu::Emulator& emulator, const std::vector<std::string>& words,
                                        std::size_t entriesBefore);

// Logs each hint on the host console as the user's commands run.
void GiveSeatswapHints(emu::Emulator& emulator);

}  // namespace garage_emu
