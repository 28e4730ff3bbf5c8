// The recorded car's line while the user drives, as the host's canvas records
// it: where its points land, what colours and opacities they take, and when
// nothing of it is drawn.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <ostream>
#include <variant>
#include <vector>

#include "emulator/drawing/world_view.h"
#include "tests/playback/playback_fixture.h"

using testing::ElementsAreArray;
using testing::IsEmpty;

namespace seatswap::test {
namespace {

// A line as drawn, with the colour set before it.
struct DrawnLine {
    Vector2 from, to;
    emu::SetColorBytes color;
};

struct Segment {
    Vector2 from, to;
    bool operator==(const Segment& other) const {
        return from.X == other.from.X && from.Y == other.from.Y && to.X == other.to.X && to.Y == other.to.Y;
    }
};
std::ostream& operator<<(std::ostream& out, const Segment& s) {
    return out << "(" << s.from.X << ", " << s.from.Y << ")-(" << s.to.X << ", " << s.to.Y << ")";
}

class RecordedLineTest : public PlaybackTest {
protected:
    // A 200-step capture at 15 steps a second (every step a point of the
    // line), played back and held still at step 10 while the user drives Ann's
    // car (team 0, seat 0).
    void SetUp() override {
        LoadCapture({.steps = 200, .replayFps = 15});
        StartPlayback();
        plugin().goalReplayActive = true;
        plugin().currentStep = 10;
        Drive();
        host->console("takeOver_ghostSeconds 2.5");
    }

    void Drive() {
        host->console("takeOver_takeOver 1");
        host->console("takeOver_pause 0");
    }

    // What the frame drew under the timeline: every line before the time text.
    std::vector<DrawnLine> RecordedLines(Vector2 canvas = {1920, 1080}) {
        host->setCanvasSize(canvas);
        host->renderFrame();
        std::vector<DrawnLine> lines;
        emu::SetColorBytes color;
        for (const emu::CanvasCall& call : host->canvasCalls()) {
            if (std::holds_alternative<emu::DrawString>(call)) break;
            if (const auto* set = std::get_if<emu::SetColorBytes>(&call)) color = *set;
            if (const auto* line = std::get_if<emu::DrawLine>(&call)) lines.push_back({line->from, line->to, color});
        }
        return lines;
    }

    // Where the emulator's picture draws a world point on this canvas.
    Vector2 Pixel(const Vector& location, Vector2 canvas = {1920, 1080}) {
        return emu::worldToScreen(host->game()->arena, canvas, location);
    }

    // Segments from pixel to pixel of the locations of steps first to last (points on the pixel before
    // them add none).
    template <typename LocationAt>
    std::vector<Segment> PathOf(int first, int last, LocationAt locationAt, Vector2 canvas = {1920, 1080}) {
        std::vector<Segment> path;
        Vector2 from = Pixel(locationAt(first), canvas);
        for (int s = first + 1; s <= last; ++s) {
            const Vector2 to = Pixel(locationAt(s), canvas);
            if (to.X == from.X && to.Y == from.Y) continue;
            path.push_back({from, to});
            from = to;
        }
        return path;
    }

    static std::vector<Segment> Segments(const std::vector<DrawnLine>& lines, std::uint8_t r, std::uint8_t g,
                                         std::uint8_t b) {
        std::vector<Segment> segments;
        for (const DrawnLine& line : lines)
            if (line.color.r == r && line.color.g == g && line.color.b == b) segments.push_back({line.from, line.to});
        return segments;
    }
    static std::vector<Segment> BallSegments(const std::vector<DrawnLine>& lines) {
        return Segments(lines, 255, 255, 255);
    }
    static std::vector<Segment> BlueSegments(const std::vector<DrawnLine>& lines) {
        return Segments(lines, 12, 136, 252);
    }

    Vector CarAt(int step) { return Record(step, 0).location; }
    static Vector BallAt(int step) { return BallFor(step).location; }

