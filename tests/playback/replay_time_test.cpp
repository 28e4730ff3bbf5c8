// Game speed is a time dilation: a capture holds one step per 1/120 s of
// replay at speeds the frames keep up with, its cost is real time at that
// speed, and the match plays it back at the replay's own speed; a skip moves
// the seconds of replay it names, and the HUD shows the replay's own time.
// Shown on the built-in replay, a real one, and replays whose frames come
// unevenly and fewer than their header's rate says, with a stretch left out
// after a goal, captured in the viewer and converted from their file.

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "emulator/recording/replay_timeline.h"
#include "emulator/viewer/replay_sources.h"
#include "replay/viewing/viewer_time.h"
#include "tests/playback/playback_fixture.h"
#include "tests/support/corpus.h"

namespace seatswap::test {
namespace {

// The real replay: 41 s with a keyframe at frame 415.
constexpr const char* RealReplay = "42f0.replay";
// A replay made here whose header says 30 frames a second while its frames come every 1/30 s and
// 1/15 s in turn (20 a second), with nine seconds left out after the goal at 60 s: captured in the
// viewer, and converted from its file.
constexpr const char* UnevenReplay = "uneven";
constexpr const char* UnevenReplayFromFile = "uneven, from its file";
constexpr double UnevenGoalAt = 60;
constexpr double UnevenLeftOut = 9;

std::shared_ptr<const emu::Recording> UnevenRecording() {
    auto recording = std::make_shared<emu::Recording>();
    recording->fps = 30;
    recording->mapName = "Stadium_P";
    recording->playlistId = 6;
    recording->cars = {{"Ada", 23, 0}, {"Bo", 23, 1}};
    double time = 0;
    for (int f = 0; time < 90; ++f) {
        emu::RecordedFrame frame;
        frame.time = static_cast<float>(time);
        for (int a = 0; a < 2; ++a) {
            emu::CarSample car;
            car.actorId = a;
            car.body.location = Vector{static_cast<float>(time * 10), a == 0 ? -1000.0f : 1000.0f, 17};
            frame.cars.push_back(car);
        }
        frame.ball = emu::RigidBodyState{{0, 0, 93}, {}, {}, {}};
        frame.team0Score = time > UnevenGoalAt ? 1 : 0;
        frame.secondsRemaining = 300 - static_cast<int>(time);
        recording->frames.push_back(std::move(frame));
        if (time < 30 && time + 0.1 >= 30) recording->userKeyframes.push_back(static_cast<std::uint32_t>(f));
        time += f % 2 == 0 ? 1.0 / 30 : 1.0 / 15;
        if (time > UnevenGoalAt && time < UnevenGoalAt + 0.1) time += UnevenLeftOut;
    }
    return recording;
}

class ReplayTimeTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() != "built-in" && !Uneven()) {
            SKIP_WITHOUT_REPLAY_CORPUS();
            if (!std::filesystem::exists(ReplayCorpus() / GetParam()))
                GTEST_SKIP() << GetParam() << " is not in the corpus at " << ReplayCorpus().string();
        }
        ASSERT_TRUE(host.loadSeatswap());
    }

    Seatswap& plugin() { return host.seatswap(); }
    bool Uneven() const { return GetParam() == UnevenReplay || GetParam() == UnevenReplayFromFile; }

    // Opens the replay and lets it run until every car it holds has shown up:
    // the capture takes its cars from what the viewer shows when it starts.
    void OpenReplay() {
        if (GetParam() == "built-in") {
            host->openDefaultReplay();
        } else if (Uneven()) {
            const auto recording = UnevenRecording();
            host->openRecording(recording, emu::ComposedFileExporter(*recording));
            if (GetParam() == UnevenReplayFromFile) host->console("takeOver_convertFromFile 1");
        } else {
            ASSERT_TRUE(host->openReplayFile(ReplayCorpus() / GetParam())) << testing::PrintToString(host->errors());
        }
        const emu::Recording& recording = host->viewer()->timeline().recording();
        length = recording.frames.back().time - recording.frames.front().time;
        fps = recording.fps;
        frameTimes.clear();
        for (const auto& frame : recording.frames) frameTimes.push_back(frame.time);
        std::size_t mostCars = 0;
        for (const auto& frame : recording.frames) mostCars = std::max(mostCars, frame.cars.size());
        for (int i = 0; i < 120 * 60 && host->game()->cars.size() < mostCars; ++i) host->steps(1);
    }

    // Frames until the variable reads the value; false when it never does.
    bool FramesUntil(const std::string& variable, const std::string& value, int maxFrames = 60 * 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (host->cvar(variable) == value) return true;
            host->frames(1);
        }
        return false;
    }

    void ConvertAndPlay() {
        OpenReplay();
        host->console("takeOver_convert 1");
        ASSERT_TRUE(FramesUntil("takeOver_controllGame", "1")) << testing::PrintToString(host->errors());
        ASSERT_NE(host->match(), nullptr);
    }

    // The replay frame of the records the playback applied last, and its time in the replay.
    int AppliedReplayFrame() {
        return plugin().scoreFrames.at(static_cast<std::size_t>(plugin().currentStep - 1)).replayFrame;
    }
    double ReplayTimeOf(int frame) { return frameTimes.at(static_cast<std::size_t>(frame)); }
    double AppliedReplayTime() { return ReplayTimeOf(AppliedReplayFrame()); }

    // The replay time the HUD shows, and the replay's length it shows, in whole seconds.
    int HudSeconds() { return HudTimes().first; }
    std::pair<int, int> HudTimes() {
        static const std::regex time(R"((\d+):(\d\d)/(\d+):(\d\d))");
        std::smatch parts;
        for (const emu::CanvasCall& call : host->canvasCalls())
            if (const auto* text = std::get_if<emu::DrawString>(&call);
                text != nullptr && std::regex_match(text->text, parts, time))
                return {std::stoi(parts[1]) * 60 + std::stoi(parts[2]), std::stoi(parts[3]) * 60 + std::stoi(parts[4])};
        ADD_FAILURE() << "the HUD shows no replay time";
        return {-1, -1};
    }
    // Where the replay stood at the step the playback applied last, as the viewer would have shown it.
    double AppliedStepTime() {
        return plugin().scoreFrames.at(static_cast<std::size_t>(plugin().currentStep - 1)).replayTime;
    }

    SeatswapHost host;
    double length = 0;
    int fps = 30;
    // Real replays record frames at uneven times, so time is read from them, not counted in frames.
    std::vector<double> frameTimes;
    static constexpr double FrameSlack = 0.1;
};

