// The HUD as the host's canvas records it: every call, with its exact
// coordinates, colours, widths and scales.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "tests/playback/playback_fixture.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Readable failures: every recorded call prints as it was made.
namespace emu {
inline std::ostream& operator<<(std::ostream& out, const Vector2& v) { return out << "(" << v.X << ", " << v.Y << ")"; }
inline std::ostream& operator<<(std::ostream& out, const LinearColor& c) {
    return out << "rgba(" << c.R << ", " << c.G << ", " << c.B << ", " << c.A << ")";
}
inline std::ostream& operator<<(std::ostream& out, const SetColorBytes& c) {
    // Unary plus promotes each uint8_t to int, so a byte prints as a number rather than as a
    // character.
    return out << "SetColor(" << +c.r << ", " << +c.g << ", " << +c.b << ", " << +c.a << ")";
}
inline std::ostream& operator<<(std::ostream& out, const SetColorLinear& c) { return out << "SetColor(" << c.color << ")"; }
inline std::ostream& operator<<(std::ostream& out, const SetPosition& c) { return out << "SetPosition" << c.at; }
inline std::ostream& operator<<(std::ostream& out, const DrawLine& c) {
    return out << "DrawLine" << c.from << c.to << " width " << c.width;
}
inline std::ostream& operator<<(std::ostream& out, const FillTriangle& c) {
    return out << "FillTriangle" << c.a << c.b << c.c << " " << c.color;
}
inline std::ostream& operator<<(std::ostream& out, const DrawString& c) {
    return out << "DrawString(\"" << c.text << "\", " << c.xScale << ", " << c.yScale << ", " << c.dropShadow << ", "
               << c.wrap << ")";
}
}  // namespace emu

namespace seatswap::test {
namespace {

using Calls = std::vector<emu::CanvasCall>;

// Building the expected calls

constexpr LinearColor Grey236{236, 236, 236, 255};
// Blue marks team 0's goals and a team-0 name, Orange marks team 1's goals and other teams' names,
// and KeyframeGrey marks keyframes.
constexpr LinearColor Blue{12, 136, 252, 255};
constexpr LinearColor Orange{252, 124, 12, 255};
constexpr LinearColor KeyframeGrey{190, 190, 190, 255};

// The four ints are cast to bytes, so callers must keep them within 0 to 255.
emu::CanvasCall Color(int r, int g, int b, int a) {
    return emu::SetColorBytes{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
                              static_cast<std::uint8_t>(a)};
}
emu::CanvasCall Line(int x0, int y0, int x1, int y1, float width) { return emu::DrawLine{{x0, y0}, {x1, y1}, width}; }
// Tip at (x, tip) with the base corners half to either side. With the reference numbers (x, 963),
// (x-3, 972) and (x+3, 972) form the three points.
emu::CanvasCall Mark(int x, int tip, int base, int half, LinearColor color) {
    return emu::FillTriangle{{x, tip}, {x - half, base}, {x + half, base}, color};
}
// Every text element is recorded as three calls: a colour, a position, then the string with drop
// shadow on and wrapping off.
void AddText(Calls& calls, emu::CanvasCall color, int x, int y, const std::string& text, float scaleX, float scaleY) {
    calls.push_back(color);
    calls.push_back(emu::SetPosition{{x, y}});
    calls.push_back(emu::DrawString{text, scaleX, scaleY, true, false});
}

// Every position of the HUD on one canvas size, as X(k) and Y(k) give them.
struct Geometry {
    const char* name;
    Vector2 canvas;
    int barStart, barEnd, barLength, barY, barWidth;
    int markTipY, markBaseY, markHalf;
    int timeX, timeY;  // X(1361), Y(1000)
    int nameX, nameY;  // X(650), Y(920)
    int labelX;        // X(1240)
    int x468, x476, x484, y1012, y1024, y24;
    float scaleX, scaleY;
};

const Geometry Reference{"1920x1080", {1920, 1080}, 460, 1460, 1000, 960, 6, 963, 972, 3, 1361, 1000, 650, 920,
                         1240, 468, 476, 484, 1012, 1024, 24, 1.5f, 1.5f};
const Geometry Small{"1280x720", {1280, 720}, 307, 973, 667, 640, 4, 642, 648, 2, 907, 667, 433, 613,
                     827, 312, 317, 323, 675, 683, 16, 1.0f, 1.0f};

class HudTest : public PlaybackTest {
protected:
    // Playback of a 100-step capture of a 5:00 replay at 30 frames per second,
    // held still (a goal replay stops the steps) so the HUD shows one state.
    void SetUp() override {
        LoadCapture({.steps = 100});
        StartPlayback();
        plugin().goalReplayActive = true;
        ReplayOf(9000, 30);
        // Both lists are emptied, so each test draws only the ranges and keyframes it sets itself.
        plugin().uncapturedRanges.clear();
        plugin().keyframeCaptureIndices.clear();
    }

