#pragma once
// The plugin object. Its members are the whole state of the plugin, in this
// order: the guard, the capture header and keyframes, the launcher's strings,
// the series, the playback state, the HUD's scratch values, the window.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "capture/frame_series.h"
#include "capture/frames.h"
#include "guard/incompatible_plugin_guard.h"
#include "host/cvar_wrappers.h"
#include "host/plugin.h"
#include "host/wrappers.h"
#include "playback/frame_range.h"
#include "playback/seat_table.h"
#include "plugin/global_cvars.h"

class Seatswap : public Garage::Plugin::GaragePlugin, public Garage::Plugin::PluginWindow {
public:
    Seatswap();

    // Lifecycle (plugin/seatswap.cpp)
    void onLoad() override;
    void onUnload() override;

    // Menu window (guard/menu_window.cpp)
    void drawWindow() override;
    std::string menuName() override;
    std::string windowTitle() override;
    void attachImGuiContext(std::uintptr_t context) override;
    bool wantsInputBlocked() override;
    bool isOverlay() override;
    void windowOpened() override;
    void windowClosed() override;

    // One line on the host console (plugin/seatswap.cpp).
    void Log(const std::string& text);

    // Variables and key bindings (plugin/variables.cpp)
    void RegisterVariables();
    void BindDefaultKeys(std::string oldValue, CVarWrapper variable);

    // Capture header and keyframes (capture/header_and_keyframes.cpp)
    void OneTimeSaves();
    void ReadKeyframes();

    // Conversion driver (capture/conversion_driver.cpp)
    void ReplaySave(std::string oldValue, CVarWrapper variable);
    void SaveFrame(std::string eventName);
    void SaveCar(std::int32_t carIndex);
    void FinishCapture(ReplayServerWrapper replay);
    void EndAtLimit(ReplayServerWrapper replay);
    bool CaptureFromFile();
    void Convert(std::string oldValue, CVarWrapper variable);
    void AutoConvert(std::string oldValue, CVarWrapper variable);
    void IsInReplay(std::string eventName);

    // Match launcher (playback/match_launcher.cpp)
    void StartPrivateMatch(std::string oldValue, CVarWrapper variable);
    void OpenReplay(std::string oldValue, CVarWrapper variable);
    void JoinedFreeplay(std::string eventName);

    // Bot roster (playback/bot_roster.cpp)
    void SpawnBots(std::string oldValue, CVarWrapper variable);
    void AssignTeams();

    // Playback engine (playback/playback_engine.cpp)
    void ControllGame(std::string oldValue, CVarWrapper variable);
    void PlayStep(std::string eventName);
    void GoalReplayStarted(std::string eventName);
    void GoalReplayEnded(std::string eventName);
    void ApplyCarFrame(std::int32_t matchCar, std::int32_t capturedCar);
    void ApplyBallFrame();
    void ApplyScoreFrame();
    bool UserDrives(std::int32_t step);

    // Navigation commands (playback/navigation_commands.cpp)
    void Skip(std::string oldValue, CVarWrapper variable);
    void Jump(std::string oldValue, CVarWrapper variable);
    void MovePlayback(std::int32_t step);
    std::vector<float> LeadPoints(float lead) const;
    void SwitchPlayer(std::string oldValue, CVarWrapper variable);
    void SwitchBack(std::string oldValue, CVarWrapper variable);
    void TakeOver(std::string oldValue, CVarWrapper variable);
    void Retry(std::string oldValue, CVarWrapper variable);
    std::string AttemptSummary(bool touchedBall);

    // HUD (hud/hud_overlay.cpp)
    void DrawHud(CanvasWrapper canvas);
    void DrawTimeText(CanvasWrapper canvas);
    void DrawPlayPauseIcon(CanvasWrapper canvas);
    void DrawProgressLine(CanvasWrapper canvas);
    void DrawUncapturedRanges(CanvasWrapper canvas);
    void DrawControlLabel(CanvasWrapper canvas);
    void DrawTeam0GoalMarks(CanvasWrapper canvas);
    void DrawTeam1GoalMarks(CanvasWrapper canvas);
    void DrawKeyframeMarks(CanvasWrapper canvas);
    void DrawRecordedLine(CanvasWrapper canvas);

