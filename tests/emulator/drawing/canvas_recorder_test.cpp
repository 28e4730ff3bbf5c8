/*
 * Checks that CanvasRecorder stores each drawing call as a CanvasCall value, in call order, and
 * tracks a current colour and position as the calls arrive. The first test records one frame and
 * compares the whole list. The parameterised suite feeds each call list both to the recorder's
 * methods and to applyCall on a bare CanvasState, so the two ways of reaching a state must agree.
 * The last test shows that beginFrame clears the calls and the state but keeps the size, which
 * only resize changes.
 */
#include "emulator/drawing/canvas_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace emu {

// Readable failures: each call printed the way a drawable would write it.
void PrintTo(const CanvasCall& call, std::ostream* out) {
    // std::visit calls the lambda for whichever alternative the variant holds, and if constexpr
    // compiles only the branch for that type. Unary + promotes the narrow colour fields so they
    // print as numbers rather than as characters.
    std::visit(
        [out](const auto& c) {
            using Call = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<Call, SetColorBytes>)
                *out << "SetColor(" << +c.r << ", " << +c.g << ", " << +c.b << ", " << +c.a << ")";
            else if constexpr (std::is_same_v<Call, SetColorLinear>)
                *out << "SetColor({" << c.color.R << ", " << c.color.G << ", " << c.color.B << ", " << c.color.A
                     << "})";
            else if constexpr (std::is_same_v<Call, SetPosition>)
                *out << "SetPosition(" << c.at.X << ", " << c.at.Y << ")";
            else if constexpr (std::is_same_v<Call, DrawLine>)
                *out << "DrawLine(" << c.from.X << ", " << c.from.Y << " -> " << c.to.X << ", " << c.to.Y << ", "
                     << c.width << ")";
            else if constexpr (std::is_same_v<Call, FillTriangle>)
                *out << "FillTriangle(" << c.a.X << "," << c.a.Y << " " << c.b.X << "," << c.b.Y << " " << c.c.X << ","
                     << c.c.Y << ")";
            else
                *out << "DrawString(\"" << c.text << "\", " << c.xScale << ", " << c.yScale << ", " << c.dropShadow
                     << ", " << c.wrap << ")";
        },
        call);
}

