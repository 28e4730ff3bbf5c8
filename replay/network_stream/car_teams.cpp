/*
 * Records each car actor's first team and first player across the car states fed in, then resolves
 * one team per actor.
 */
#include "replay/network_stream/car_teams.h"

namespace replay::stream {

void CarTeamSurvey::onCars(std::span<const CarState> cars) {
    for (const CarState& car : cars) {
        if (car.actor < 0) continue;
        const auto actor = static_cast<std::size_t>(car.actor);
        // Both vectors grow together to cover the highest actor id, with new entries set to -1, so
        // one size check serves both.
        if (actor >= firstTeam_.size()) {
            firstTeam_.resize(actor + 1, -1);
            firstPlayer_.resize(actor + 1, -1);
        }
        if (firstTeam_[actor] < 0 && car.team >= 0) firstTeam_[actor] = car.team;
        if (firstPlayer_[actor] < 0 && car.player >= 0) firstPlayer_[actor] = car.player;
    }
}

std::vector<std::int32_t> CarTeamSurvey::teams(std::size_t actorCount, std::span<const DecodedPlayer> players) const {
    std::vector<std::int32_t> teams(actorCount, 0);
    for (std::size_t actor = 0; actor < actorCount && actor < firstTeam_.size(); ++actor) {
        if (firstTeam_[actor] >= 0) {
            teams[actor] = firstTeam_[actor];
            continue;
        }
        // A car with no team of its own takes the listed team of the first player it carried, when
        // that index is in range.
        const std::int32_t player = firstPlayer_[actor];
        const std::int32_t last =
            player >= 0 && static_cast<std::size_t>(player) < players.size() ? players[static_cast<std::size_t>(player)].team : -1;
        if (last >= 0) teams[actor] = last;
    }
    return teams;
}

// All of decoded.cars goes through in one pass, so "first" means first in that vector's order.
std::vector<std::int32_t> CarTeamOfActor(const DecodedReplay& decoded) {
    CarTeamSurvey survey;
    survey.onCars(decoded.cars);
    return survey.teams(decoded.actors.size(), decoded.players);
}

}  // namespace replay::stream
