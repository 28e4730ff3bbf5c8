// The playback engine: starts the playback in the match, applies one captured
// step per physics step, and follows the game's goal replays.

#include <cstddef>
#include <string>

#include "plugin/names.h"
#include "plugin/seatswap.h"

namespace {

// Built once: PlayStep looks its variables up at every physics step and must
// not allocate a name each time.
const std::string UnpauseLine = SetLine(PauseVariable, "0");

// Smallest jump of replay frames between two captured steps that counts as not captured.
constexpr std::int32_t GapThreshold = 30;
// The capture reaches the replay's end when its last frame is this close to it.
constexpr std::int32_t EndMargin = 7;
constexpr float UnpauseDeadZone = 0.1f;
constexpr std::uint32_t UnpauseButton = 1u << 3;

// True when the store holds every record a playback of `playbackLength` steps
// with that spectated seat reads, and the seats were made for its drivers and
// steps. A new capture empties the store, or refills it with other cars, while
// a match may still be running.
bool StoreHoldsPlayback(const Seatswap& plugin, std::int32_t spectated) {
    if (plugin.carCount < 1 || spectated < 0 || spectated >= plugin.seats.SeatCount()) return false;
    const auto steps = static_cast<std::size_t>(plugin.playbackLength < 0 ? 0 : plugin.playbackLength);
    return plugin.scoreFrames.size() >= steps && plugin.ballFrames.size() >= steps &&
           plugin.carFrames.size() >= steps * static_cast<std::size_t>(plugin.carCount) &&
           plugin.seats.DriverCount() == plugin.carCount &&
           static_cast<std::size_t>(plugin.seats.StepCount()) >= steps;
}

}  // namespace

// Starting the playback

void Seatswap::ControllGame(std::string /*oldValue*/, CVarWrapper variable) {
    if (!variable.getBoolValue()) return;
    // A store that cannot serve the playback (a capture without cars, or one
    // shorter than the bots were spawned for) counts as no capture.
    if (!game->IsInGame() || !headerCaptured || game->IsInFreeplay() || !StoreHoldsPlayback(*this, 0)) {
        // The physics-step hook is the capture's while one runs: removed, the
        // capture would stay flagged as running with nothing capturing, and
        // every later request would be no change, lost.
        if (!cvars->getCvar(ReplaySaveVariable).getBoolValue()) game->UnhookEvent(PhysicsStepEvent);
        cvars->getCvar(ControllGameVariable).setValue(0);
        return;
    }
    // The first may hand the car back, which pauses; the second clears that pause.
    // An attempt of an earlier playback is not this one's to sum up.
    attemptRunning = false;
    cvars->getCvar(TakeOverVariable).setValue(0);
    cvars->getCvar(PauseVariable).setValue(0);

    currentStep = 0;
    spectatedCar = 0;  // the first seat with a driver at step 0 (SpawnBots)
    lastCountdown = 0;
    goalReplayActive = false;
    uncapturedRanges.clear();

    if (!cvars->getCvar(DisableGoalVariable).getBoolValue()) {
        game->HookEvent(GoalReplayBeginEvent, [this](std::string eventName) { GoalReplayStarted(std::move(eventName)); });
        game->HookEvent(GoalReplayEndEvent, [this](std::string eventName) { GoalReplayEnded(std::move(eventName)); });
    }

    // Timeline marks: goal steps of each team
    const std::int32_t length = playbackLength;
    team0GoalSteps.clear();
    team1GoalSteps.clear();
    for (std::int32_t e = 1; e < length; ++e) {
        const ScoreFrame& now = scoreFrames[static_cast<std::size_t>(e)];
        const ScoreFrame& before = scoreFrames[static_cast<std::size_t>(e - 1)];
        if (now.team0Score != before.team0Score) team0GoalSteps.push_back(e);
        if (now.team1Score != before.team1Score) team1GoalSteps.push_back(e);
    }

    // Timeline marks: replay frames the capture skipped. Steps 0 and 1 are never
    // compared, and each of the last two steps is tested against the replay's end.
    // Each range keeps the replay's times at its ends, which place it on the timeline.
    const auto frameOf = [this](std::int32_t step) { return scoreFrames[static_cast<std::size_t>(step)].replayFrame; };
    for (std::int32_t i = 0; i <= length - 2; ++i) {
        if (i == 0) {
            if (frameOf(0) > GapThreshold) uncapturedRanges.push_back({0, frameOf(0), 0.0f, StepTime(0)});
        } else if (i <= length - 4) {
            if (frameOf(i + 1) - frameOf(i) > GapThreshold)
                uncapturedRanges.push_back({frameOf(i), frameOf(i + 1), StepTime(i), StepTime(i + 1)});
        } else if (frameOf(i + 1) < replayFrameCount - EndMargin) {
            uncapturedRanges.push_back({frameOf(i + 1), replayFrameCount, StepTime(i + 1), replayLength});
        }
    }

    game->GetGameEventAsServer().SetLobbyEndCountdown(0);
    // Started again before the running playback noticed a 0 (set back to 1 within
    // one step): a host that adds a second hook would play two steps per step.
    game->UnhookEvent(PhysicsStepEvent);
    game->HookEvent(PhysicsStepEvent, [this](std::string eventName) { PlayStep(std::move(eventName)); });
    game->SetTimeout([this](GameWrapper*) { AssignTeams(); }, 0.5f);
}

