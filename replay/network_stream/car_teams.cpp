#include "replay/network_stream/car_teams.h"

namespace emu {

std::vector<std::int32_t> CarTeamOfActor(const DecodedReplay& decoded) {
    std::vector<std::int32_t> teams(decoded.actors.size(), -1);
    std::vector<std::int32_t> firstPlayer(decoded.actors.size(), -1);
    for (const CarState& car : decoded.cars) {
        if (car.actor < 0 || static_cast<std::size_t>(car.actor) >= teams.size()) continue;
        const auto actor = static_cast<std::size_t>(car.actor);
        if (teams[actor] < 0 && car.team >= 0) teams[actor] = car.team;
        if (firstPlayer[actor] < 0 && car.player >= 0) firstPlayer[actor] = car.player;
    }
    for (std::size_t actor = 0; actor < teams.size(); ++actor) {
        if (teams[actor] >= 0) continue;
        const std::int32_t player = firstPlayer[actor];
        const std::int32_t last = player >= 0 ? decoded.players[static_cast<std::size_t>(player)].team : -1;
        teams[actor] = last >= 0 ? last : 0;
    }
    return teams;
}

}  // namespace emu
