/*
 * Builds a game event and looks up its objects by handle. The event id and both team ids come from
 * one serial: serial 5 gives the event serial 5 and teams with serials 10 and 11. Each lookup
 * scans its list and returns null when no entry matches.
 */
#include "emulator/world/game_event.h"

#include <algorithm>

namespace emu {

GameEvent::GameEvent(Kind kind, std::uint64_t serial, std::string mapName)
    : kind(kind), id(MakeId(ObjectKind::Event, serial)), mapName(std::move(mapName)), arena(ArenaOfMap(this->mapName)) {
    teams[0] = Team{MakeId(ObjectKind::Team, serial * 2), 0, 0};
    teams[1] = Team{MakeId(ObjectKind::Team, serial * 2 + 1), 1, 0};
}

// An unknown player record changes nothing; otherwise the record and every car that names it take
// the new team.
void GameEvent::setPlayerTeam(ObjectId priId, int team) {
    PlayerRecord* pri = findPri(priId);
    if (pri == nullptr) return;
    pri->team = team;
    for (Car& car : cars)
        if (car.pri == priId) car.team = static_cast<std::uint8_t>(team);
}

Car* GameEvent::searchCar(ObjectId carId) {
    // A handle of another kind is rejected before the list is scanned.
    if (KindOf(carId) != ObjectKind::Car) return nullptr;
    auto found = std::find_if(cars.begin(), cars.end(), [carId](const Car& c) { return c.id == carId; });
    if (found == cars.end()) return nullptr;
    // Remembered so that the next findCar for this car needs one comparison.
    carHint_ = static_cast<std::size_t>(found - cars.begin());
    return &*found;
}

Car* GameEvent::findCarOfBoost(ObjectId boost) {
    // A boost handle shares its car's serial, and a car without a boost component answers null.
    Car* car = findCar(MakeId(ObjectKind::Car, SerialOf(boost)));
    return car != nullptr && car->hasBoostComponent ? car : nullptr;
}

Ball* GameEvent::findBall(ObjectId ballId) {
    if (KindOf(ballId) != ObjectKind::Ball) return nullptr;
    auto found = std::find_if(balls.begin(), balls.end(), [ballId](const Ball& b) { return b.id == ballId; });
    return found == balls.end() ? nullptr : &*found;
}

PlayerRecord* GameEvent::findPri(ObjectId priId) {
    auto found = std::find_if(pris.begin(), pris.end(), [priId](const PlayerRecord& p) { return p.id == priId; });
    return found == pris.end() ? nullptr : &*found;
}

Team* GameEvent::findTeam(ObjectId teamId) {
    for (Team& team : teams)
        if (team.id == teamId) return &team;
    return nullptr;
}

}  // namespace emu