// One physics step

void Seatswap::PlayStep(std::string /*eventName*/) {
    // Also stops when the store no longer holds what is being played (a new
    // capture has emptied or replaced it): stopping reads nothing of it.
    if (!cvars->getCvar(ControllGameVariable).getBoolValue() || !game->IsInGame() || game->IsInFreeplay() ||
        !StoreHoldsPlayback(*this, spectatedCar)) {
        currentStep = 0;
        game->UnhookEvent(PhysicsStepEvent);
        cvars->getCvar(ControllGameVariable).setValue(0);
        return;
    }
    if (currentStep >= playbackLength - LookAhead) {
        currentStep = 0;
        return;
    }
    if (goalReplayActive) return;

    ServerWrapper server = game->GetGameEventAsServer();
    const ScoreFrame& score = scoreFrames[static_cast<std::size_t>(currentStep)];

    // Cars: each seat's bot follows the record of its driver at this step; the
    // spectated seat's bot is parked and the user's car plays its part until
    // the user drives. A seat nobody sits in shows a driver who is not on the
    // field, whose record is the placeholder.
    for (std::int32_t seat = 0; seat < seats.SeatCount(); ++seat) {
        const std::int32_t i = seat + 1;
        const std::int32_t c = seats.DriverAt(currentStep, seat);
        if (seat != spectatedCar) {
            ApplyCarFrame(i, c);
            continue;
        }
        CarWrapper parked = server.GetCars().Get(i);
        parked.SetLocation(Vector{0, 0, 5000});
        parked.SetVelocity(Vector{0, 0, 0});
        parked.SetRotation(Rotator{0, 0, 0});
        parked.SetAngularVelocity(Vector{0, 0, 0}, false);
        parked.ForceBoost(false);

        if (UserDrives(currentStep)) {
            CarWrapper userCar = server.GetCars().Get(0);
            userCar.ForceBoost(false);
            userCar.SetbOverrideHandbrakeOn(0);
            if (!cvars->getCvar(LimitedBoostVariable).getBoolValue()) userCar.GetBoostComponent().SetBoostAmount(1.0f);
        } else {
            ApplyCarFrame(0, c);
        }
    }

    // Ball release
    if (server.GetPRIs().Get(0).GetBallTouches() > lastBallTouches && !cvars->getCvar(PauseVariable).getBoolValue() &&
        cvars->getCvar(TakeOverVariable).getIntValue() == 1)
        forceBall = false;
    // One driver's two records: a handover in the seat changes no count of touches.
    const std::int32_t aheadDriver = seats.DriverAt(currentStep + LookAhead, spectatedCar);
    if (CarFrameAt(currentStep + LookAhead - 1, aheadDriver).ballTouches !=
            CarFrameAt(currentStep + LookAhead, aheadDriver).ballTouches &&
        cvars->getCvar(TakeOverVariable).getIntValue() == 1)
        forceBall = false;
    if (server.GetTotalScore() != lastTotalScore) forceBall = false;
    if (score.roundCountdown != lastCountdown) forceBall = true;
    if (forceBall) ApplyBallFrame();

    ApplyScoreFrame();
    lastTotalScore = server.GetTotalScore();
    lastCountdown = score.roundCountdown;

    // Advance
    if (!cvars->getCvar(PauseVariable).getBoolValue()) {
        ++currentStep;
        return;
    }
    if (cvars->getCvar(TakeOverVariable).getIntValue() != 1) return;
    // Held at the take-over moment until the user gives input (or unpauses).
    if (cvars->getCvar(InputToUnpauseVariable).getBoolValue()) {
        const ControllerInput input = game->GetPlayerController().GetVehicleInput();
        if ((input.ButtonFlags & UnpauseButton) != 0 || input.Throttle < -UnpauseDeadZone ||
            input.Throttle > UnpauseDeadZone)
            cvars->executeCommand(UnpauseLine, true);
    }
    currentStep = takeOverStep;
    lastBallTouches = server.GetPRIs().Get(0).GetBallTouches();
    forceBall = true;
    server.ResetPickups();
}