TEST_P(ReplayTimeTest, ACaptureHoldsAStepPerReplayTimeAndTakesTheRealTimeItsSpeedGives) {
    struct Case {
        float resolution;
        double replaySecondsPerStep;
    };
    for (const Case c : {Case{3, 1.0 / 120}, Case{1, 1.0 / 120}, Case{20, 1.0 / 24}}) {
        SCOPED_TRACE("takeOver_resolution " + std::to_string(c.resolution));
        EXPECT_DOUBLE_EQ(replay::viewing::ReplaySecondsPerStep(c.resolution), c.replaySecondsPerStep);
        host.restart();
        ASSERT_TRUE(host.loadSeatswap());
        OpenReplay();
        // The built-in replay's 90 s give the figures users are told of: 10,800
        // steps in 30 s at 3, in 90 s at 1; 2,160 steps in 4.5 s at 20.
        if (GetParam() == "built-in") {
            ASSERT_NEAR(length, 90, 1.0 / 30);
        }
        host->console("takeOver_resolution " + std::to_string(c.resolution));
        host->console("takeOver_replaySave 1");
        const double startedAt = host->realSeconds();
        ASSERT_TRUE(FramesUntil("takeOver_replaySave", "0"));
        // The first step still runs at speed 1 (it sets the capture speed): a step either way.
        EXPECT_NEAR(plugin().captureCount, length / c.replaySecondsPerStep, 2);
        // A conversion from the file takes the same steps within the command, in no time of the game's.
        const double realSeconds = GetParam() == UnevenReplayFromFile ? 0 : length / c.resolution;
        EXPECT_NEAR(host->realSeconds() - startedAt, realSeconds, 3.0 / 60);
    }
}

