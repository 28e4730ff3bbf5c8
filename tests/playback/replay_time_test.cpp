// Game speed is a time dilation: a capture holds one step per 1/120 s of
// replay at speeds the frames keep up with, its cost is real time at that
// speed, and the match plays it back at the replay's own speed; a skip moves
// the seconds of replay it names. Shown on the built-in replay and a real one.

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "emulator/recording/replay_timeline.h"
#include "tests/playback/playback_fixture.h"
#include "tests/support/corpus.h"

namespace seatswap::test {
namespace {

// The real replay: 41 s with a keyframe at frame 415.
constexpr const char* RealReplay = "42f0.replay";

class ReplayTimeTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() != "built-in") {
            SKIP_WITHOUT_REPLAY_CORPUS();
            if (!std::filesystem::exists(ReplayCorpus() / GetParam()))
                GTEST_SKIP() << GetParam() << " is not in the corpus at " << ReplayCorpus().string();
        }
        ASSERT_TRUE(host.loadSeatswap());
    }

    Seatswap& plugin() { return host.seatswap(); }

    // Opens the replay and lets it run until every car it holds has shown up:
    // the capture takes its cars from what the viewer shows when it starts.
    void OpenReplay() {
        if (GetParam() == "built-in") {
            host->openDefaultReplay();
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

    // The replay time the HUD shows, in whole seconds.
    int HudSeconds() {
        static const std::regex time(R"((\d+):(\d\d)/\d+:\d\d)");
        std::smatch parts;
        for (const emu::CanvasCall& call : host->canvasCalls())
            if (const auto* text = std::get_if<emu::DrawString>(&call);
                text != nullptr && std::regex_match(text->text, parts, time))
                return std::stoi(parts[1]) * 60 + std::stoi(parts[2]);
        ADD_FAILURE() << "the HUD shows no replay time";
        return -1;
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
        EXPECT_DOUBLE_EQ(emu::ReplaySecondsPerStep(c.resolution, 8), c.replaySecondsPerStep);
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
        EXPECT_NEAR(host->realSeconds() - startedAt, length / c.resolution, 3.0 / 60);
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
    // The HUD counts replay frames at the replay's frame rate: ten seconds where frames are evenly spaced.
    EXPECT_NEAR(HudSeconds() - hudBefore, (AppliedReplayFrame() - frameBefore) / fps, 1);
    if (GetParam() == "built-in") {
        EXPECT_NEAR(HudSeconds() - hudBefore, 10, 1);
    }
    for (int c = 0; c < plugin().carCount; ++c) {
        if (c == plugin().spectatedCar) continue;
        const CarFrame& record =
            plugin().carFrames.at(static_cast<std::size_t>((plugin().currentStep - 1) * plugin().carCount + c));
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
    host->console("takeOver_skip 10");
    host->steps(1);
    EXPECT_NEAR(AppliedReplayTime() - before, 10, FrameSlack);
    host->console("takeOver_skip -5");
    host->steps(1);
    EXPECT_NEAR(AppliedReplayTime() - before, 5, FrameSlack);
}

TEST_P(ReplayTimeTest, ASkipStopsWhereTheKeyframeWindowBegan) {
    ConvertAndPlay();
    const std::vector<std::int32_t>& keyframes = plugin().keyframes;
    if (keyframes.empty() || keyframes.front() < 0 || keyframes.front() >= static_cast<int>(frameTimes.size()) ||
        ReplayTimeOf(keyframes.front()) < 5)
        GTEST_SKIP() << "no keyframe five seconds in";
    host->console("takeOver_timeBeforKeyframe 2");
    host->frames(1);
    host->console("takeOver_skip " + std::to_string(keyframes.front() / fps + 10));
    host->steps(1);
    EXPECT_NEAR(AppliedReplayTime(), ReplayTimeOf(keyframes.front()) - 2, FrameSlack)
        << "two seconds of replay before the keyframe, where a window of two seconds starts";
}

INSTANTIATE_TEST_SUITE_P(Replays, ReplayTimeTest, testing::Values("built-in", RealReplay),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param == "built-in" ? std::string("BuiltIn") : std::string("RealFile");
                         });

}  // namespace
}  // namespace seatswap::test