    const Calls& Frame(Vector2 canvas = {1920, 1080}) {
        // The plugin sees the canvas size only through the render call, which returns the host's
        // recorded calls for that frame.
        host->setCanvasSize(canvas);
        host->renderFrame();
        return host->canvasCalls();
    }

    // A replay of `frames` frames recorded evenly at `fps` a second.
    void ReplayOf(int frames, int fps) {
        plugin().replayFps = fps;
        plugin().replayFrameCount = frames;
        // replayLength comes from the same even spacing that ShowStep uses, so 9000 frames at 30 a
        // second show as 5:00.
        plugin().replayLength = EvenReplayTime(frames, fps);
    }
    // Step `step` shows replay frame `replayFrame`, at that frame's time.
    void ShowStep(int step, int replayFrame) {
        plugin().currentStep = step;
        SetFrame(step, replayFrame);
    }
    void SetFrame(int step, int replayFrame) {
        // scoreFrames is indexed by capture step, so step must lie inside the 100-step capture.
        ScoreFrame& score = plugin().scoreFrames[static_cast<std::size_t>(step)];
        score.replayFrame = replayFrame;
        score.replayTime = EvenReplayTime(replayFrame, plugin().replayFps);
    }
    // The uncaptured frames from and to, placed at their times.
    FrameRange Uncaptured(int from, int to) {
        // Frames first, then the times EvenReplayTime gives them at the current frame rate.
        return {from, to, EvenReplayTime(from, plugin().replayFps), EvenReplayTime(to, plugin().replayFps)};
    }
};

// Positions on every canvas size

class HudGeometry : public HudTest, public testing::WithParamInterface<Geometry> {};

// Frame 0 at step 0 makes the progress line zero-length at barStart, and one keyframe mark sits
// there too. Expected order: time text, two thick segments at timeY, background bar, progress
// line, name, TakeOver label, marks.
TEST_P(HudGeometry, EveryPositionIsScaledOnItsOwn) {
    const Geometry& g = GetParam();
    ShowStep(0, 0);
    plugin().keyframeCaptureIndices = {0};

    Calls expected;
    AddText(expected, Color(236, 236, 236, 255), g.timeX, g.timeY, "0:00/5:00", g.scaleX, g.scaleY);
    expected.push_back(emu::SetColorLinear{Grey236});
    expected.push_back(Line(g.barStart, g.timeY, g.x468, g.timeY, static_cast<float>(g.y24)));
    expected.push_back(Line(g.x476, g.timeY, g.x484, g.timeY, static_cast<float>(g.y24)));
    expected.push_back(Color(232, 232, 232, 150));
    expected.push_back(Line(g.barStart, g.barY, g.barEnd, g.barY, static_cast<float>(g.barWidth)));
    expected.push_back(Color(0, 126, 255, 230));
    expected.push_back(Line(g.barStart, g.barY, g.barStart, g.barY, static_cast<float>(g.barWidth)));
    AddText(expected, Color(12, 136, 252, 255), g.nameX, g.nameY, "Ann", g.scaleX, g.scaleY);
    AddText(expected, Color(114, 225, 78, 255), g.labelX, g.nameY, "TakeOver", g.scaleX, g.scaleY);
    expected.push_back(Mark(g.barStart, g.markTipY, g.markBaseY, g.markHalf, KeyframeGrey));

    EXPECT_THAT(Frame(g.canvas), ElementsAreArray(expected));
    // A drawn frame stores the canvas size it was given.
    EXPECT_EQ(plugin().canvasWidth, g.canvas.X);
    EXPECT_EQ(plugin().canvasHeight, g.canvas.Y);
}

TEST_P(HudGeometry, TheProgressLineReachesBarStartPlusBarLengthAtTheLastFrame) {
    const Geometry& g = GetParam();
    ShowStep(0, 9000);
    const Calls& calls = Frame(g.canvas);
    ASSERT_GE(calls.size(), 10u);
    // Index 9 is the progress line. It ends at barStart + barLength, which can differ by a pixel
    // from the separately rounded barEnd.
    EXPECT_EQ(calls[9], Line(g.barStart, g.barY, g.barStart + g.barLength, g.barY, static_cast<float>(g.barWidth)));
}

// Positions from X(k) = round(W x k/1920) and Y(k) = round(H x k/1080) in single precision.
INSTANTIATE_TEST_SUITE_P(
    Canvases, HudGeometry,
    testing::Values(Reference, Small,
                    Geometry{"2560x1440", {2560, 1440}, 613, 1947, 1333, 1280, 8, 1284, 1296, 4, 1815, 1333, 867,
                             1227, 1653, 624, 635, 645, 1349, 1365, 32, 2.0f, 2.0f},
                    Geometry{"1366x768", {1366, 768}, 327, 1039, 711, 683, 4, 685, 691, 2, 968, 711, 462, 654, 882,
                             333, 339, 344, 720, 728, 17, 1366.0f * (1.0f / 1280.0f), 768.0f * (1.0f / 720.0f)},
                    Geometry{"800x600", {800, 600}, 192, 608, 417, 533, 3, 535, 540, 1, 567, 556, 271, 511, 517, 195,
                             198, 202, 562, 569, 13, 0.625f, 600.0f * (1.0f / 720.0f)}),
    [](const auto& info) { return std::string(info.param.name); });

// A full frame with every element

class HudFullFrame : public HudTest, public testing::WithParamInterface<Geometry> {};

// Positions along the bar are truncated, not rounded. Frame 1950 of 9000 is 216.67 of 1000 px, so
// the line ends at 676; on 1280x720 it is 144.5 of 667 px, so it ends at 451.
TEST_P(HudFullFrame, DrawsTheTableInOrder) {
    const Geometry& g = GetParam();
    const bool small = g.canvas.X == 1280;
    ShowStep(10, 1950);
    SetFrame(50, 4500);
    SetFrame(66, 6000);
    plugin().uncapturedRanges = {Uncaptured(0, 600), Uncaptured(8500, 9000)};
    plugin().team0GoalSteps = {50};
    plugin().team1GoalSteps = {66};
    plugin().keyframeCaptureIndices = {50};
    plugin().spectatedCar = 1;  // Bob, team 1
    // With pause on, a filled triangle replaces the two thick segments. With takeOver on, the
    // label reads HandBack in red.
    host->console("takeOver_pause 1");
    host->console("takeOver_takeOver 1");

    Calls expected;
    const auto w = static_cast<float>(g.barWidth);
    AddText(expected, Color(236, 236, 236, 255), g.timeX, g.timeY, "1:05/5:00", g.scaleX, g.scaleY);
    expected.push_back(emu::FillTriangle{{g.barStart, g.timeY}, {g.barStart, g.y1024}, {g.x484, g.y1012}, Grey236});
    expected.push_back(Color(232, 232, 232, 150));
    expected.push_back(Line(g.barStart, g.barY, g.barEnd, g.barY, w));
    expected.push_back(Color(0, 126, 255, 230));
    expected.push_back(Line(g.barStart, g.barY, small ? 451 : 676, g.barY, w));
    expected.push_back(Color(65, 65, 65, 255));
    // Each uncaptured range gets its own colour call. Frames 8500 to 9000 run from 460 + 944 =
    // 1404 to 1460; on the small canvas they end at 307 + 667 = 974, not at barEnd.
    expected.push_back(Line(g.barStart, g.barY, small ? 351 : 526, g.barY, w));
    expected.push_back(Color(65, 65, 65, 255));
    expected.push_back(Line(small ? 936 : 1404, g.barY, small ? 974 : 1460, g.barY, w));
    AddText(expected, Color(252, 124, 12, 255), g.nameX, g.nameY, "Bob", g.scaleX, g.scaleY);
    AddText(expected, Color(255, 1, 1, 255), g.labelX, g.nameY, "HandBack", g.scaleX, g.scaleY);
    // Marks are drawn in list order: team 0's goals, team 1's goals, then keyframes. Step 50 at
    // frame 4500 lands half way, at 960.
    expected.push_back(Mark(small ? 640 : 960, g.markTipY, g.markBaseY, g.markHalf, Blue));
    expected.push_back(Mark(small ? 751 : 1126, g.markTipY, g.markBaseY, g.markHalf, Orange));
    expected.push_back(Mark(small ? 640 : 960, g.markTipY, g.markBaseY, g.markHalf, KeyframeGrey));

    EXPECT_THAT(Frame(g.canvas), ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(Canvases, HudFullFrame, testing::Values(Reference, Small),
                         [](const auto& info) { return std::string(info.param.name); });

// Time text

struct TimeCase {
    int replayFps;
    int replayFrameCount;
    int replayFrame;
    const char* text;
};

class HudTimeText : public HudTest, public testing::WithParamInterface<TimeCase> {};

// Index 2 is the time text's string. Seconds are truncated: frame 239 at 24 a second is 9.96 s,
// shown as 0:09, and 1000 frames give 41.67 s, shown as 0:41. Minutes are not capped, as 20:00
// shows.
TEST_P(HudTimeText, ShowsMinutesAndTwoDigitSeconds) {
    ReplayOf(GetParam().replayFrameCount, GetParam().replayFps);
    ShowStep(5, GetParam().replayFrame);
    const Calls& calls = Frame();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[2], emu::CanvasCall(emu::DrawString{GetParam().text, 1.5f, 1.5f, true, false}));
}

INSTANTIATE_TEST_SUITE_P(Times, HudTimeText,
                         testing::Values(TimeCase{30, 9000, 1950, "1:05/5:00"}, TimeCase{30, 9000, 0, "0:00/5:00"},
                                         TimeCase{30, 9000, 1799, "0:59/5:00"}, TimeCase{30, 9000, 1800, "1:00/5:00"},
                                         TimeCase{30, 9000, 9000, "5:00/5:00"}, TimeCase{60, 7250, 3600, "1:00/2:00"},
                                         TimeCase{30, 36000, 18000, "10:00/20:00"},
                                         TimeCase{24, 1000, 239, "0:09/0:41"}),
                         [](const auto& info) {
                             // Produces names such as Frame1950Of9000At30.
                             return "Frame" + std::to_string(info.param.replayFrame) + "Of" +
                                    std::to_string(info.param.replayFrameCount) + "At" +
                                    std::to_string(info.param.replayFps);
                         });

TEST_F(HudTest, OnAReplayWhoseFramesComeUnevenlyTheTimelineFollowsItsOwnTime) {
    // The header says 30 frames a second; 2,001 frames were recorded over 87 s (about 23 a second),
    // which counted at the header's rate would make 1:06 of replay.
    plugin().replayFps = 30;
    plugin().replayFrameCount = 2001;
    // 87 s plus one of the 2000 intervals between 2001 frames, 87.04 s in all, which shows as
    // 1:27.
    plugin().replayLength = 87.0f + 87.0f / 2000;
    plugin().currentStep = 10;
    // The frame number 1500 would read as 0:50 at 30 a second. The text shows 1:05 because the HUD
    // uses the stored time, 65.4 s.
    plugin().scoreFrames[10] = ScoreFrame{0, 0, 0, 0, 1500, 65.4f};
    plugin().scoreFrames[40] = ScoreFrame{0, 0, 0, 0, 1700, 74.0f};
    plugin().team0GoalSteps = {40};
    plugin().uncapturedRanges = {FrameRange{0, 600, 0.0f, 20.0f}};

    const Calls& calls = Frame();
    // Sixteen calls for the base elements, two for the one uncaptured range, and one for the goal
    // mark.
    ASSERT_EQ(calls.size(), 19u);
    EXPECT_EQ(calls[2], emu::CanvasCall(emu::DrawString{"1:05/1:27", 1.5f, 1.5f, true, false}));
    EXPECT_EQ(calls[9], Line(460, 960, 460 + 751, 960, 6.0f)) << "65.4 s of 87.04 s";
    EXPECT_EQ(calls[11], Line(460, 960, 460 + 229, 960, 6.0f)) << "20 s of 87.04 s";
    EXPECT_EQ(calls[18], Mark(460 + 850, 963, 972, 3, Blue)) << "74 s of 87.04 s";
    EXPECT_EQ(plugin().currentSeconds, 5);
    EXPECT_EQ(plugin().replayLengthMinutes, 1);
    EXPECT_EQ(plugin().replayLengthSeconds, 27);
}

// Float times a hair short of a whole pixel or second: the share of frame 63 of 9,000 (30 a second)
// comes out at 6.9999995 px, and a frame recorded 60 s after the first can be 59.999996 s after it
// once the two float times are subtracted. Both show what the frames say: 467 px and 1:00.
TEST_F(HudTest, ARoundingAHairShortOfAWholePixelOrSecondShowsThatPixelOrSecond) {
    ShowStep(10, 63);
    plugin().scoreFrames[10].replayTime = std::nextafter(60.0f, 0.0f);
    const Calls& calls = Frame();
    ASSERT_GE(calls.size(), 10u);
    EXPECT_EQ(calls[2], emu::CanvasCall(emu::DrawString{"1:00/5:00", 1.5f, 1.5f, true, false}));
    // ShowStep restores frame 63's even time, so this frame checks only the pixel case: 7 px past
    // 460.
    ShowStep(10, 63);
    const Calls& again = Frame();
    ASSERT_GE(again.size(), 10u);
    EXPECT_EQ(again[9], Line(460, 960, 467, 960, 6.0f));
}

// The numbers behind the time text stay in the plugin's fields after drawing.
TEST_F(HudTest, TheTimeTextKeepsItsNumbers) {
    ShowStep(5, 1950);
    Frame();
    EXPECT_EQ(plugin().currentMinutes, 1);
    EXPECT_EQ(plugin().currentSeconds, 5);
    EXPECT_EQ(plugin().replayLengthMinutes, 5);
    EXPECT_EQ(plugin().replayLengthSeconds, 0);
}

// What the state selects

TEST_F(HudTest, NameColourFollowsTheSpectatedCarsTeam) {
    ShowStep(0, 0);
    // Only team 0 gives blue; teams 1 and 7 both give orange. Index 10 is the name's colour call
    // and index 12 its string.
    plugin().carTeams = {1, 0, 7};
    for (int car = 0; car < 3; ++car) {
        plugin().spectatedCar = car;
        const Calls& calls = Frame();
        ASSERT_GE(calls.size(), 13u);
        EXPECT_EQ(calls[10], car == 1 ? Color(12, 136, 252, 255) : Color(252, 124, 12, 255)) << car;
        EXPECT_EQ(calls[12], emu::CanvasCall(emu::DrawString{plugin().carNames[static_cast<std::size_t>(car)], 1.5f,
                                                             1.5f, true, false}));
    }
}

TEST_F(HudTest, EmptyListsDrawNoRangesAndNoMarks) {
    ShowStep(0, 0);
    const Calls& calls = Frame();
    // The base frame has 16 calls (time text 3, segments 3, bar 2, progress 2, name 3, label 3),
    // ending with the label.
    ASSERT_EQ(calls.size(), 16u);
    EXPECT_EQ(calls.back(), emu::CanvasCall(emu::DrawString{"TakeOver", 1.5f, 1.5f, true, false}));
}

TEST_F(HudTest, OnlyTheListsThatHaveEntriesDrawThem) {
    ShowStep(0, 0);
    plugin().team1GoalSteps = {20};
    SetFrame(20, 900);
    const Calls& calls = Frame();
    ASSERT_EQ(calls.size(), 17u);
    // Frame 900 of 9000 is 100 of 1000 px, so the mark lands at 560.
    EXPECT_EQ(calls.back(), Mark(560, 963, 972, 3, Orange));
}

// Nothing drawn

TEST_F(HudTest, WithTheHudOffNothingIsDrawnAndTheCanvasSizeIsKept) {
    host->console("takeOver_showHud 0");
    // With the HUD off, nothing is drawn and the size is not stored: it stays at 1920x1080 rather
    // than the 1280x720 passed.
    EXPECT_THAT(Frame({1280, 720}), IsEmpty());
    EXPECT_EQ(plugin().canvasWidth, 1920);
    EXPECT_EQ(plugin().canvasHeight, 1080);
}

// Three separate conditions each draw nothing: header not captured, game control off, and no game
// joined. None of them stores the new size.
TEST_F(HudTest, OutsideAMatchWithoutCaptureOrWithoutPlaybackNothingIsDrawn) {
    plugin().headerCaptured = false;
    EXPECT_THAT(Frame({1280, 720}), IsEmpty());
    plugin().headerCaptured = true;
    host->console("takeOver_controllGame 0");
    EXPECT_THAT(Frame({1280, 720}), IsEmpty());
    host->console("takeOver_controllGame 1");
    host->leaveGame();
    EXPECT_THAT(Frame({1280, 720}), IsEmpty());
    EXPECT_EQ(plugin().canvasWidth, 1920);
}

TEST_F(HudTest, TheRegisteredDrawableDrawsEveryRenderedFrame) {
    plugin().goalReplayActive = false;
    // The host's frame loop, not a direct render, triggers the registered drawable, which records
    // the 16-call base frame.
    host->frames(1);
    EXPECT_EQ(host->canvasCalls().size(), 16u);
}

// Broken invariants end the frame at the element that finds them

TEST_F(HudTest, AStepOutsideTheCaptureDrawsNothing) {
    // Step 100 is one past the last of the 100 steps and -1 is below the first. Unlike the cases
    // above, the size is stored before this check.
    plugin().currentStep = 100;
    EXPECT_THAT(Frame(), IsEmpty());
    plugin().currentStep = -1;
    EXPECT_THAT(Frame(), IsEmpty());
    EXPECT_EQ(plugin().canvasWidth, 1920) << "the size is still stored";
}

TEST_F(HudTest, AReplayWithoutFramesOrFrameRateDrawsNothing) {
    // Either value at zero draws nothing at all.
    plugin().replayFps = 0;
    EXPECT_THAT(Frame(), IsEmpty());
    plugin().replayFps = 30;
    plugin().replayFrameCount = 0;
    EXPECT_THAT(Frame(), IsEmpty());
}

TEST_F(HudTest, ASpectatedCarWithoutNameEndsTheFrameAfterTheTimeline) {
    ShowStep(0, 0);
    plugin().uncapturedRanges = {Uncaptured(0, 600)};
    plugin().keyframeCaptureIndices = {0};
    // No name exists for car 3, so the frame stops after the uncaptured range line (12 calls).
    // Name, label and keyframe mark are all left out.
    plugin().spectatedCar = 3;
    const Calls& calls = Frame();
    ASSERT_EQ(calls.size(), 12u);
    EXPECT_EQ(calls.back(), Line(460, 960, 526, 960, 6.0f));
}

TEST_F(HudTest, AGoalStepOutsideTheCaptureEndsTheFrameAtThatMark) {
    ShowStep(0, 0);
    SetFrame(20, 900);
    plugin().team0GoalSteps = {20};
    // The first 20 draws its orange mark, then step 100 lies outside the capture and ends the
    // frame. The second 20 and the keyframe mark are never drawn, giving 18 calls.
    plugin().team1GoalSteps = {20, 100, 20};
    plugin().keyframeCaptureIndices = {20};
    const Calls& calls = Frame();
    ASSERT_EQ(calls.size(), 18u);
    EXPECT_EQ(calls[16], Mark(560, 963, 972, 3, Blue));
    EXPECT_EQ(calls[17], Mark(560, 963, 972, 3, Orange)) << "marks before the broken one stay drawn";
}

}  // namespace
}  // namespace seatswap::test
