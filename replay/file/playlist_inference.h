#pragma once
// A plausible playlist id for a replay file, which does not record one.

#include <cstdint>
#include <optional>
#include <string_view>

namespace replay::file {

// First match wins (map names compared without regard to case):
//   map name contains "hoops"        -> 27 (Hoops)
//   map name contains "shattershot"  -> 37 (Dropshot, whose only arena is ShatterShot)
//   map name contains "hockey"       -> 30 (Snow Day)
//   map name is "bb_p"               -> 46 (Gridiron's field)
//   team size 1, 2, 3 or 4           -> 1, 2, 3 or 4 (Duel, Doubles, Standard, Chaos)
//   anything else                    -> 6 (Private Match: the only place for other or unrecorded team sizes)
// Snowy arenas are not taken as Snow Day: they host soccar too (the corpus has a
// soccar match on Park_Snowy_P). Modes played on soccar arenas (Rumble, Heatseeker)
// cannot be told from the map and come out by team size.
std::int32_t InferPlaylistId(std::string_view mapName, std::optional<std::int32_t> teamSize);

}  // namespace replay::file
