#pragma once
// A tiny offline match for the playback engine's exact tests: no physics, no
// kickoff, no goals of its own. The user's car, a ball, bots appended by
// SpawnBot; the user's car drives along x by the throttle when nothing forces
// it. It records the countdown messages and pickup resets the plugin asks for.
// (converted_replay_test.cpp plays in the emulator's real match.)

#include <memory>
#include <string>
#include <vector>

#include "emulator/emulator.h"
#include "emulator/world/game_event.h"

namespace seatswap::test {

class ScriptedMatch : public emu::GameEvent {
public:
    // Units per physics step at full throttle.
    static constexpr float DriveSpeed = 20.0f;

    explicit ScriptedMatch(emu::Emulator& host, Kind kind = Kind::Match)
        : GameEvent(kind, host.newSerial(), "Stadium_P"), host_(host) {
        addCar(23, "User", false);
        balls.push_back(emu::Ball{emu::MakeId(emu::ObjectKind::Ball, host_.newSerial()), {}});
    }

    void step(double) override {
        emu::Car& user = cars.front();
        user.body.location.X += userInput.Throttle * DriveSpeed;
    }

    void spawnBot(int body, const std::string& name) override { addCar(body, name, true); }
    void broadcastCountdown(int number) override { messages.push_back(std::to_string(number)); }
    void broadcastGo() override { messages.push_back("Go"); }
    void resetPickups() override { ++pickupResets; }

    emu::Car& car(int index) { return cars.at(static_cast<std::size_t>(index)); }
    emu::PlayerRecord& pri(int index) { return pris.at(static_cast<std::size_t>(index)); }
    emu::Ball& ball() { return balls.front(); }

    std::vector<std::string> messages;
    int pickupResets = 0;

private:
    void addCar(int body, const std::string& name, bool bot) {
        emu::Car car;
        car.id = emu::MakeId(emu::ObjectKind::Car, host_.newSerial());
        car.pri = emu::MakeId(emu::ObjectKind::Pri, host_.newSerial());
        car.ownerName = name;
        car.loadoutBody = body;
        car.team = bot ? 1 : 0;
        pris.push_back(emu::PlayerRecord{car.pri, name, car.team, 0, bot});
        cars.push_back(car);
    }

    emu::Emulator& host_;
};

// Puts a scripted match in place (no start event) and returns it.
inline ScriptedMatch& EnterScriptedMatch(emu::Emulator& host, emu::GameEvent::Kind kind = emu::GameEvent::Kind::Match) {
    auto match = std::make_unique<ScriptedMatch>(host, kind);
    ScriptedMatch& shown = *match;
    host.enterGame(std::move(match), "");
    return shown;
}

}  // namespace seatswap::test