// The user drives the spectated seat's car at this step: taken over, not held
// at the take-over moment, and the recorded countdown over (until then the car
// follows its record).
bool Seatswap::UserDrives(std::int32_t step) {
    return !cvars->getCvar(PauseVariable).getBoolValue() && cvars->getCvar(TakeOverVariable).getIntValue() == 1 &&
           scoreFrames[static_cast<std::size_t>(step)].roundCountdown == 0;
}

// The game's goal replays: nothing is applied while one runs

void Seatswap::GoalReplayStarted(std::string /*eventName*/) { goalReplayActive = true; }

void Seatswap::GoalReplayEnded(std::string /*eventName*/) { goalReplayActive = false; }

// Forcing one record

void Seatswap::ApplyCarFrame(std::int32_t matchCar, std::int32_t capturedCar) {
    const CarFrame& record = CarFrameAt(currentStep, capturedCar);
    ServerWrapper server = game->GetGameEventAsServer();
    CarWrapper car = server.GetCars().Get(matchCar);
    car.SetLocation(record.location);
    car.SetVelocity(record.velocity);
    car.SetRotation(record.rotation);
    car.SetAngularVelocity(record.angularVelocity, false);
    car.SetbOverrideHandbrakeOn(record.handbrake ? 1 : 0);
    car.GetBoostComponent().SetBoostAmount(record.boostAmount);
    car.ForceBoost(record.boostCheap);
    car.GetPRI().SetPlayerTeam(server.GetTeams().Get(record.team));
}

void Seatswap::ApplyBallFrame() {
    const BallFrame& record = ballFrames[static_cast<std::size_t>(currentStep)];
    BallWrapper ball = game->GetGameEventAsServer().GetBall();
    ball.SetLocation(record.location);
    ball.SetVelocity(record.velocity);
    ball.SetRotation(record.rotation);
    ball.SetAngularVelocity(record.angularVelocity, false);
}

void Seatswap::ApplyScoreFrame() {
    const ScoreFrame& record = scoreFrames[static_cast<std::size_t>(currentStep)];
    ServerWrapper server = game->GetGameEventAsServer();
    server.SetScoreAndTime(server.GetLocalPrimaryPlayer(), record.team0Score, record.team1Score,
                           record.secondsRemaining, false, false);
    if (record.roundCountdown == lastCountdown) return;
    if (record.roundCountdown != 0)
        server.BroadcastCountdownMessage(record.roundCountdown);
    else
        server.BroadcastGoMessage();
}
