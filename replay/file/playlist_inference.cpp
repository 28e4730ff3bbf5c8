/*
 * Picks a playlist id from the map name first, compared in ASCII lowercase, then from a team size
 * of 1 to 4, and otherwise returns 6. The checks run in order, so a map whose name holds both
 * "hoops" and "hockey" gets 27. A team size of 0 or 5 gets 6.
 */
#include "replay/file/playlist_inference.h"

#include <string>

#include "host/outside_text.h"

namespace replay::file {

std::int32_t InferPlaylistId(std::string_view mapName, std::optional<std::int32_t> teamSize) {
    constexpr std::int32_t Hoops = 27, Dropshot = 37, SnowDay = 30, Gridiron = 46, PrivateMatch = 6;
    const std::string map = Garage::AsciiLowercase(mapName);
    if (map.find("hoops") != std::string::npos) return Hoops;
    if (map.find("shattershot") != std::string::npos) return Dropshot;
    if (map.find("hockey") != std::string::npos) return SnowDay;
    if (map == "bb_p") return Gridiron;
    if (teamSize && *teamSize >= 1 && *teamSize <= 4) return *teamSize;
    return PrivateMatch;
}

}  // namespace replay::file