TEST_P(ReplayTimeTest, PlaybackRunsAtTheReplaysOwnSpeedAndTheHudClockWithIt) {
    ConvertAndPlay();
    host->frames(1);
    const int frameBefore = AppliedReplayFrame();
    const double replayBefore = AppliedReplayTime();
    const int hudBefore = HudSeconds();
    const double gameBefore = host->now();
    host->runFor(10);
    EXPECT_NEAR(host->now() - gameBefore, 10, 1e-9) << "the match runs at speed 1";
    EXPECT_NEAR(AppliedReplayTime() - replayBefore, 10, FrameSlack) << "ten seconds of replay in ten of real time";
    // The HUD shows the replay's own time, however its frames are spaced.
    EXPECT_NEAR(HudSeconds() - hudBefore, 10, 1);
    EXPECT_NEAR(HudSeconds(), AppliedReplayTime(), 1);
    EXPECT_GT(AppliedReplayFrame(), frameBefore);
    const double length = replay::viewing::ReplayLengthSeconds(frameTimes.back() - frameTimes.front(),
                                                               static_cast<std::int32_t>(frameTimes.size()), fps);
    EXPECT_EQ(HudTimes().second, static_cast<int>(length)) << "the replay's own length";
    for (int c = 0; c < plugin().carCount; ++c) {
        if (c == plugin().spectatedCar) continue;
        const CarFrame& record = plugin().carFrames.at(plugin().CarFrameIndex(plugin().currentStep - 1, c));
        if (record.valid) {
            EXPECT_TRUE(BodyAt(host->match()->cars.at(static_cast<std::size_t>(c + 1)).body, record)) << "car " << c;
        }
    }
}

TEST_P(ReplayTimeTest, ASkipMovesTheSecondsOfReplayItNames) {
    ConvertAndPlay();
    // Past every keyframe sequence's start, so that none stops the skips.
    host->console("takeOver_timeBeforKeyframe 0");
    host->frames(1);
    const double before = AppliedReplayTime();
    const int hudBefore = HudSeconds();
    host->console("takeOver_skip 10");
    host->frames(1);
    EXPECT_NEAR(AppliedReplayTime() - before, 10, FrameSlack);
    EXPECT_NEAR(HudSeconds() - hudBefore, 10, 1);
    host->console("takeOver_skip -5");
    host->frames(1);
    EXPECT_NEAR(AppliedReplayTime() - before, 5, FrameSlack);
    EXPECT_NEAR(HudSeconds() - hudBefore, 5, 1);
}

TEST_P(ReplayTimeTest, ASkipStopsWhereTheKeyframeWindowBegan) {
    ConvertAndPlay();
    const std::vector<std::int32_t>& keyframes = plugin().keyframes;
    if (keyframes.empty() || keyframes.front() < 0 || keyframes.front() >= static_cast<int>(frameTimes.size()) ||
        ReplayTimeOf(keyframes.front()) < 5)
        GTEST_SKIP() << "no keyframe five seconds in";
    host->console("takeOver_timeBeforKeyframe 2");
    host->frames(1);
    host->console("takeOver_skip " + std::to_string(static_cast<int>(ReplayTimeOf(keyframes.front())) + 10));
    host->steps(1);
    EXPECT_NEAR(AppliedReplayTime(), ReplayTimeOf(keyframes.front()) - 2, FrameSlack)
        << "two seconds of replay before the keyframe, where a window of two seconds starts";
}

TEST_P(ReplayTimeTest, TheClockMovesOnThroughStretchesTheRecordingLeftOut) {
    ConvertAndPlay();
    // Every second of playback moves the HUD's clock on by a second, gaps in the frame times included:
    // a playback never looks hung.
    host->frames(1);
    int before = HudSeconds();
    const int seconds = std::min(80, static_cast<int>(frameTimes.back() - frameTimes.front()) - 2);
    for (int s = 0; s < seconds; ++s) {
        host->runFor(1);
        const int now = HudSeconds();
        ASSERT_NEAR(now - before, 1, 1) << "at " << before << " s of replay";
        ASSERT_NEAR(now, AppliedStepTime(), 1);
        before = now;
    }
}

INSTANTIATE_TEST_SUITE_P(Replays, ReplayTimeTest,
                         testing::Values("built-in", RealReplay, UnevenReplay, UnevenReplayFromFile),
                         [](const testing::TestParamInfo<std::string>& info) {
                             if (info.param == "built-in") return std::string("BuiltIn");
                             if (info.param == UnevenReplay) return std::string("UnevenFrames");
                             if (info.param == UnevenReplayFromFile) return std::string("UnevenFramesFromFile");
                             return std::string("RealFile");
                         });

}  // namespace
}  // namespace seatswap::test
