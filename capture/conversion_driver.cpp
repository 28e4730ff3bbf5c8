// The conversion driver: steps the replay shown in the viewer and captures
// every physics step into the store, then has the match launched.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "capture/keyframe_windows.h"
#include "plugin/names.h"
#include "plugin/seatswap.h"
#include "plugin/variables.h"
#include "replay/viewing/viewer_time.h"

namespace {

constexpr float NormalSpeed = 1.0f;
constexpr float AutoConvertDelay = 4.0f;

// The steps a capture has taken, captured or fast-forwarded, reach the most a capture holds.
bool AtStepLimit(const Seatswap& plugin) { return plugin.captureCount + plugin.fastForwardSteps >= MostCaptureSteps; }

// A new capture starts from empty series; the header recording refills the rest.
void ResetCaptureStore(Seatswap& plugin) {
    plugin.carNames.clear();
    plugin.carBodies.clear();
    plugin.carTeams.clear();
    plugin.carFrames.clear();
    plugin.ballFrames.clear();
    plugin.team0GoalSteps.clear();
    plugin.team1GoalSteps.clear();
    plugin.scoreFrames.clear();
    plugin.playlistId = 0;
    plugin.gameModeName.clear();
    plugin.extraGametags.clear();
    plugin.captureCount = 0;
    plugin.fastForwardSteps = 0;
}

// Header cars are found among the shown cars by owner name: the first shown
// car bearing it. Searching the list afresh for every header car reads each
// name up to carCount times per step; one pass reads each shown car's name
// once and gives every header car the same car. The pass keeps its answers on
// the stack, for this many header cars (4 against 4 is 8); any beyond are
// searched for one by one.
constexpr std::int32_t MatchedInOnePass = 64;

std::int32_t FirstShownCarNamed(const ArrayWrapper<CarWrapper>& cars, const std::string& name) {
    const int shownCars = cars.Count();
    for (int j = 0; j < shownCars; ++j)
        if (cars.Get(j).GetOwnerName() == name) return j;
    return -1;
}

// Fills shownIndex[i] for the first header cars (-1: not shown) and returns how many it did.
std::int32_t MatchShownCars(const ArrayWrapper<CarWrapper>& cars, const std::vector<std::string>& carNames,
                            std::array<std::int32_t, MatchedInOnePass>& shownIndex) {
    const std::int32_t matched = std::min(static_cast<std::int32_t>(carNames.size()), MatchedInOnePass);
    std::fill_n(shownIndex.begin(), matched, -1);
    std::int32_t unmatched = matched;
    const int shownCars = cars.Count();
    for (int j = 0; j < shownCars && unmatched > 0; ++j) {
        const std::string owner = cars.Get(j).GetOwnerName();
        for (std::int32_t i = 0; i < matched; ++i) {
            std::int32_t& index = shownIndex[static_cast<std::size_t>(i)];
            if (index < 0 && carNames[static_cast<std::size_t>(i)] == owner) {
                index = j;
                --unmatched;
            }
        }
    }
    return matched;
}

// The physics-step hook is the playback's too: a playback still flagged as
// running loses its hook here and is flagged as stopped, as PlayStep does when
// it stops. Otherwise the flag stays 1 with nothing playing, and the next start
// (setting it to 1) is no change and starts nothing.
void UnhookPhysicsStep(Seatswap& plugin) {
    plugin.game->UnhookEvent(PhysicsStepEvent);
    CVarWrapper playback = plugin.cvars->getCvar(ControllGameVariable);
    if (!playback.getBoolValue()) return;
    plugin.currentStep = 0;
    playback.setValue(0);
}

// A conversion that can no longer reach its match ends: a 1 left would make the
// user's next request no change, lost, and its game-start hook would spawn bots
// into whatever match came next.
void EndConversion(Seatswap& plugin) {
    CVarWrapper convert = plugin.cvars->getCvar(ConvertVariable);
    if (!convert.getBoolValue()) return;
    plugin.game->UnhookEvent(GameStartEvent);
    convert.setValue(0);
}

}  // namespace

// Capture command

