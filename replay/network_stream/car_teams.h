#pragma once
// The team of every car actor for the whole of its life.

#include <cstdint>
#include <span>
#include <vector>

#include "replay/network_stream/replay_frames.h"

namespace replay::stream {

// Gathers, frame by frame, what a car's team is taken from, so a reader that does not keep the
// frames can tell it at the end.
class CarTeamSurvey {
public:
    void onCars(std::span<const CarState> cars);
    // Indexed like the actors' lives: the first team a car is seen with, else the last team of the
    // player it first carried, else 0; 0 too for actors that are no cars.
    std::vector<std::int32_t> teams(std::size_t actorCount, std::span<const DecodedPlayer> players) const;
    // The player a car actor first carried; -1 for none.
    std::int32_t firstPlayerOf(std::size_t actor) const {
        return actor < firstPlayer_.size() ? firstPlayer_[actor] : -1;
    }

private:
    std::vector<std::int32_t> firstTeam_;    // by actor; -1 until a team is seen
    std::vector<std::int32_t> firstPlayer_;  // by actor; -1 until a player is seen
};

std::vector<std::int32_t> CarTeamOfActor(const DecodedReplay& decoded);

}  // namespace replay::stream
