// The heads-up display drawn on the host's canvas during playback: timeline
// with marks, replay time, play or pause symbol, player name, control label.

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "host/outside_text.h"
#include "hud/replay_clock.h"
#include "plugin/names.h"
#include "plugin/seatswap.h"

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
