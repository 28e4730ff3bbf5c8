#pragma once
// One game event as the host exposes it: the replay shown in the viewer, an
// offline match, or free play. The host's handle operations read and write
// these fields; what needs the world to act goes through the virtual members.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "emulator/physics/arenas.h"
#include "emulator/world/game_objects.h"
#include "host/value_types.h"

namespace emu {

class GameEvent {
public:
    enum class Kind { Replay, Match, Freeplay };

    GameEvent(Kind kind, std::uint64_t serial, std::string mapName);
    virtual ~GameEvent() = default;

    // One physics step of the world, covering `seconds` of game time (1/120 s
    // unless the game runs faster than a frame's steps can keep up with).
    virtual void step(double seconds) = 0;

    // The replay shown (only the viewer answers).
    virtual int replayFps() const { return 0; }
    virtual int numFrames() const { return 0; }
    virtual int currentFrame() const { return 0; }
    // Seconds from the replay's first frame: where the viewer stands, and when a frame was recorded.
    virtual double currentTime() const { return 0; }
    virtual double frameTime(int /*frame*/) const { return 0; }
    virtual void skipToFrame(int /*frame*/) {}
    // Writes the replay to the file; false with a reason when it cannot.
    virtual bool exportReplay(const std::filesystem::path& /*file*/, std::string& error) {
        error = "no replay is shown";
        return false;
    }

    // The match (only a match answers).
    virtual void spawnBot(int /*body*/, const std::string& /*name*/) {}
    virtual int totalScore() const { return teams[0].score + teams[1].score; }
    virtual void setScoreAndTime(int team0Score, int team1Score, int seconds) {
        teams[0].score = team0Score;
        teams[1].score = team1Score;
        secondsRemaining = seconds;
    }
    virtual void broadcastCountdown(int /*number*/) {}
    virtual void broadcastGo() {}
    virtual void resetPickups() {}
    virtual void setPlayerTeam(ObjectId pri, int team);

    // Lookups by handle; null when the object is not (or no longer) here.
    Car* findCar(ObjectId id) {
        // A plugin reads and sets one car several times in a row, at every
        // physics step: the hint makes that one comparison.
        if (carHint_ < cars.size() && cars[carHint_].id == id) return &cars[carHint_];
        return searchCar(id);
    }
    Car* findCarOfBoost(ObjectId boost);
    Ball* findBall(ObjectId id);
    PlayerRecord* findPri(ObjectId id);
    Team* findTeam(ObjectId id);
    // The handle of the car at `index` of the list (in range); a plugin asks
    // about the car it has just taken, so findCar looks there first.
    ObjectId carHandleAt(std::size_t index) {
        carHint_ = index;
        return cars[index].id;
    }

    const Kind kind;
    const ObjectId id;
    std::string mapName;
    // What the game event is played on: the map's known arena, else what its game makes of it.
    Arena arena;
    int playlistId = 0;
    std::vector<Car> cars;
    std::vector<PlayerRecord> pris;
    std::vector<Ball> balls;
    std::array<Team, 2> teams;
    int secondsRemaining = 300;
    int roundCountdown = 0;
    float gameSpeed = 1.0f;
    int lobbyEndCountdown = -1;
    bool randomizedBotLoadouts = true;
    // The local player's current input (scripts, tests, keyboard and gamepad set it).
    ControllerInput userInput;

    ObjectId playlistObject() const { return MakeId(ObjectKind::Playlist, SerialOf(id)); }
    ObjectId replayObject() const { return MakeId(ObjectKind::Replay, SerialOf(id)); }
    ObjectId controllerObject() const { return MakeId(ObjectKind::Controller, SerialOf(id)); }

private:
    Car* searchCar(ObjectId id);

    // Where findCar looks first: the car of the last list read or lookup.
    // Handles are unique, so this finds the same car as a search from the start.
    std::size_t carHint_ = 0;
};

}  // namespace emu
