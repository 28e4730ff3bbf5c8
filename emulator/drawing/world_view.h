#pragma once
// How the emulator's pictures show the world: the arena seen from straight
// above, fitted to the frame. The frame renderer paints the world with it and
// the host's canvas projects a plugin's world points with it, so a point a
// plugin projects lands on the pixel where the picture draws that point.

#include "emulator/physics/arenas.h"
#include "host/value_types.h"

namespace emu {

// The window's help line stands at the top of a frame: the world view keeps below it on every arena.
inline constexpr float HelpLineTop = 8;
inline constexpr float HelpLineScale = 0.8f;  // of the canvas's text size
// A canvas text of scale 1 is this many pixels high: the HUD's scale 1.5 on
// 1920 x 1080 then meets the pixel font's 26 exactly.
inline constexpr float CanvasTextSize = 26.0f / 1.5f;
// A car is drawn at least this long, however small the field.
inline constexpr float MinCarPixels = 22;
// The pixel row under the help line's text.
float HelpLineBottom();

// The game's y runs to the right and x up the screen, so team 0's goal is on
// the left and a car of yaw 0 points up.
struct WorldView {
    float centreX = 0, centreY = 0, scale = 0;  // the frame's centre; pixels per unit of the game

    float screenX(float /*x*/, float y) const { return centreX + y * scale; }
    float screenY(float x, float /*y*/) const { return centreY - x * scale; }
};

// The arena fills a frame of this size but for a margin, clear of the help line.
WorldView fitArena(const Arena& arena, int width, int height);

// Where a point of the world shows on a canvas (or frame) of this size: X and
// Y in pixels, fractional; Z how far in front of the camera it lies, in the
// game's units. The view looks straight down from high above every arena, so
// any point of the world has a Z above 0.
Vector projectOnCanvas(const Arena& arena, Vector2 canvasSize, const Vector& location);

// The pixel where a point of the arena shows in the world view of a frame of this size.
Vector2 worldToScreen(const Arena& arena, Vector2 frameSize, const Vector& location);

}  // namespace emu
