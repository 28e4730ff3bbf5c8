// Navigation during playback: skip by seconds, switch the spectated seat, take
// the car over and hand it back.

#include <cstddef>
#include <string>

#include "plugin/names.h"
#include "plugin/seatswap.h"
#include "plugin/variables.h"
#include "replay/viewing/viewer_time.h"

namespace {

// Capture steps per second of skip: one a physics step.
constexpr std::int32_t StepsPerSecond = emu::PhysicsStepsPerSecond;
// A backward skip from the first 150 steps counts back from the end instead.
constexpr std::int32_t WrapBackZoneEnd = 149;

bool PlaybackRuns(GameWrapper& game, CVarManagerWrapper& cvars) {
    return game.IsInGame() && cvars.getCvar(ControllGameVariable).getBoolValue();
}

}  // namespace

// Skip

void Seatswap::Skip(std::string /*oldValue*/, CVarWrapper variable) {
    if (variable.getIntValue() == 0) return;
    if (PlaybackRuns(*game, *cvars)) {
        forceBall = true;
        const std::int32_t old = currentStep;
        const float seconds = FloatInRange(*cvars, SkipVariable);
        const std::int32_t base = old <= WrapBackZoneEnd && seconds < 0 ? playbackLength - LookAhead : old;
        currentStep = static_cast<std::int32_t>(static_cast<float>(base) + seconds * static_cast<float>(StepsPerSecond));

        // Stop at the start of a keyframe sequence that lies between.
        const std::int32_t lead = StepsPerSecond * IntInRange(*cvars, TimeBeforeKeyframeVariable);
        for (const std::int32_t keyframeStep : keyframeCaptureIndices) {
            const std::int32_t candidate = keyframeStep - lead;
            if (candidate > old && candidate < currentStep) currentStep = candidate;
        }
        if (currentStep < 0) currentStep = 0;
        if (currentStep > playbackLength - LookAhead) currentStep = 0;
    }
    cvars->getCvar(SkipVariable).setValue(0);
}

// Switching cars

void Seatswap::SwitchPlayer(std::string /*oldValue*/, CVarWrapper variable) {
    if (!variable.getBoolValue()) return;
    const std::int32_t seatCount = seats.SeatCount();
    if (PlaybackRuns(*game, *cvars) && seatCount > 0) {
        // Past seats nobody sits in at this step. The search ends at the last
        // seat, so that it never leaves the step's records: from there the
        // switch wraps to seat 0. A step beyond the store or the seats has no
        // driver to test.
        const auto seatEmpty = [this](std::int32_t seat) {
            if (seat < 0 || currentStep < 0 || currentStep >= seats.StepCount()) return false;
            const std::int32_t driver = seats.DriverAt(currentStep, seat);
            return driver < carCount && CarFrameIndex(currentStep, driver) < carFrames.size() &&
                   !CarFrameAt(currentStep, driver).valid;
        };
        while (spectatedCar < seatCount - 1 && seatEmpty(spectatedCar)) ++spectatedCar;

        ServerWrapper server = game->GetGameEventAsServer();
        server.GetCars().Get(spectatedCar + 1).SetHidden2(0);
        ++spectatedCar;
        if (spectatedCar > seatCount - 1) spectatedCar = 0;
        if (SeatTeam(spectatedCar) >= 0)
            server.GetCars().Get(0).GetPRI().SetPlayerTeam(server.GetTeams().Get(SeatTeam(spectatedCar)));
        server.GetCars().Get(spectatedCar + 1).SetHidden2(1);
    }
    cvars->getCvar(SwitchPlayerVariable).setValue(0);
}

void Seatswap::SwitchBack(std::string /*oldValue*/, CVarWrapper variable) {
    if (!variable.getBoolValue()) return;
    // Switching forward once less than there are seats comes back to the previous one.
    if (PlaybackRuns(*game, *cvars))
        for (std::int32_t i = 0; i < seats.SeatCount() - 1; ++i)
            cvars->executeCommand(SetLine(SwitchPlayerVariable, "1"), false);
    cvars->getCvar(SwitchBackVariable).setValue(0);
}

// Take over and hand back

void Seatswap::TakeOver(std::string /*oldValue*/, CVarWrapper variable) {
    if (!PlaybackRuns(*game, *cvars)) return;
    ServerWrapper server = game->GetGameEventAsServer();
    lastBallTouches = server.GetPRIs().Get(0).GetBallTouches();
    if (variable.getIntValue() == 1) {
        cvars->executeCommand(SetLine(PauseVariable, "1"), true);
        server.ResetPickups();
        forceBall = true;
        takeOverStep = currentStep;
        cvars->executeCommand("sv_soccar_enablegoal 0", false);
        cvars->executeCommand(
            cvars->getCvar(LimitedBoostVariable).getBoolValue() ? "boost set limited" : "boost set unlimited", false);
    } else {
        forceBall = true;
        currentStep = takeOverStep;
        cvars->executeCommand(SetLine(PauseVariable, "1"), true);
    }
}
