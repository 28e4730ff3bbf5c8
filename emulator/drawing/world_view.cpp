#include "emulator/drawing/world_view.h"

#include <algorithm>
#include <cmath>

namespace emu {

namespace {

// The camera of the view from above stands this high: above every arena's
// ceiling (and the parking spot of a played car), so that everything is in front of it.
constexpr float CameraHeight = 20000;

// How far the nets reach behind the end walls.
float netDepth(const Arena& arena) {
    float depth = 0;
    for (const GoalMouth& goal : arena.goals) depth = std::max(depth, goal.depth);
    return depth;
}

}  // namespace

float HelpLineBottom() { return HelpLineTop + CanvasTextSize * HelpLineScale; }

// The top margin keeps clear of the help line by the reach of a car drawn at the outermost wall (the
// field stays centred, so the bottom too).
WorldView fitArena(const Arena& arena, int width, int height) {
    const float margin = 0.03f * static_cast<float>(std::min(width, height));
    const float topMargin = std::max(margin, HelpLineBottom() + 4 + MinCarPixels / 2);
    const float along = 2 * (arena.halfLength + netDepth(arena));
    const float across = 2 * arena.halfWidth;
    const float scale = std::min((static_cast<float>(width) - 2 * margin) / along,
                                 (static_cast<float>(height) - 2 * topMargin) / across);
    return {static_cast<float>(width) / 2, static_cast<float>(height) / 2, scale};
}

Vector projectOnCanvas(const Arena& arena, Vector2 canvasSize, const Vector& location) {
    const WorldView view = fitArena(arena, canvasSize.X, canvasSize.Y);
    return {view.screenX(location.X, location.Y), view.screenY(location.X, location.Y), CameraHeight - location.Z};
}

Vector2 worldToScreen(const Arena& arena, Vector2 frameSize, const Vector& location) {
    const Vector at = projectOnCanvas(arena, frameSize, location);
    return {static_cast<std::int32_t>(std::floor(at.X)), static_cast<std::int32_t>(std::floor(at.Y))};
}

}  // namespace emu
