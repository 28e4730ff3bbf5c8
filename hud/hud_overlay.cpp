// The heads-up display drawn on the host's canvas during playback: timeline
// with marks, replay time, play or pause symbol, player name, control label,
// and while the user drives, the line the recorded car and the ball took.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "host/outside_text.h"
#include "hud/replay_clock.h"
#include "plugin/names.h"
#include "plugin/seatswap.h"
#include "plugin/variables.h"

namespace {

// Screen units: positions given on a 1920 x 1080 canvas, scaled in single precision.

std::int32_t Scaled(std::int32_t size, float reference, std::int32_t k) {
    return static_cast<std::int32_t>(std::lround(static_cast<float>(size) * (static_cast<float>(k) / reference)));
}

struct Screen {
    std::int32_t width;
    std::int32_t height;

    std::int32_t X(std::int32_t k) const { return Scaled(width, 1920.0f, k); }
    std::int32_t Y(std::int32_t k) const { return Scaled(height, 1080.0f, k); }
    Vector2 At(std::int32_t x, std::int32_t y) const { return Vector2{X(x), Y(y)}; }
    float TextScaleX() const { return static_cast<float>(width) * (1.0f / 1280.0f); }
    float TextScaleY() const { return static_cast<float>(height) * (1.0f / 720.0f); }

    // Timeline
    std::int32_t barStart() const { return X(460); }
    std::int32_t barEnd() const { return X(1460); }
    std::int32_t barLength() const { return X(1000); }
    std::int32_t barY() const { return Y(960); }
    float barWidth() const { return static_cast<float>(Y(6)); }
    std::int32_t markTipY() const { return Y(963); }
    std::int32_t markBaseY() const { return Y(972); }
    std::int32_t markHalf() const { return X(3); }