void Seatswap::ReplaySave(std::string /*oldValue*/, CVarWrapper variable) {
    if (!variable.getBoolValue()) return;
    if (!game->IsInReplay()) {
        UnhookPhysicsStep(*this);
        game->GetGameEventAsReplay().SetGameSpeed(NormalSpeed);
        Log("you must be in a replay to execute this command");
        cvars->getCvar(ReplaySaveVariable).setValue(0);
        return;
    }
    if (variable.getIntValue() != 1) {
        UnhookPhysicsStep(*this);
        game->GetGameEventAsReplay().SetGameSpeed(NormalSpeed);
        // Refused (0.5 reads true, yet is no 1): left as it is, the user's next 1 would be no change.
        EndConversion(*this);
        variable.setValue(0);
        return;
    }
    // The match the plugin opened would cut this capture off as it starts: one at a time.
    if (matchOpening) {
        Log("no capture while a match is opening: ask again once it has started");
        // A conversion whose match this is keeps its request. Otherwise the conversion that asked is over:
        // left at 1, the user's next request would be no change and its hook would catch a later match.
        if (!matchOpeningForRequest) EndConversion(*this);
        variable.setValue(0);
        return;
    }
    if (!guard.CheckIncompatiblePlugins()) return;

    ReplayWrapper shown = game->GetGameEventAsReplay().GetReplay();
    replayFrameCount = shown.GetNumFrames();
    replayLength = static_cast<float>(replay::viewing::ReplayLengthSeconds(
        shown.GetFrameTime(replayFrameCount - 1), replayFrameCount, game->GetGameEventAsReplay().GetReplayFPS()));
    ResetCaptureStore(*this);
    OneTimeSaves();
    // The whole capture from the exported file, in this call; when it cannot be had, the viewer's as ever.
    if (cvars->getCvar(ConvertFromFileVariable).getIntValue() == 1 && CaptureFromFile()) {
        UnhookPhysicsStep(*this);
        FinishCapture(game->GetGameEventAsReplay());
        return;
    }
    game->GetGameEventAsReplay().SkipToFrame(0);
    // A capture restarted from the stalled state is still hooked. A host that
    // adds a second hook rather than replacing the first would call SaveFrame
    // twice per step and capture every step twice: one hook, whatever the host.
    UnhookPhysicsStep(*this);
    game->HookEvent(PhysicsStepEvent, [this](std::string eventName) { SaveFrame(std::move(eventName)); });
    Log("Amount of Frames in Replay " + std::to_string(replayFrameCount));
}

// One physics step of the capture

void Seatswap::SaveFrame(std::string /*eventName*/) {
    // Leaving the replay ends a stalled capture too: left hooked, its
    // conversion would keep takeOver_convert at 1, and the user's next 1 would
    // be no change, lost.
    if (!game->IsInReplay()) {
        game->UnhookEvent(PhysicsStepEvent);
        Log("is unhooked");
        EndConversion(*this);
        cvars->getCvar(ReplaySaveVariable).setValue(0);
        return;
    }
    if (!cvars->getCvar(ReplaySaveVariable).getBoolValue()) return;
    ReplayServerWrapper replay = game->GetGameEventAsReplay();

    // Keyframe marks, and the keyframe windows
    std::optional<KeyframeWindowSettings> windows;
    if (!keyframes.empty() && cvars->getCvar(ConvertKeyframesVariable).getBoolValue())
        windows = KeyframeWindowSettings{replay.GetReplayFPS(), IntInRange(*cvars, TimeBeforeKeyframeVariable),
                                         IntInRange(*cvars, TimeAfterKeyframeVariable)};
    const KeyframeStep keyframeStep = StepKeyframes(keyframes, {nextKeyframeCursor, keyframeWindowCursor},
                                                    replay.GetCurrentReplayFrame(), replayFrameCount - 1, windows);
    if (keyframeStep.mark) keyframeCaptureIndices.push_back(captureCount);
    nextKeyframeCursor = keyframeStep.cursors.nextMark;
    keyframeWindowCursor = keyframeStep.cursors.window;
    // A window beyond a frame time out of reach is never reached either: the steps fast-forwarded
    // count towards the capture's limit, and it ends there.
    if (keyframeStep.fastForward) {
        ++fastForwardSteps;
        if (AtStepLimit(*this)) EndAtLimit(replay);
        else replay.SetGameSpeed(FastForwardSpeed);
        return;
    }

    // Capture speed, set at the first step and after every fast-forward
    const float captureSpeed = FloatInRange(*cvars, ResolutionVariable);
    if (replay.GetGameSpeed() != captureSpeed) replay.SetGameSpeed(captureSpeed);

    // Score and clock
    ArrayWrapper<TeamWrapper> teams = replay.GetTeams();
    const std::int32_t team0Score = teams.Get(0).GetScore();
    const std::int32_t team1Score = teams.Get(1).GetScore();
    const std::int32_t roundCountdown = replay.GetReplicatedRoundCountDownNumber();
    const std::int32_t secondsRemaining = replay.GetSecondsRemaining();
    const std::int32_t replayFrame = replay.GetCurrentReplayFrame();
    const float replayTime = replay.GetCurrentReplayTime();
    scoreFrames.push_back(ScoreFrame{secondsRemaining, team1Score, team0Score, roundCountdown, replayFrame, replayTime});

    // Ball
    if (replay.GetGameBalls().Count() > 0) {
        BallWrapper ball = replay.GetBall();
        ballFrames.push_back(
            BallFrame{ball.GetLocation(), ball.GetVelocity(), ball.GetRotation(), ball.GetAngularVelocity()});
    } else {
        ballFrames.push_back(BallFrame{});
    }

    // Cars, in header order, each from the first shown car bearing its name
    ArrayWrapper<CarWrapper> cars = replay.GetCars();
    const auto headerCars = static_cast<std::int32_t>(carNames.size());
    std::array<std::int32_t, MatchedInOnePass> shownIndex;
    const std::int32_t matchedInPass = MatchShownCars(cars, carNames, shownIndex);
    for (std::int32_t i = 0; i < headerCars; ++i) {
        const std::int32_t found = i < matchedInPass ? shownIndex[static_cast<std::size_t>(i)]
                                                     : FirstShownCarNamed(cars, carNames[static_cast<std::size_t>(i)]);
        if (found >= 0) SaveCar(found);
        else carFrames.push_back(PlaceholderCarFrame());
    }

    ++captureCount;

    // End of the replay, or past the last keyframe window
    const bool complete = keyframeStep.done;
    // A frame time far beyond the others keeps the last frame out of reach for ever: the capture ends all the same.
    if (complete) FinishCapture(replay);
    else if (AtStepLimit(*this)) EndAtLimit(replay);
}

