#pragma once
// The emulated host with Seatswap linked in, and the generated 4-against-4
// replays the per-step and whole-road benchmarks use.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "emulator/emulator.h"
#include "emulator/recording/recording.h"
#include "emulator/recording/recording_generator.h"
#include "emulator/recording/scenario.h"
#include "emulator/viewer/replay_sources.h"
#include "plugin/module_exports.h"
#include "plugin/seatswap.h"
#include "tests/support/temp_folder.h"

namespace bench {

// Four against four, goals and "User" keyframes spread over the replay. Names
// of up to 15 bytes fit a string without a buffer of its own; `longNames`
// gives every player a longer one, as real names can be.
inline emu::Scenario FourAgainstFour(double seconds, bool longNames = false) {
    emu::Scenario scenario;
    scenario.lengthSeconds = seconds;
    const char* names[] = {"Ada", "Bram", "Cleo", "Dario", "Elif", "Fenna", "Gus", "Hana"};
    for (int i = 0; i < 8; ++i) {
        std::string name = names[i];
        if (longNames) name += " the long-named";
        scenario.players.push_back({.name = name, .body = 23, .team = i < 4 ? 0 : 1});
    }
    for (double at = 30; at + 10 < seconds; at += 60) scenario.goals.push_back({.at = at, .team = (at < seconds / 2) ? 0 : 1});
    for (double at = 20; at < seconds; at += 120) scenario.userKeyframes.push_back({.at = at});
    return scenario;
}

// Four against four whose players come and go: every 15 s the longest on the
// field of each team leaves and a newcomer takes the place 3 s later, so the
// match keeps 8 seats while their drivers change.
inline emu::Scenario FourAgainstFourWithLeavers(double seconds) {
    emu::Scenario scenario = FourAgainstFour(seconds);
    std::deque<std::size_t> onField[2] = {{0, 1, 2, 3}, {4, 5, 6, 7}};
    int newcomer = 0;
    for (double at = 15; at + 3 < seconds; at += 15, ++newcomer) {
        for (int team = 0; team < 2; ++team) {
            scenario.players[onField[team].front()].leaveAt = at;
            onField[team].pop_front();
            onField[team].push_back(scenario.players.size());
            scenario.players.push_back(
                {.name = "New" + std::to_string(newcomer) + "-" + std::to_string(team), .team = team, .joinAt = at + 3});
        }
    }
    return scenario;
}

inline std::shared_ptr<const emu::Recording> RecordingOf(const emu::Scenario& scenario) {
    return std::make_shared<const emu::Recording>(emu::generateRecording(scenario, 1));
}

// The host with Seatswap loaded; its folder goes with it.
class BenchHost {
public:
    BenchHost() {
        emu::EmulatorOptions options;
        options.garageFolder = folder_.path();
        emulator_ = std::make_unique<emu::Emulator>(options);
        emulator_->plugins().loadLinked("seatswap", exports);
    }

    emu::Emulator& operator*() { return *emulator_; }
    emu::Emulator* operator->() { return emulator_.get(); }
    Seatswap& seatswap() { return *static_cast<Seatswap*>(emulator_->plugins().instance("seatswap")); }

    void open(const std::shared_ptr<const emu::Recording>& recording) {
        emulator_->openRecording(recording, emu::ComposedFileExporter(*recording));
    }

    // Physics steps until the variable reads the value; the steps taken, or -1 when it never does.
    long stepUntil(const std::string& variable, const std::string& value, long maxSteps) {
        const emu::CvarId id = emulator_->cvars().find(variable);
        for (long i = 0; i < maxSteps; ++i) {
            if (emulator_->cvars().get(id)->value == value) return i;
            emulator_->steps(1);
        }
        return -1;
    }

private:
    seatswap::test::TempFolder folder_;
    std::unique_ptr<emu::Emulator> emulator_;
};

}  // namespace bench
