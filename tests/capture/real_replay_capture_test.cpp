// Real matches captured from the viewer: what the plugin records of each car
// is where the replay's network stream put it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "tests/capture/replay_plan.h"
#include "tests/support/corpus.h"
#include "tests/support/seatswap_host.h"

namespace {

float Distance(const Vector& a, const Vector& b) {
    return std::hypot(a.X - b.X, a.Y - b.Y, a.Z - b.Z);
}

// The recorded car of that owner in the frame: the first in the frame's order, as the plugin finds it.
const emu::CarSample* SampleOf(const emu::Recording& recording, int frame, const std::string& owner) {
    if (frame < 0 || frame >= recording.frameCount()) return nullptr;
    for (const emu::CarSample& sample : recording.frames[static_cast<std::size_t>(frame)].cars)
        if (recording.cars[static_cast<std::size_t>(sample.actorId)].ownerName == owner) return &sample;
    return nullptr;
}

class RealReplayCaptureTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_CORPUS_FILE(GetParam());
        ASSERT_TRUE(host.loadSeatswap());
    }
    seatswap::test::SeatswapHost host;
};

TEST_P(RealReplayCaptureTest, CapturedCarsFollowTheirDecodedPositions) {
    ASSERT_TRUE(host->openReplayFile(seatswap::test::ReplayCorpus() / GetParam()));
    const emu::Recording& recording = host->viewer()->timeline().recording();
    // The header describes the cars present where the viewer stands: let the viewer run
    // until the match's cars have all arrived (a bounded wait: they may never all stand at once).
    std::size_t mostCars = 0;
    for (const emu::RecordedFrame& frame : recording.frames) mostCars = std::max(mostCars, frame.cars.size());
    for (int i = 0; i < 100000 && host->game()->cars.size() < mostCars; ++i) host->steps(1);

    host->console("takeOver_resolution 10");
    host->console("takeOver_replaySave 1");
    ASSERT_GE(seatswap::test::StepUntilCaptureEnds(*host), 0);
    const Seatswap& plugin = host.seatswap();
    ASSERT_GT(plugin.carCount, 0);
    ASSERT_GT(plugin.captureCount, recording.frameCount() / 8);

    int checked = 0;
    for (int step = 0; step < plugin.captureCount; ++step) {
        const int frame = plugin.scoreFrames[static_cast<std::size_t>(step)].replayFrame;
        for (int car = 0; car < plugin.carCount; ++car) {
            const CarFrame& captured = plugin.CarFrameAt(step, car);
            const std::string& owner = plugin.carNames[static_cast<std::size_t>(car)];
            const emu::CarSample* at = SampleOf(recording, frame, owner);
            EXPECT_EQ(captured.valid, at != nullptr) << owner << " at frame " << frame;
            if (at == nullptr || !captured.valid) continue;
            // The viewer shows the car between this frame and the next: no farther from
            // this frame's position than the next frame's is.
            const emu::CarSample* next = SampleOf(recording, frame + 1, owner);
            const float reach = next != nullptr ? Distance(at->body.location, next->body.location) : 0.0f;
            EXPECT_LE(Distance(captured.location, at->body.location), reach + 0.5f)
                << owner << " at step " << step << ", frame " << frame;
            ++checked;
        }
    }
    EXPECT_GT(checked, plugin.captureCount / 4);
}

INSTANTIATE_TEST_SUITE_P(Matches, RealReplayCaptureTest,
                         testing::Values("a184.replay", "42f0.replay", "1d1d.replay", "0e62.replay",
                                         "multiple_balls.replay", "002c.replay"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