    // The recorded car's marker: a hollow diamond around its pixel.
    static std::vector<Segment> Diamond(Vector2 at, int half) {
        const Vector2 top{at.X, at.Y - half}, right{at.X + half, at.Y}, bottom{at.X, at.Y + half},
            left{at.X - half, at.Y};
        return {{top, right}, {right, bottom}, {bottom, left}, {left, top}};
    }
};

// Where the points land

TEST_F(RecordedLineTest, TheLinesJoinTheRecordedPositionsWhereThePictureDrawsThem) {
    // 2.5 s at 15 steps a second: steps 10 to 47.
    const auto lines = RecordedLines();
    EXPECT_THAT(BallSegments(lines), ElementsAreArray(PathOf(10, 47, BallAt)));
    std::vector<Segment> car = PathOf(10, 47, [this](int s) { return CarAt(s); });
    const std::vector<Segment> marker = Diamond(Pixel(CarAt(10)), 10);
    car.insert(car.end(), marker.begin(), marker.end());
    EXPECT_THAT(BlueSegments(lines), ElementsAreArray(car)) << "Ann's line, then her marker";
}

TEST_F(RecordedLineTest, OnASmallerCanvasThePointsAreWhereThatPictureDrawsThem) {
    const auto lines = RecordedLines({1280, 720});
    EXPECT_THAT(BallSegments(lines), ElementsAreArray(PathOf(10, 47, BallAt, {1280, 720})));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().from.X, Pixel(CarAt(10), {1280, 720}).X - 7) << "the marker is scaled: Y(10) is 7";
}

TEST_F(RecordedLineTest, TheSpectatedSeatsLineTakesItsTeamColour) {
    plugin().spectatedCar = 1;  // Bob, team 1
    const auto lines = RecordedLines();
    const auto orange = Segments(lines, 252, 124, 12);
    const auto bob = PathOf(10, 47, [this](int s) { return Record(s, 1).location; });
    ASSERT_EQ(orange.size(), bob.size() + 4);
    EXPECT_EQ(orange.front(), bob.front());
    EXPECT_THAT(BlueSegments(lines), IsEmpty());
}

TEST_F(RecordedLineTest, TheLinesFadeFromNowToTheEndOfTheWindow) {
    const auto lines = RecordedLines();
    std::vector<int> opacity;  // of Ann's line, a pixel and more apart from step to step
    for (const DrawnLine& line : lines)
        if (line.color.r == 12) opacity.push_back(line.color.a);
    ASSERT_EQ(opacity.size(), 37u + 4u);
    opacity.resize(37);
    EXPECT_EQ(opacity.front(), 230);
    EXPECT_TRUE(std::is_sorted(opacity.rbegin(), opacity.rend())) << "never more opaque further ahead";
    EXPECT_LT(opacity.back(), 20);
    EXPECT_EQ(lines.back().color, (emu::SetColorBytes{12, 136, 252, 255})) << "the marker is opaque";
}

TEST_F(RecordedLineTest, TheLineEndsWherePlaybackEnds) {
    // 200 steps: playback applies none from 192 on.
    plugin().currentStep = 180;
    EXPECT_THAT(BallSegments(RecordedLines()), ElementsAreArray(PathOf(180, 191, BallAt)));
}

TEST_F(RecordedLineTest, AFineCaptureGivesTheLineAPointAThirtiethOfASecondApart) {
    // 120 steps a second of replay, a second ahead: steps 10 to 130, of which the line takes every fourth
    // (every fifth where a float's rounding leaves a fourth a hair short), not all 120.
    for (int s = 0; s < static_cast<int>(plugin().scoreFrames.size()); ++s)
        plugin().scoreFrames[static_cast<std::size_t>(s)].replayTime = EvenReplayTime(s, 120);
    host->console("takeOver_ghostSeconds 1");
    auto ann = BlueSegments(RecordedLines());
    ASSERT_GT(ann.size(), 4u);
    ann.resize(ann.size() - 4);  // the marker
    EXPECT_GE(ann.size(), 24u);
    EXPECT_LE(ann.size(), 30u);
    EXPECT_EQ(ann.front().from.Y, Pixel(CarAt(10)).Y);
    // Ann moves 10 units a step, a pixel and more on this canvas: points four steps apart are pixels apart.
    ASSERT_GE(Pixel(CarAt(10)).Y - Pixel(CarAt(14)).Y, 4);
    for (const Segment& segment : ann) EXPECT_GE(std::abs(segment.to.Y - segment.from.Y), 4) << segment;
}

// Points not seen

TEST_F(RecordedLineTest, PointsOffTheCanvasOrBehindTheCameraBreakTheLine) {
    // Steps 20 and 21 far beyond the field, step 30 above the camera that looks down on it.
    for (const int step : {20, 21}) plugin().carFrames[plugin().CarFrameIndex(step, 0)].location = {1e6f, 0, 17};
    plugin().carFrames[plugin().CarFrameIndex(30, 0)].location = {300, 0, 1e6f};
    std::vector<Segment> expected = PathOf(10, 19, [this](int s) { return CarAt(s); });
    const auto rest = PathOf(22, 29, [this](int s) { return CarAt(s); });
    const auto last = PathOf(31, 47, [this](int s) { return CarAt(s); });
    expected.insert(expected.end(), rest.begin(), rest.end());
    expected.insert(expected.end(), last.begin(), last.end());
    const auto marker = Diamond(Pixel(CarAt(10)), 10);
    expected.insert(expected.end(), marker.begin(), marker.end());
    EXPECT_THAT(BlueSegments(RecordedLines()), ElementsAreArray(expected));
}

TEST_F(RecordedLineTest, ARecordOfACarNotOnTheFieldBreaksTheLineAndShowsNoMarker) {
    plugin().carFrames[plugin().CarFrameIndex(10, 0)].valid = false;
    EXPECT_THAT(BlueSegments(RecordedLines()), ElementsAreArray(PathOf(11, 47, [this](int s) { return CarAt(s); })));
}

TEST_F(RecordedLineTest, AnotherDriverTakingTheSeatStartsTheLineAgain) {
    // From step 20 on, Cid sits in Ann's seat: two players' places are never joined.
    SeatTable& seats = plugin().seats;
    for (int s = 20; s < seats.StepCount(); ++s)
        seats.stepDrivers[static_cast<std::size_t>(s * seats.SeatCount())] = 2;
    std::vector<Segment> expected = PathOf(10, 19, [this](int s) { return CarAt(s); });
    const auto cid = PathOf(20, 47, [this](int s) { return Record(s, 2).location; });
    expected.insert(expected.end(), cid.begin(), cid.end());
    const auto marker = Diamond(Pixel(CarAt(10)), 10);
    expected.insert(expected.end(), marker.begin(), marker.end());
    EXPECT_THAT(BlueSegments(RecordedLines()), ElementsAreArray(expected)) << "in the colour of the seat's team";
}

TEST_F(RecordedLineTest, AStretchTheCaptureLeftOutBreaksTheLine) {
    // A keyframe capture's gap: a second of replay left out between steps 20 and 21, on the timeline as
    // an uncaptured range between those steps.
    // The ball was elsewhere once the capture went on.
    for (std::size_t s = 21; s < plugin().scoreFrames.size(); ++s) {
        plugin().scoreFrames[s].replayTime += 1.0f;
        plugin().scoreFrames[s].replayFrame += 15;
        plugin().ballFrames[s].location.X += 1500;
    }
    const ScoreFrame& before = plugin().scoreFrames[20];
    const ScoreFrame& after = plugin().scoreFrames[21];
    plugin().uncapturedRanges.push_back({before.replayFrame, after.replayFrame, before.replayTime, after.replayTime});
    int last = 21;
    while (plugin().StepTime(last + 1) - plugin().StepTime(10) <= 2.5f) ++last;

    const auto ballAt = [this](int s) { return plugin().ballFrames[static_cast<std::size_t>(s)].location; };
    std::vector<Segment> expected = PathOf(10, 20, ballAt);
    const auto rest = PathOf(21, last, ballAt);
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_THAT(BallSegments(RecordedLines()), ElementsAreArray(expected));
}

// When nothing of it is drawn

struct NotDrawnCase {
    const char* name;
    const char* lines;  // console lines typed after the user took over and drove
};

class RecordedLineNotDrawn : public RecordedLineTest, public testing::WithParamInterface<NotDrawnCase> {};

TEST_P(RecordedLineNotDrawn, NothingIsDrawnUnderTheTimeline) {
    host->console(GetParam().lines);
    EXPECT_THAT(RecordedLines(), IsEmpty());
    ASSERT_FALSE(host->canvasCalls().empty());
    EXPECT_EQ(host->canvasCalls().front(), emu::CanvasCall(emu::SetColorBytes{236, 236, 236, 255}))
        << "the HUD starts with its time text";
}

INSTANTIATE_TEST_SUITE_P(
    States, RecordedLineNotDrawn,
    testing::Values(NotDrawnCase{"HandedBack", "takeOver_takeOver 0"},
                    NotDrawnCase{"HeldAtTheTakeOverMoment", "takeOver_pause 1"},
                    NotDrawnCase{"WatchingAfterHandingBack", "takeOver_takeOver 0; takeOver_pause 0"},
                    NotDrawnCase{"NoSecondsAhead", "takeOver_ghostSeconds 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordedLineTest, NothingWhileTheRecordedCountdownRuns) {
    plugin().scoreFrames[10].roundCountdown = 2;
    EXPECT_THAT(RecordedLines(), IsEmpty());
}

TEST_F(RecordedLineTest, WithTheHudOffNothingIsDrawn) {
    host->console("takeOver_showHud 0");
    host->renderFrame();
    EXPECT_THAT(host->canvasCalls(), IsEmpty());
}

// The setting's range, held by the plugin where the host does not hold it

struct SecondsCase {
    const char* name;
    const char* typed;
    const char* sameAs;  // the value in range that draws the same
};

class RecordedLineSeconds : public RecordedLineTest, public testing::WithParamInterface<SecondsCase> {};

TEST_P(RecordedLineSeconds, AValueOutOfRangeDrawsAsTheNearestInRange) {
    host->cvars().setRangesEnforced(false);
    host->console(std::string("takeOver_ghostSeconds ") + GetParam().sameAs);
    const auto expected = BallSegments(RecordedLines());
    host->console(std::string("takeOver_ghostSeconds ") + GetParam().typed);
    EXPECT_THAT(BallSegments(RecordedLines()), ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(Values, RecordedLineSeconds,
                         testing::Values(SecondsCase{"AboveTen", "50", "10"}, SecondsCase{"BelowZero", "-4", "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordedLineTest, TenSecondsAheadReachTenSecondsOfTheRecording) {
    host->console("takeOver_ghostSeconds 10");
    auto ann = BlueSegments(RecordedLines());
    ASSERT_GT(ann.size(), 4u);
    ann.resize(ann.size() - 4);  // the marker
    EXPECT_EQ(ann.front(), (Segment{Pixel(CarAt(10)), Pixel(CarAt(11))}));
    // Step 160 is 10 s after step 10, or a float's rounding beyond.
    const Vector2 end = ann.back().to;
    EXPECT_TRUE((end.X == Pixel(CarAt(160)).X && end.Y == Pixel(CarAt(160)).Y) ||
                (end.X == Pixel(CarAt(159)).X && end.Y == Pixel(CarAt(159)).Y))
        << "(" << end.X << ", " << end.Y << ")";
}

}  // namespace
}  // namespace seatswap::test
