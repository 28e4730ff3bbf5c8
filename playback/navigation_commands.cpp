// Navigation during playback: skip by seconds, switch the spectated car, take
// the car over and hand it back.

#include <cstddef>
#include <string>

#include "plugin/seatswap.h"
#include "plugin/variables.h"

namespace {

// Capture steps per second of skip.
constexpr std::int32_t StepsPerSecond = 120;
// A backward skip from the first 150 steps counts back from the end instead.
constexpr std::int32_t WrapBackZoneEnd = 149;
// The highest index playback applies is playbackLength minus this.
constexpr std::int32_t LookAhead = 8;

bool PlaybackRuns(GameWrapper& game, CVarManagerWrapper& cvars) {
    return game.IsInGame() && cvars.getCvar("takeOver_controllGame").getBoolValue();
}

}  // namespace

// Skip

void Seatswap::Skip(std::string /*oldValue*/, CVarWrapper variable) {
    if (variable.getIntValue() == 0) return;
    if (PlaybackRuns(*game, *cvars)) {
        forceBall = true;
        const std::int32_t old = currentStep;
        const float seconds = FloatInRange(*cvars, "takeOver_skip");
        const std::int32_t base = old <= WrapBackZoneEnd && seconds < 0 ? playbackLength - LookAhead : old;
        currentStep = static_cast<std::int32_t>(static_cast<float>(base) + seconds * static_cast<float>(StepsPerSecond));

        // Stop at the start of a keyframe sequence that lies between.
        const std::int32_t lead = StepsPerSecond * IntInRange(*cvars, "takeOver_timeBeforKeyframe");
        for (const std::int32_t keyframeStep : keyframeCaptureIndices) {
            const std::int32_t candidate = keyframeStep - lead;
            if (candidate > old && candidate < currentStep) currentStep = candidate;
        }
        if (currentStep < 0) currentStep = 0;
        if (currentStep > playbackLength - LookAhead) currentStep = 0;
    }
    cvars->getCvar("takeOver_skip").setValue(0);
}

// Switching cars

void Seatswap::SwitchPlayer(std::string /*oldValue*/, CVarWrapper variable) {
    if (!variable.getBoolValue()) return;
    if (PlaybackRuns(*game, *cvars) && carCount > 0) {
        // Past cars missing at this step. The search ends at the last car, so
        // that it never leaves the step's records: from there the switch wraps
        // to car 0. A step beyond the store has no records to test.
        const auto record = [this](std::int32_t car) {
            return static_cast<std::size_t>(car) + static_cast<std::size_t>(carCount) * static_cast<std::size_t>(currentStep);
        };
        while (spectatedCar < carCount - 1 && currentStep >= 0 && record(spectatedCar) < carFrames.size() &&
               !carFrames[record(spectatedCar)].valid)
            ++spectatedCar;

        ServerWrapper server = game->GetGameEventAsServer();
        server.GetCars().Get(spectatedCar + 1).SetHidden2(0);
        ++spectatedCar;
        if (spectatedCar > carCount - 1) spectatedCar = 0;
        if (static_cast<std::size_t>(spectatedCar) < carTeams.size())
            server.GetCars().Get(0).GetPRI().SetPlayerTeam(
                server.GetTeams().Get(carTeams[static_cast<std::size_t>(spectatedCar)]));
        server.GetCars().Get(spectatedCar + 1).SetHidden2(1);
    }
    cvars->getCvar("takeOver_switchPlayer").setValue(0);
}

void Seatswap::SwitchBack(std::string /*oldValue*/, CVarWrapper variable) {
    if (!variable.getBoolValue()) return;
    // Switching forward once less than there are cars comes back to the previous one.
    if (PlaybackRuns(*game, *cvars))
        for (std::int32_t i = 0; i < carCount - 1; ++i) cvars->executeCommand("takeOver_switchPlayer 1", false);
    cvars->getCvar("takeOver_switchBack").setValue(0);
}

// Take over and hand back

void Seatswap::TakeOver(std::string /*oldValue*/, CVarWrapper variable) {
    if (!PlaybackRuns(*game, *cvars)) return;
    ServerWrapper server = game->GetGameEventAsServer();
    lastBallTouches = server.GetPRIs().Get(0).GetBallTouches();
    if (variable.getIntValue() == 1) {
        cvars->executeCommand("takeOver_pause 1", true);
        server.ResetPickups();
        forceBall = true;
        takeOverStep = currentStep;
        cvars->executeCommand("sv_soccar_enablegoal 0", false);
        cvars->executeCommand(
            cvars->getCvar("takeOver_limitedBoost").getBoolValue() ? "boost set limited" : "boost set unlimited", false);
    } else {
        forceBall = true;
        currentStep = takeOverStep;
        cvars->executeCommand("takeOver_pause 1", true);
    }
}