    // Capture store (step-major): the record of captured car `car` at step `step`.
    std::size_t CarFrameIndex(std::int32_t step, std::int32_t car) const {
        return CarFrameIndexOf(static_cast<std::size_t>(step), static_cast<std::size_t>(car),
                               static_cast<std::size_t>(carCount));
    }
    const CarFrame& CarFrameAt(std::int32_t step, std::int32_t car) const { return carFrames[CarFrameIndex(step, car)]; }
    // The replay's own time at captured step `step`: where the timeline shows that step.
    float StepTime(std::int32_t step) const { return scoreFrames[static_cast<std::size_t>(step)].replayTime; }
    // The first step of `from` to `end` (not included) whose replay time is `time` or later; `end` when
    // none is. Step times never decrease, so the search is binary.
    std::int32_t FirstStepAtOrAfter(float time, std::int32_t from, std::int32_t end) const {
        const ScoreFrame* const first = scoreFrames.data();
        return static_cast<std::int32_t>(
            std::partition_point(first + from, first + end,
                                 [time](const ScoreFrame& score) { return score.replayTime < time; }) -
            first);
    }

    // The team of a seat's drivers; -1 when the store no longer holds its first driver (a new capture
    // has replaced it).
    std::int32_t SeatTeam(std::int32_t seat) const {
        if (seat < 0 || seat >= seats.SeatCount()) return -1;
        const auto driver = static_cast<std::size_t>(seats.firstDrivers[static_cast<std::size_t>(seat)]);
        return driver < carTeams.size() ? carTeams[driver] : -1;
    }

    // State, in this order
    IncompatiblePluginGuard guard;
    bool headerCaptured = false;
    std::vector<std::int32_t> keyframes;
    std::vector<std::int32_t> keyframeCaptureIndices;
    std::string replayFilePath;
    bool replayFileExported = false;  // the file at replayFilePath is this capture's export
    std::int32_t carCount = 0;
    std::vector<std::string> carNames;
    std::vector<std::int32_t> carBodies;
    std::int32_t playlistId = 0;
    std::int32_t replayFps = 30;
    std::string gameModeName;
    std::string mapName;
    std::string extraGametags;
    bool matchOpening = false;        // an open command sent, its match not started yet
    std::int32_t matchOpenings = 0;  // open commands sent, to tell a stale loading limit from the last one's
    bool matchOpeningForRequest = false;  // a conversion or a reopening waits for that match
    std::vector<std::int32_t> carTeams;
    std::int32_t keyframeWindowCursor = 0;
    std::int32_t nextKeyframeCursor = 0;
    std::vector<FrameRange> uncapturedRanges;
    std::int32_t captureCount = 0;
    std::int32_t fastForwardSteps = 0;  // steps of the capture spent fast-forwarding to a keyframe window
    std::int32_t replayFrameCount = 0;
    float replayLength = 0;  // seconds, from the replay's first frame to its end
    std::int32_t playbackLength = 0;
    std::int32_t currentStep = 8;
    std::int32_t lastCountdown = 0;
    std::int32_t lastTotalScore = 0;
    bool forceBall = true;
    bool goalReplayActive = false;
    FrameSeries<CarFrame> carFrames;
    FrameSeries<BallFrame> ballFrames;
    FrameSeries<ScoreFrame> scoreFrames;
    std::vector<std::int32_t> team0GoalSteps;
    std::vector<std::int32_t> team1GoalSteps;
    SeatTable seats;                // match car i + 1 is the bot of seat i
    std::int32_t spectatedCar = 0;  // the seat whose part the user's car plays
    std::int32_t lastBallTouches = 0;
    std::int32_t takeOverStep = 0;
    bool attemptRunning = false;  // taken over in this playback and not handed back yet
    std::int32_t canvasWidth = 1920;
    std::int32_t canvasHeight = 1080;
    std::int32_t replayLengthMinutes = 0;
    std::int32_t replayLengthSeconds = 0;
    std::int32_t currentMinutes = 0;
    std::int32_t currentSeconds = 0;
    bool isWindowOpen = false;
    std::string menuTitle = "Seatswap";
};

