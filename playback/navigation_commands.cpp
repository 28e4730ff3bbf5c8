// Navigation during playback: skip by seconds, jump to the goals and keyframes,
// switch the spectated seat, take the car over, hand it back and try again.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "host/outside_text.h"
#include "hud/replay_clock.h"
#include "plugin/names.h"
#include "plugin/seatswap.h"
#include "plugin/variables.h"
#include "replay/viewing/viewer_time.h"

namespace {

// Capture steps per second of skip: one a physics step.
constexpr std::int32_t StepsPerSecond = replay::viewing::PhysicsStepsPerSecond;
// A backward skip from the first 150 steps counts back from the end instead.
constexpr std::int32_t WrapBackZoneEnd = 149;
// Seconds of replay a lead point must lie behind the current moment for a jump back to land on it.
constexpr float JumpBackGrace = 1.0f;

bool PlaybackRuns(GameWrapper& game, CVarManagerWrapper& cvars) {
    return game.IsInGame() && cvars.getCvar(ControllGameVariable).getBoolValue();
}

}  // namespace

// Skip

void Seatswap::Skip(std::string /*oldValue*/, CVarWrapper variable) {
    if (variable.getIntValue() == 0) return;
    if (PlaybackRuns(*game, *cvars)) {
        const std::int32_t old = currentStep;
        const float seconds = FloatInRange(*cvars, SkipVariable);
        const std::int32_t base = old <= WrapBackZoneEnd && seconds < 0 ? playbackLength - LookAhead : old;
        std::int32_t target =
            static_cast<std::int32_t>(static_cast<float>(base) + seconds * static_cast<float>(StepsPerSecond));

        // Stop at the start of a keyframe sequence that lies between.
        const std::int32_t lead = StepsPerSecond * IntInRange(*cvars, TimeBeforeKeyframeVariable);
        for (const std::int32_t keyframeStep : keyframeCaptureIndices) {
            const std::int32_t candidate = keyframeStep - lead;
            if (candidate > old && candidate < target) target = candidate;
        }
        MovePlayback(target);
    }
    cvars->getCvar(SkipVariable).setValue(0);
}

// Every move of the playback lands here: the ball goes back onto its record,
// and a step outside the playback starts it again from the beginning.
void Seatswap::MovePlayback(std::int32_t step) {
    forceBall = true;
    currentStep = step;
    if (currentStep < 0) currentStep = 0;
    if (currentStep > playbackLength - LookAhead) currentStep = 0;
}

// Jumps to the moments that matter

// `lead` seconds of replay before every goal and keyframe mark of the timeline, earliest first.
std::vector<float> Seatswap::LeadPoints(float lead) const {
    std::vector<float> points;
    for (const std::vector<std::int32_t>* marks : {&team0GoalSteps, &team1GoalSteps, &keyframeCaptureIndices})
        for (const std::int32_t step : *marks)
            if (step >= 0 && static_cast<std::size_t>(step) < scoreFrames.size()) points.push_back(StepTime(step) - lead);
    std::sort(points.begin(), points.end());
    return points;
}