void Seatswap::EndAtLimit(ReplayServerWrapper replay) {
    Log("the capture ends at " + std::to_string(captureCount) + " steps: the replay runs on beyond any match");
    FinishCapture(replay);
}

void Seatswap::FinishCapture(ReplayServerWrapper replay) {
    game->UnhookEvent(PhysicsStepEvent);
    Log("is unhooked");
    replay.SetGameSpeed(NormalSpeed);
    if (cvars->getCvar(ConvertVariable).getBoolValue()) cvars->executeCommand(SetLine(PrivateMatchVariable, "1"), true);
    cvars->getCvar(ReplaySaveVariable).setValue(0);
}

void Seatswap::SaveCar(std::int32_t carIndex) {
    CarWrapper car = game->GetGameEventAsReplay().GetCars().Get(carIndex);
    CarFrame frame;
    frame.location = car.GetLocation();
    frame.velocity = car.GetVelocity();
    frame.rotation = car.GetRotation();
    frame.angularVelocity = car.GetAngularVelocity();
    frame.steer = static_cast<float>(car.GetReplicatedSteer());
    frame.throttle = static_cast<float>(car.GetReplicatedThrottle());
    frame.handbrake = car.GetbReplicatedHandbrake() != 0;
    BoostWrapper boost = car.GetBoostComponent();
    frame.boostAmount = boost.IsNull() ? 0.0f : boost.GetCurrentBoostAmount();
    frame.boostCheap = car.IsBoostCheap();
    frame.ballTouches = car.GetPRI().GetBallTouches();
    frame.team = car.GetTeamNum2();
    frame.valid = true;
    carFrames.push_back(frame);
}

// Full and automatic conversion

void Seatswap::Convert(std::string oldValue, CVarWrapper variable) {
    if (!variable.getBoolValue()) return;
    bool capturing = false;
    if (game->IsInReplay()) {
        cvars->executeCommand(SetLine(ReplaySaveVariable, "1"), true);
        // A viewer capture runs on; a capture from the file is over already and
        // has sent its match on its way, unless the launcher ended the request.
        // The guard's prompt refuses with no capture at all.
        capturing = cvars->getCvar(ReplaySaveVariable).getBoolValue() ||
                    (!guard.promptPending && variable.getBoolValue());
    }
    // No capture (outside a replay, or refused for an incompatible plugin): a 1
    // left here would make the user's next request no change, lost in silence,
    // and a game-start hook would spawn bots into whatever match came next.
    // Set to 1 again while it was 1 (a host that calls on every set): a
    // conversion whose match is on its way still needs both.
    if (!capturing && oldValue != "1") {
        variable.setValue(0);
        return;
    }
    // Asked again before the match started: one hook, whatever the host does with a second.
    game->UnhookEvent(GameStartEvent);
    game->HookEvent(GameStartEvent, [this](std::string eventName) { JoinedFreeplay(std::move(eventName)); });
}

// takeOver_convert can still be 1 when a conversion is requested: a request
// made outside a replay keeps it (it only arms the match hook), and so does a
// capture whose match never started. The host runs a variable's handlers only
// when its value changes, so a second 1 would be lost and the replay never
// converted; going through 0 first (for which Convert does nothing) makes
// every request reach it.
void Seatswap::AutoConvert(std::string /*oldValue*/, CVarWrapper variable) {
    if (variable.getBoolValue()) {
        // Switched on again (or hooked at load already): one conversion per replay, whatever the host.
        game->UnhookEvent(ReplayStartEvent);
        game->HookEvent(ReplayStartEvent, [this](std::string eventName) { IsInReplay(std::move(eventName)); });
        cvars->getCvar(ConvertVariable).setValue(0);
        cvars->executeCommand(SetLine(ConvertVariable, "1"), false);
    } else {
        game->UnhookEvent(ReplayStartEvent);
        cvars->getCvar(ConvertVariable).setValue(0);
    }
}

void Seatswap::IsInReplay(std::string /*eventName*/) {
    game->SetTimeout(
        [this](GameWrapper*) {
            // Only in a replay: outside one, a conversion already on its way to
            // its match keeps the 1 its bots are waiting for.
            if (game->IsInReplay()) cvars->getCvar(ConvertVariable).setValue(0);
            cvars->executeCommand(SetLine(ConvertVariable, "1"), true);
        },
        AutoConvertDelay);
}