namespace {

TEST(CanvasRecorder, KeepsEveryCallOfAFrameInOrderWithItsExactArguments) {
    // The size given at construction is what GetSize reports later.
    CanvasRecorder canvas({1280, 720});
    // A paused timeline on a small screen: icon, bar, the player's name and a goal mark.
    canvas.SetColor(LinearColor{236, 236, 236, 255});
    canvas.DrawLine({307, 667}, {312, 667}, 16.0f);
    canvas.SetColor(232, 232, 232, 150);
    canvas.DrawLine({307, 640}, {973, 640}, 4.0f);
    canvas.SetColor(252, 124, 12, 255);
    canvas.SetPosition({433, 613});
    canvas.DrawString("Player Ünïcode", 1.0f, 1.0f, true, false);
    canvas.FillTriangle({500, 642}, {498, 648}, {502, 648}, LinearColor{12, 136, 252, 255});

    // The two SetColor overloads are recorded as different alternatives, SetColorLinear and
    // SetColorBytes, so the expected list also shows which overload each call used. The text keeps
    // its non-ASCII bytes exactly as given.
    const std::vector<CanvasCall> expected = {
        SetColorLinear{{236, 236, 236, 255}},
        DrawLine{{307, 667}, {312, 667}, 16.0f},
        SetColorBytes{232, 232, 232, 150},
        DrawLine{{307, 640}, {973, 640}, 4.0f},
        SetColorBytes{252, 124, 12, 255},
        SetPosition{{433, 613}},
        DrawString{"Player Ünïcode", 1.0f, 1.0f, true, false},
        FillTriangle{{500, 642}, {498, 648}, {502, 648}, {12, 136, 252, 255}},
    };
    // The vectors are compared element by element through the variant's operator==, so order,
    // alternative and every argument must all match.
    EXPECT_EQ(canvas.calls(), expected);
    EXPECT_EQ(canvas.GetSize().X, 1280);
    EXPECT_EQ(canvas.GetSize().Y, 720);
}

// One case is a call list plus the colour and position expected after it. name becomes the suffix
// of the generated test's name.
struct ColourCase {
    const char* name;
    std::vector<CanvasCall> calls;
    Rgba colour;
    Vector2 position;
};

class CanvasColourState : public testing::TestWithParam<ColourCase> {};

TEST_P(CanvasColourState, FollowsTheCalls) {
    CanvasRecorder canvas;
    CanvasState replayed;
    // The replay runs on a separate CanvasState, so applyCall and the recorder are checked
    // independently on the same input.
    for (const CanvasCall& call : GetParam().calls) applyCall(replayed, call);
    // Each get_if matches at most one alternative, so every call is forwarded exactly once to the
    // recorder method of the same shape.
    for (const CanvasCall& call : GetParam().calls) {
        if (const auto* c = std::get_if<SetColorBytes>(&call)) canvas.SetColor(c->r, c->g, c->b, c->a);
        if (const auto* c = std::get_if<SetColorLinear>(&call)) canvas.SetColor(c->color);
        if (const auto* c = std::get_if<SetPosition>(&call)) canvas.SetPosition(c->at);
        if (const auto* c = std::get_if<DrawLine>(&call)) canvas.DrawLine(c->from, c->to, c->width);
        if (const auto* c = std::get_if<FillTriangle>(&call)) canvas.FillTriangle(c->a, c->b, c->c, c->color);
        if (const auto* c = std::get_if<DrawString>(&call))
            canvas.DrawString(c->text, c->xScale, c->yScale, c->dropShadow, c->wrap);
    }
    EXPECT_EQ(canvas.state().color, GetParam().colour);
    EXPECT_TRUE(canvas.state().position == GetParam().position);
    EXPECT_EQ(replayed.color, GetParam().colour) << "replaying the calls gives the same state";
    EXPECT_TRUE(replayed.position == GetParam().position);
}

// A quiet NaN feeds the clamping case, where it ends as 0.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Worked numbers from the cases: rounding to nearest sends 0.4 to 0, 126.5 to 127, 254.6 to 255
// and 229.5 to 230. Clamping sends -5 to 0, 300 and 1e9 to 255, and NaN to 0. A triangle's own
// colour leaves the current colour unchanged, and lines and text leave the position unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasColourState,
    testing::Values(
        ColourCase{"WhiteAtTheTopLeftBeforeAnyCall", {}, {255, 255, 255, 255}, {0, 0}},
        ColourCase{"FourBytes", {SetColorBytes{12, 136, 252, 255}}, {12, 136, 252, 255}, {0, 0}},
        ColourCase{"LinearColourOnTheByteScale", {SetColorLinear{{236, 236, 236, 255}}}, {236, 236, 236, 255}, {0, 0}},
        ColourCase{"LinearColourRoundedToNearest",
                   {SetColorLinear{{0.4f, 126.5f, 254.6f, 229.5f}}},
                   {0, 127, 255, 230},
                   {0, 0}},
        ColourCase{"LinearColourOutOfRangeIsClamped", {SetColorLinear{{-5, 300, nan, 1e9f}}}, {0, 255, 0, 255}, {0, 0}},
        ColourCase{
            "LastColourWins", {SetColorBytes{1, 2, 3, 4}, SetColorLinear{{255, 1, 1, 255}}}, {255, 1, 1, 255}, {0, 0}},
        ColourCase{"TriangleKeepsItsColourToItself",
                   {SetColorBytes{114, 225, 78, 255}, FillTriangle{{0, 0}, {1, 1}, {2, 0}, {190, 190, 190, 255}}},
                   {114, 225, 78, 255},
                   {0, 0}},
        ColourCase{"PositionStaysThroughLinesAndText",
                   {SetPosition{{1361, 1000}}, DrawString{"1:05/5:00", 1.5f, 1.5f, true, false},
                    DrawLine{{460, 960}, {1460, 960}, 6}},
                   {255, 255, 255, 255},
                   {1361, 1000}}),
    [](const testing::TestParamInfo<ColourCase>& info) { return info.param.name; });

TEST(CanvasRecorder, NewFrameStartsWithNoCallsAndFreshStateAndSizeChangesOnlyWhenAsked) {
    CanvasRecorder canvas({1280, 720});
    canvas.SetColor(1, 2, 3, 4);
    canvas.SetPosition({10, 20});
    canvas.DrawLine({0, 0}, {5, 5}, 1);

    // beginFrame drops the recorded calls and resets the colour to opaque white and the position
    // to the origin, the same state a new recorder starts with.
    canvas.beginFrame();

    EXPECT_TRUE(canvas.calls().empty());
    EXPECT_EQ(canvas.state().color, (Rgba{255, 255, 255, 255}));
    EXPECT_TRUE(canvas.state().position == (Vector2{0, 0}));
    EXPECT_EQ(canvas.GetSize().X, 1280);
    EXPECT_EQ(canvas.GetSize().Y, 720);

    // Only resize changes the size that GetSize reports.
    canvas.resize({1920, 1080});
    EXPECT_EQ(canvas.GetSize().X, 1920);
    EXPECT_EQ(canvas.GetSize().Y, 1080);
}

}  // namespace
}  // namespace emu
