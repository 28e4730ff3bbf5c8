// Between two recorded frames: how far the viewer stands, and the body it shows there.

#include "replay/viewing/between_frames.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using namespace replay::viewing;
using replay::stream::LerpAngle;

// FractionBetweenFrames is expected to give (time - from) / (to - from), held within 0 and 1: for
// 1.5 between 1 and 2 that is 0.5 / 1 = 0.5. Times before or after the pair clamp to 0 or 1, and a
// pair at one time, a next frame recorded earlier or a NaN time gives 0.
TEST(BetweenFramesTest, TheFractionRunsFromTheFrameToTheNextAndStaysWithinThem) {
    struct Case {
        const char* what;
        double time;
        double from;
        double to;
        float fraction;
    };
    for (const Case c : {Case{"at the frame", 1.0, 1.0, 2.0, 0.0f}, Case{"half way", 1.5, 1.0, 2.0, 0.5f},
                         Case{"at the next frame", 2.0, 1.0, 2.0, 1.0f},
                         Case{"before the frame", 0.5, 1.0, 2.0, 0.0f}, Case{"past the next", 3.0, 1.0, 2.0, 1.0f},
                         Case{"two frames at one time", 1.0, 1.0, 1.0, 0.0f},
                         Case{"a next frame recorded earlier", 1.0, 2.0, 1.5, 0.0f},
                         Case{"a time of no number", 1.0, 1.0, std::numeric_limits<double>::quiet_NaN(), 0.0f}}) {
        EXPECT_FLOAT_EQ(FractionBetweenFrames(c.time, c.from, c.to), c.fraction) << c.what;
    }
}

TEST(BetweenFramesTest, RotationsTakeTheShortestWayRoundTheCircle) {
    struct Case {
        std::int32_t from;
        std::int32_t to;
        float alpha;
        std::int32_t expected;
    };
    // Angles are 16-bit turns, so the difference wraps. For 32000 to -32000 the raw step is
    // -64000, which wraps to 1536; half of it takes 32000 to 32768, which wraps to -32768. For
    // 30000 to -30000 a quarter of 5536 is 1384, giving 31384.
    for (const Case c : {Case{32000, -32000, 0.5f, -32768}, Case{-32000, 32000, 0.5f, -32768},
                         Case{30000, -30000, 0.25f, 31384}, Case{100, -100, 0.5f, 0},
                         Case{0, 16384, 0.25f, 4096}, Case{5, 5, 0.7f, 5},
                         Case{-16384, 16384, 0.5f, -32768}}) {  // a half turn goes the negative way
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        EXPECT_EQ(LerpAngle(c.from, c.to, c.alpha), c.expected);
    }
}

// Holds the four fields ShowBodyBetween blends: location, velocity, rotation and angular velocity.
struct Body {
    Vector location;
    Vector velocity;
    Rotator rotation;
    Vector angularVelocity;
};

TEST(BetweenFramesTest, ABodyIsShownBetweenItsTwoStatesOrAsRecordedWithoutANextOne) {
    const Body at{{0, 100, 17}, {10, 0, 0}, {0, 32000, 100}, {1, 2, 3}};
    const Body next{{100, 300, 17}, {20, 0, -10}, {100, -32000, -100}, {3, 2, 1}};
    Body shown;
    // At a quarter of the way, location Y is 100 + 0.25 * 200 = 150, and velocity Z is 0 + 0.25 *
    // -10 = -2.5. Roll runs from 100 to -100 by 0.25 * -200, giving 50.
    ShowBodyBetween(shown, at, &next, 0.25f);
    EXPECT_FLOAT_EQ(shown.location.X, 25);
    EXPECT_FLOAT_EQ(shown.location.Y, 150);
    EXPECT_FLOAT_EQ(shown.location.Z, 17);
    EXPECT_FLOAT_EQ(shown.velocity.X, 12.5f);
    EXPECT_FLOAT_EQ(shown.velocity.Z, -2.5f);
    EXPECT_EQ(shown.rotation.Pitch, 25);
    EXPECT_EQ(shown.rotation.Yaw, 32384);  // over the half turn, not back through 0
    EXPECT_EQ(shown.rotation.Roll, 50);
    EXPECT_FLOAT_EQ(shown.angularVelocity.X, 1.5f);
    EXPECT_FLOAT_EQ(shown.angularVelocity.Z, 2.5f);

    // The cast gives the absent next body the type Body*. With no next body, every field is copied
    // from `at` and alpha is ignored.
    ShowBodyBetween(shown, at, static_cast<const Body*>(nullptr), 0.25f);
    EXPECT_FLOAT_EQ(shown.location.Y, 100);
    EXPECT_FLOAT_EQ(shown.velocity.X, 10);
    EXPECT_EQ(shown.rotation.Yaw, 32000);
    EXPECT_FLOAT_EQ(shown.angularVelocity.Z, 3);
}

}  // namespace
