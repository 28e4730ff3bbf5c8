#pragma once
// What a generated replay is to contain: who plays, where, how long, and the
// moments that must happen in it. Read from JSON (format in
// docs/replay-viewer.md) or taken from the built-in default.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

struct ScenarioPlayer {
    std::string name;  // two players may share a name
    int body = 23;
    int team = 0;
    double joinAt = 0;                // seconds; after 0 the car joins a running match
    std::optional<double> leaveAt{};  // seconds; the car disappears then
    bool boostComponent = true;       // false: a car without boost component (no boost at all)
};

struct ScenarioGoal {
    double at = 0;  // seconds; the goal is played for from a few seconds before
    int team = 0;   // the team that scores
};

struct ScenarioKeyframe {
    double at = 0;                       // seconds, when no frame is given
    std::optional<std::uint32_t> frame{};  // taken as it stands, 4294967295 included
};

struct ScenarioStretch {
    double from = 0;  // seconds
    double to = 0;
};

struct Scenario {
    std::string mapName = "Stadium_P";
    int playlistId = 11;
    double lengthSeconds = 90;
    int fps = 30;
    std::vector<ScenarioPlayer> players;
    std::vector<ScenarioGoal> goals;
    std::vector<ScenarioKeyframe> userKeyframes;
    std::vector<ScenarioStretch> ballAbsent;  // stretches in which the replay has no ball
};

// A scenario that cannot be used; the message names the offending field.
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// 2 against 2 on "Stadium_P", 90 s at 30 fps, one goal for each side, two "User" keyframes.
Scenario defaultScenario();

Scenario parseScenario(std::string_view json);
Scenario loadScenario(const std::filesystem::path& file);

// Throws ScenarioError for the first value out of range.
void validateScenario(const Scenario& scenario);

}  // namespace emu