    // Where the replay time `seconds` of a replay `length` seconds long lies on the bar, for lines and
    // for marks.
    std::int32_t LineAt(float seconds, float length) const {
        return barStart() + WholePixels(BarFraction(seconds, length) * static_cast<float>(barLength()));
    }
    std::int32_t MarkAt(float seconds, float length) const {
        return WholePixels(BarFraction(seconds, length) * static_cast<float>(barLength()) +
                           static_cast<float>(barStart()));
    }

private:
    // The share of the replay played by then, in single precision as the bar's arithmetic is. Taken in
    // double from the two times, so that on a replay whose frames come evenly at its rate it is the
    // frame's share of the frame count.
    static float BarFraction(float seconds, float length) {
        return static_cast<float>(static_cast<double>(seconds) / static_cast<double>(length));
    }
    // Truncated to a whole pixel; a position a float time's rounding puts a hair short of a whole pixel
    // is that pixel.
    static std::int32_t WholePixels(float position) {
        constexpr float RoundingMargin = 1e-3f;
        const float nearest = std::round(position);
        if (nearest > position && nearest - position < RoundingMargin) position = nearest;
        return static_cast<std::int32_t>(position);
    }
};

Screen ScreenOf(const Seatswap& plugin) { return Screen{plugin.canvasWidth, plugin.canvasHeight}; }

// Colours, 0 to 255

constexpr LinearColor TextGrey{236, 236, 236, 255};
constexpr LinearColor Team0Blue{12, 136, 252, 255};
constexpr LinearColor Team1Orange{252, 124, 12, 255};
constexpr LinearColor KeyframeGrey{190, 190, 190, 255};
constexpr LinearColor BallWhite{255, 255, 255, 255};

void SetColorBytes(CanvasWrapper& canvas, LinearColor c) {
    canvas.SetColor(static_cast<std::uint8_t>(c.R), static_cast<std::uint8_t>(c.G), static_cast<std::uint8_t>(c.B),
                    static_cast<std::uint8_t>(c.A));
}

void DrawText(CanvasWrapper& canvas, const Screen& screen, const std::string& text, LinearColor color,
              Vector2 at) {
    SetColorBytes(canvas, color);
    canvas.SetPosition(at);
    canvas.DrawString(text, screen.TextScaleX(), screen.TextScaleY(), true, false);
}

// What the HUD relies on, tested before each element reads it: a broken
// invariant ends the frame's drawing at that element.

template <typename List>
bool Indexes(std::int32_t index, const List& list) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

bool TimelineScaled(const Seatswap& plugin) {
    return plugin.replayFps >= 1 && plugin.replayFrameCount >= 1 && plugin.replayLength > 0;
}

bool CurrentStepShown(const Seatswap& plugin) {
    return TimelineScaled(plugin) && Indexes(plugin.currentStep, plugin.scoreFrames);
}

// The driver the spectated seat shows at the current step; -1 when the seats or the store lack it.
std::int32_t SpectatedDriver(const Seatswap& plugin) {
    const SeatTable& seats = plugin.seats;
    if (plugin.spectatedCar < 0 || plugin.spectatedCar >= seats.SeatCount() || plugin.currentStep < 0 ||
        plugin.currentStep >= seats.StepCount())
        return -1;
    const std::int32_t driver = seats.DriverAt(plugin.currentStep, plugin.spectatedCar);
    return Indexes(driver, plugin.carNames) && Indexes(driver, plugin.carTeams) ? driver : -1;
}

bool StepsMarked(const Seatswap& plugin, const std::vector<std::int32_t>& steps) {
    if (!TimelineScaled(plugin)) return false;
    for (const std::int32_t step : steps)
        if (!Indexes(step, plugin.scoreFrames)) return false;
    return true;
}

// Goal and keyframe marks: a small triangle below the bar per step, drawn up to
// the first step outside the capture.
void DrawMarks(CanvasWrapper& canvas, const Seatswap& plugin, const std::vector<std::int32_t>& steps,
               LinearColor color) {
    if (!TimelineScaled(plugin)) return;
    const Screen screen = ScreenOf(plugin);
    for (const std::int32_t step : steps) {
        if (!Indexes(step, plugin.scoreFrames)) return;
        const std::int32_t x = screen.MarkAt(plugin.StepTime(step), plugin.replayLength);
        canvas.FillTriangle(Vector2{x, screen.markTipY()}, Vector2{x - screen.markHalf(), screen.markBaseY()},
                            Vector2{x + screen.markHalf(), screen.markBaseY()}, color);
    }
}

// The recorded lines: where the spectated seat's driver and the ball went in
// the recording over the next seconds, drawn as the host's canvas projects the
// world. Drawn point by point as they are projected: nothing is kept, nothing
// allocated.

// However fine the capture, a line takes a point at most this often (seconds of replay): the longest
// window is then a few hundred segments a frame.
constexpr float RecordedPointSpacing = 1.0f / 30;
// Opacity of a line's first segment; the segments fade to nothing at the window's end.
constexpr float LineMostOpaque = 230;

// The steps a line covers: from `first`, while within `seconds` of replay time after `now`, short of `end`.
struct RecordedWindow {
    std::int32_t first;
    std::int32_t end;
    float now;
    float seconds;
};

// The first step the lines do not reach: playback applies no step from
// playbackLength - LookAhead on, and a new capture may have left the store or
// the seats shorter, or made for other cars.
std::int32_t RecordedLineEnd(const Seatswap& plugin) {
    if (plugin.carCount < 1 || plugin.seats.DriverCount() != plugin.carCount) return 0;
    const std::int32_t played = std::max(plugin.playbackLength - LookAhead, 0);
    const std::size_t end = std::min({static_cast<std::size_t>(played), plugin.scoreFrames.size(),
                                      plugin.ballFrames.size(),
                                      plugin.carFrames.size() / static_cast<std::size_t>(plugin.carCount),
                                      static_cast<std::size_t>(plugin.seats.StepCount())});
    return static_cast<std::int32_t>(end);
}

// The step after `step` that gives a line its next point: the first at least a
// point's spacing later, or window.end when none is within the window.
std::int32_t NextPointStep(const Seatswap& plugin, const RecordedWindow& window, std::int32_t step) {
    const std::int32_t next =
        plugin.FirstStepAtOrAfter(plugin.StepTime(step) + RecordedPointSpacing, step + 1, window.end);
    if (next == window.end || plugin.StepTime(next) - window.now > window.seconds) return window.end;
    return next;
}

// The pixel where a world point shows; false when it is not seen or falls off the canvas.
bool PixelOf(const CanvasWrapper& canvas, const Seatswap& plugin, const Vector& location, Vector2& pixel) {
    const Vector at = canvas.Project(location);
    // Behind the camera the projection's X and Y are a mirror image of the point, not where it is.
    if (!(at.Z > 0)) return false;
    if (!(at.X >= 0 && at.Y >= 0 && at.X < static_cast<float>(plugin.canvasWidth) &&
          at.Y < static_cast<float>(plugin.canvasHeight)))
        return false;
    pixel = Vector2{static_cast<std::int32_t>(std::floor(at.X)), static_cast<std::int32_t>(std::floor(at.Y))};
    return true;
}

// One point of a recorded path: where it is, whether it was recorded at all,
// and which piece of the path it belongs to (a seat's drivers are pieces apart).
struct PathPoint {
    bool recorded;
    Vector location;
    std::int32_t piece;
};

// A segment over a stretch the capture left out (a keyframe capture's gap) would join two places the car
// was seconds apart in: the timeline's own uncaptured ranges, whose ends are captured steps, break it.
bool CrossesUncaptured(const Seatswap& plugin, float from, float to) {
    return std::any_of(plugin.uncapturedRanges.begin(), plugin.uncapturedRanges.end(),
                       [from, to](const FrameRange& range) { return range.fromTime >= from && range.toTime <= to; });
}

// A path over the window, segment by segment from pixel to pixel, each as
// opaque as its start is near in time. A point not shown, of another piece,
// or beyond a stretch left out breaks the line.
template <typename PointAt>
void DrawPath(CanvasWrapper& canvas, const Seatswap& plugin, const RecordedWindow& window, LinearColor color,
              float width, PointAt pointAt) {
    Vector2 previous{};
    bool previousShown = false;
    std::int32_t previousPiece = -1;
    float previousTime = window.now;
    for (std::int32_t step = window.first; step < window.end; step = NextPointStep(plugin, window, step)) {
        const PathPoint point = pointAt(step);
        Vector2 pixel{};
        const bool shown = point.recorded && PixelOf(canvas, plugin, point.location, pixel);
        if (shown && previousShown && point.piece == previousPiece &&
            !CrossesUncaptured(plugin, previousTime, plugin.StepTime(step))) {
            // Still on the same pixel: the segment goes on from there.
            if (pixel.X == previous.X && pixel.Y == previous.Y) continue;
            const float ahead = std::clamp((previousTime - window.now) / window.seconds, 0.0f, 1.0f);
            SetColorBytes(canvas, LinearColor{color.R, color.G, color.B,
                                              static_cast<float>(std::lround(LineMostOpaque * (1.0f - ahead)))});
            canvas.DrawLine(previous, pixel, width);
        }
        previous = pixel;
        previousShown = shown;
        previousPiece = point.piece;
        previousTime = plugin.StepTime(step);
    }
}

}  // namespace