void Seatswap::Jump(std::string /*oldValue*/, CVarWrapper variable) {
    const float direction = variable.getFloatValue();
    if (direction == 0 || std::isnan(direction)) return;
    const std::int32_t last = std::min(playbackLength - LookAhead, static_cast<std::int32_t>(scoreFrames.size()) - 1);
    if (PlaybackRuns(*game, *cvars) && currentStep >= 0 && currentStep <= last) {
        // The first playable step at or after a replay time; -1 when none is.
        const auto stepAt = [this, last](float time) {
            const std::int32_t step = FirstStepAtOrAfter(time, 0, last + 1);
            return step > last ? -1 : step;
        };
        const std::vector<float> points = LeadPoints(FloatInRange(*cvars, JumpLeadVariable));
        const float now = StepTime(currentStep);
        std::int32_t target = -1;
        if (direction > 0) {
            for (const float point : points) {
                const std::int32_t step = stepAt(point);
                if (point > now && step > currentStep) {
                    target = step;
                    break;
                }
            }
        } else {
            // A second's grace: pressed just after a jump back, it goes on to the mark before.
            for (auto point = points.rbegin(); point != points.rend(); ++point) {
                const std::int32_t step = stepAt(*point);
                if (*point <= now - JumpBackGrace && step >= 0 && step < currentStep) {
                    target = step;
                    break;
                }
            }
        }
        if (target >= 0) MovePlayback(target);
    }
    cvars->getCvar(JumpVariable).setValue(0);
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
    // Touches are counted from the take-over, and from each step the car is held at it.
    const std::int32_t ballTouches = server.GetPRIs().Get(0).GetBallTouches();
    const bool touchedBall = ballTouches > lastBallTouches;
    lastBallTouches = ballTouches;
    if (variable.getIntValue() == 1) {
        cvars->executeCommand(SetLine(PauseVariable, "1"), true);
        server.ResetPickups();
        forceBall = true;
        takeOverStep = currentStep;
        attemptRunning = true;
        cvars->executeCommand("sv_soccar_enablegoal 0", false);
        cvars->executeCommand(
            cvars->getCvar(LimitedBoostVariable).getBoolValue() ? "boost set limited" : "boost set unlimited", false);
    } else {
        if (attemptRunning) Log(AttemptSummary(touchedBall));
        attemptRunning = false;
        forceBall = true;
        currentStep = takeOverStep;
        cvars->executeCommand(SetLine(PauseVariable, "1"), true);
    }
}

void Seatswap::Retry(std::string /*oldValue*/, CVarWrapper variable) {
    if (!variable.getBoolValue()) return;
    // Handed back, the playback stands at the take-over moment, where the take-over holds it again.
    if (PlaybackRuns(*game, *cvars) && cvars->getCvar(TakeOverVariable).getIntValue() == 1) {
        cvars->executeCommand(SetLine(TakeOverVariable, "0"), false);
        cvars->executeCommand(SetLine(TakeOverVariable, "1"), false);
    }
    cvars->getCvar(RetryVariable).setValue(0);
}

// "attempt 1:23 to 1:27: touched the ball, ended 850 units from Ada": the attempt from the take-over
// to now, and how far the user's car stands from where the recorded car stood at this step.
std::string Seatswap::AttemptSummary(bool touchedBall) {
    const auto steps = static_cast<std::int32_t>(scoreFrames.size());
    if (takeOverStep < 0 || takeOverStep >= steps || currentStep < 0 || currentStep >= steps) return "attempt ended";
    std::string summary = "attempt " + ClockText(StepTime(takeOverStep)) + " to " + ClockText(StepTime(currentStep)) +
                          ": " + (touchedBall ? "touched the ball" : "did not touch the ball");
    if (spectatedCar < 0 || spectatedCar >= seats.SeatCount() || currentStep >= seats.StepCount()) return summary;
    const std::int32_t driver = seats.DriverAt(currentStep, spectatedCar);
    if (driver < 0 || driver >= carCount || CarFrameIndex(currentStep, driver) >= carFrames.size() ||
        static_cast<std::size_t>(driver) >= carNames.size())
        return summary;
    const Vector user = game->GetGameEventAsServer().GetCars().Get(0).GetLocation();
    const Vector recorded = CarFrameAt(currentStep, driver).location;
    const double distance = std::hypot(static_cast<double>(user.X) - recorded.X, static_cast<double>(user.Y) - recorded.Y,
                                       static_cast<double>(user.Z) - recorded.Z);
    return summary + ", ended " + std::to_string(std::lround(distance)) + " units from " +
           Garage::OneLine(Garage::ShortLabel(carNames[static_cast<std::size_t>(driver)]));
}