// The frame

void Seatswap::DrawHud(CanvasWrapper canvas) {
    if (!cvars->getCvar(ShowHudVariable).getBoolValue()) return;
    if (!game->IsInGame() || !headerCaptured) return;
    if (!cvars->getCvar(ControllGameVariable).getBoolValue()) return;

    const Vector2 size = canvas.GetSize();
    canvasWidth = size.X;
    canvasHeight = size.Y;
    const Screen screen = ScreenOf(*this);

    if (!CurrentStepShown(*this)) return;
    DrawRecordedLine(canvas);
    DrawTimeText(canvas);
    DrawPlayPauseIcon(canvas);

    SetColorBytes(canvas, LinearColor{232, 232, 232, 150});
    canvas.DrawLine(Vector2{screen.barStart(), screen.barY()}, Vector2{screen.barEnd(), screen.barY()},
                    screen.barWidth());

    DrawProgressLine(canvas);
    DrawUncapturedRanges(canvas);

    const std::int32_t driver = SpectatedDriver(*this);
    if (driver < 0) return;
    const auto spectated = static_cast<std::size_t>(driver);
    DrawText(canvas, screen, Garage::ShortLabel(carNames[spectated]), carTeams[spectated] == 0 ? Team0Blue : Team1Orange,
             screen.At(650, 920));

    DrawControlLabel(canvas);
    DrawTeam0GoalMarks(canvas);
    if (!StepsMarked(*this, team0GoalSteps)) return;
    DrawTeam1GoalMarks(canvas);
    if (!StepsMarked(*this, team1GoalSteps)) return;
    DrawKeyframeMarks(canvas);
}

// Elements, in the order they are drawn

void Seatswap::DrawTimeText(CanvasWrapper canvas) {
    if (!CurrentStepShown(*this)) return;
    // The replay's own time, which its frames recorded: frames counted at the header's rate drift from
    // it on replays whose frames come unevenly or fewer than that rate.
    const ReplayClock length = ClockOf(replayLength);
    replayLengthMinutes = length.minutes;
    replayLengthSeconds = length.seconds;
    const ReplayClock now = ClockOf(StepTime(currentStep));
    currentMinutes = now.minutes;
    currentSeconds = now.seconds;

    const std::string text = ClockText(now) + "/" + ClockText(length);
    const Screen screen = ScreenOf(*this);
    DrawText(canvas, screen, text, TextGrey, screen.At(1361, 1000));
}

void Seatswap::DrawPlayPauseIcon(CanvasWrapper canvas) {
    const Screen screen = ScreenOf(*this);
    if (cvars->getCvar(PauseVariable).getBoolValue()) {
        canvas.FillTriangle(screen.At(460, 1000), screen.At(460, 1024), screen.At(484, 1012), TextGrey);
        return;
    }
    canvas.SetColor(TextGrey);
    const auto width = static_cast<float>(screen.Y(24));
    canvas.DrawLine(screen.At(460, 1000), screen.At(468, 1000), width);
    canvas.DrawLine(screen.At(476, 1000), screen.At(484, 1000), width);
}

void Seatswap::DrawProgressLine(CanvasWrapper canvas) {
    if (!CurrentStepShown(*this)) return;
    const Screen screen = ScreenOf(*this);
    const float time = StepTime(currentStep);
    SetColorBytes(canvas, LinearColor{0, 126, 255, 230});
    canvas.DrawLine(Vector2{screen.barStart(), screen.barY()},
                    Vector2{screen.LineAt(time, replayLength), screen.barY()}, screen.barWidth());
}

void Seatswap::DrawUncapturedRanges(CanvasWrapper canvas) {
    if (!TimelineScaled(*this)) return;
    const Screen screen = ScreenOf(*this);
    for (const FrameRange& range : uncapturedRanges) {
        SetColorBytes(canvas, LinearColor{65, 65, 65, 255});
        canvas.DrawLine(Vector2{screen.LineAt(range.fromTime, replayLength), screen.barY()},
                        Vector2{screen.LineAt(range.toTime, replayLength), screen.barY()}, screen.barWidth());
    }
}

void Seatswap::DrawControlLabel(CanvasWrapper canvas) {
    const Screen screen = ScreenOf(*this);
    if (cvars->getCvar(TakeOverVariable).getBoolValue())
        DrawText(canvas, screen, "HandBack", LinearColor{255, 1, 1, 255}, screen.At(1240, 920));
    else
        DrawText(canvas, screen, "TakeOver", LinearColor{114, 225, 78, 255}, screen.At(1240, 920));
}

void Seatswap::DrawTeam0GoalMarks(CanvasWrapper canvas) { DrawMarks(canvas, *this, team0GoalSteps, Team0Blue); }

void Seatswap::DrawTeam1GoalMarks(CanvasWrapper canvas) { DrawMarks(canvas, *this, team1GoalSteps, Team1Orange); }

void Seatswap::DrawKeyframeMarks(CanvasWrapper canvas) { DrawMarks(canvas, *this, keyframeCaptureIndices, KeyframeGrey); }

// Under the timeline: where the player the user replaced went from here

void Seatswap::DrawRecordedLine(CanvasWrapper canvas) {
    // DrawHud has checked that the current step is shown.
    if (!UserDrives(currentStep)) return;
    const float seconds = FloatInRange(*cvars, GhostSecondsVariable);
    if (!(seconds > 0)) return;
    const std::int32_t driver = SpectatedDriver(*this);
    const RecordedWindow window{currentStep, RecordedLineEnd(*this), StepTime(currentStep), seconds};
    if (driver < 0 || window.first >= window.end) return;

    const Screen screen = ScreenOf(*this);
    const auto width = static_cast<float>(screen.Y(4));
    DrawPath(canvas, *this, window, BallWhite, width, [this](std::int32_t step) {
        return PathPoint{true, ballFrames[static_cast<std::size_t>(step)].location, 0};
    });
    const LinearColor team = carTeams[static_cast<std::size_t>(driver)] == 0 ? Team0Blue : Team1Orange;
    const std::int32_t seat = spectatedCar;
    DrawPath(canvas, *this, window, team, width, [this, seat](std::int32_t step) {
        const std::int32_t stepDriver = seats.DriverAt(step, seat);
        const CarFrame& record = CarFrameAt(step, stepDriver);
        return PathPoint{record.valid, record.location, stepDriver};
    });

    // The recorded car now: a hollow diamond, unlike any car of the match.
    const CarFrame& now = CarFrameAt(currentStep, driver);
    Vector2 at{};
    if (!now.valid || !PixelOf(canvas, *this, now.location, at)) return;
    const std::int32_t half = screen.Y(10);
    const Vector2 top{at.X, at.Y - half}, right{at.X + half, at.Y}, bottom{at.X, at.Y + half}, left{at.X - half, at.Y};
    SetColorBytes(canvas, team);
    canvas.DrawLine(top, right, width);
    canvas.DrawLine(right, bottom, width);
    canvas.DrawLine(bottom, left, width);
    canvas.DrawLine(left, top, width);
}
