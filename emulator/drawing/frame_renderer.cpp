/*
 * Paints each frame in layers onto one SDL renderer. drawWorld clears the target and draws the
 * arena, cars, balls and labels seen from above, fitted to the output size by fitArena. drawCanvas
 * replays recorded canvas calls, carrying colour and position from one call to the next.
 * drawMessage centres a large text, and drawImGui replays ImGui's draw lists using the font atlas
 * uploaded as a texture. The first three layers queue shapes and text into the shared
 * GeometryBatch and flush it at their end, so each layer reaches SDL before the next one starts;
 * drawFrame calls them in that order, so later layers cover earlier ones.
 */
#include "emulator/drawing/frame_renderer.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "emulator/drawing/geometry_batch.h"
#include "emulator/drawing/imgui_overlay.h"
#include "emulator/drawing/text_font.h"
#include "host/outside_text.h"

namespace emu {

namespace {

// Colours of the world view
constexpr Rgba background{16, 20, 24, 255};
constexpr Rgba fieldDark{22, 78, 40, 255};
constexpr Rgba fieldLight{27, 88, 46, 255};
constexpr Rgba fieldLine{232, 236, 232, 255};
constexpr Rgba smallPad{250, 206, 90, 190};
constexpr Rgba bigPad{255, 172, 20, 255};
constexpr Rgba ballFill{238, 238, 238, 255};
constexpr Rgba ballRim{40, 40, 40, 255};
constexpr Rgba blueTeam{12, 136, 252, 255};
constexpr Rgba orangeTeam{252, 124, 12, 255};
constexpr Rgba noTeam{150, 150, 150, 255};

// Sizes in the game's units
constexpr float carLength = 118;
constexpr float carWidth = 84;
constexpr float ballRadius = 92.75f;
// Yaw counts this many units for one full turn, so 16384 is a quarter turn.
constexpr float yawUnitsPerTurn = 65536;

constexpr float carNameSize = 13;
constexpr float captionSize = 13;

// Team 0 is blue and team 1 is orange; any other value, such as a spectator's, comes out grey.
Rgba teamColor(int team) { return team == 0 ? blueTeam : team == 1 ? orangeTeam : noTeam; }

// Blends each channel separately and rounds the result: amountOfB 0 gives a and 1 gives b. For
// example, mixing background with blueTeam at 0.3 gives red 16 + (12 - 16) * 0.3 = 14.8, which
// rounds to 15.
Rgba mix(Rgba a, Rgba b, float amountOfB) {
    const auto blend = [&](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(x + (y - x) * amountOfB));
    };
    return {blend(a.r, b.r), blend(a.g, b.g), blend(a.b, b.b), blend(a.a, b.a)};
}

SDL_FPoint toPoint(Vector2 at) { return {static_cast<float>(at.X), static_cast<float>(at.Y)}; }

// The world view (world_view.h) with its points as SDL's.
struct ScreenView : WorldView {
    // Maps a point in game units to pixels through the fitted view.
    SDL_FPoint at(float x, float y) const { return {screenX(x, y), screenY(x, y)}; }
};

// The field's outline in the game's units, its corners cut by the corner walls.
std::vector<SDL_FPoint> fieldCorners(const Arena& a) {
    // s cuts the corner along the side walls and e cuts it along the end walls; the eight points
    // run round the field, starting on the +x side.
    const float x = a.halfWidth, y = a.halfLength, s = a.cornerAlongSide, e = a.cornerAlongEnd;
    const std::vector<SDL_FPoint> corners = {{x, -y + s}, {x, y - s},  {x - e, y},   {-x + e, y},
                                             {-x, y - s}, {-x, -y + s}, {-x + e, -y}, {x - e, -y}};
    // Walls of no length (square corners, a hexagon's side walls) leave a corner twice.
    std::vector<SDL_FPoint> outline;
    // A point equal to the one before it is dropped. With s = e = 0, the eight points become the
    // four corners plus a repeat of the first one.
    for (const SDL_FPoint p : corners)
        if (outline.empty() || p.x != outline.back().x || p.y != outline.back().y) outline.push_back(p);
    // This removes that repeat where the outline closes, so square corners end up with exactly
    // four points.
    if (outline.size() > 1 && outline.front().x == outline.back().x && outline.front().y == outline.back().y)
        outline.pop_back();
    return outline;
}

// The part of a convex polygon (game units) with y between low and high.
std::vector<SDL_FPoint> sliceAlongY(const std::vector<SDL_FPoint>& polygon, float low, float high) {
    // Clips against one horizontal bound, walking each edge p to q. It keeps p when it is inside
    // and adds the crossing point when the edge passes the bound. A polygon wholly outside comes
    // back empty.
    const auto keep = [](const std::vector<SDL_FPoint>& in, float bound, bool above) {
        std::vector<SDL_FPoint> out;
        for (std::size_t i = 0; i < in.size(); ++i) {
            const SDL_FPoint p = in[i], q = in[(i + 1) % in.size()];
            const bool pIn = above ? p.y >= bound : p.y <= bound;
            const bool qIn = above ? q.y >= bound : q.y <= bound;
            if (pIn) out.push_back(p);
            if (pIn != qIn) {
                // This is never a division by zero: one end is inside and the other outside the
                // same bound, so their y values differ.
                const float t = (bound - p.y) / (q.y - p.y);
                out.push_back({p.x + (q.x - p.x) * t, bound});
            }
        }
        return out;
    };
    // Clipping first from below at low and then from above at high leaves the band between them.
    return keep(keep(polygon, low, true), high, false);
}

// Converts every point to pixels in order, so the polygon keeps its winding.
std::vector<SDL_FPoint> onScreen(const ScreenView& view, const std::vector<SDL_FPoint>& world) {
    std::vector<SDL_FPoint> screen;
    for (const SDL_FPoint p : world) screen.push_back(view.at(p.x, p.y));
    return screen;
}

}  // namespace

// Frame

FrameRenderer::FrameRenderer(SDL_Renderer* target)
    : target_(target), batch_(std::make_unique<GeometryBatch>(target)), text_(std::make_unique<TextFont>(target)) {}

FrameRenderer::~FrameRenderer() { SDL_DestroyTexture(imguiTexture_); }

// Each layer is skipped when it has nothing to show: no message, no overlay, or an overlay that
// has not ended a frame yet.
void FrameRenderer::drawFrame(const Scene& scene, const std::vector<CanvasCall>& canvas, const ImGuiOverlay* overlay) {
    drawWorld(scene);
    drawCanvas(canvas);
    if (!scene.message.empty()) drawMessage(scene.message);
    if (overlay && overlay->drawData()) drawImGui(*overlay->drawData(), overlay->fonts());
}

// World

void FrameRenderer::drawWorld(const Scene& scene) {
    // Blending is needed so that the translucent colours used for pads and captions mix with what
    // lies beneath them.
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(target_, background.r, background.g, background.b, background.a);
    SDL_RenderClear(target_);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(target_, &width, &height);
    const Arena& arena = scene.arena;
    const ScreenView view{fitArena(arena, width, height)};
    // A scale of zero, a negative scale or NaN, as fitArena may return for an empty output, leaves
    // only the cleared background.
    if (!(view.scale > 0)) return;
    GeometryBatch& batch = *batch_;
    // Lines are 24 game units wide but never thinner than 2 pixels; at a scale of 0.05 that is
    // 1.2, which becomes 2.
    const float lineWidth = std::max(2.0f, 24 * view.scale);

    // Grass, with lighter stripes across the field laid over it so no seam shows
    const std::vector<SDL_FPoint> field = fieldCorners(arena);
    batch.polygon(onScreen(view, field), fieldDark);
    // The field is split into 14 equal bands along y. The odd bands 1, 3, …, 13 get the lighter
    // colour, which makes seven light stripes.
    constexpr int stripes = 14;
    for (int s = 1; s < stripes; s += 2) {
        // For s = 1 the band runs from -halfLength + 2·halfLength/14 to -halfLength +
        // 4·halfLength/14.
        const float low = -arena.halfLength + 2 * arena.halfLength * static_cast<float>(s) / stripes;
        const float high = -arena.halfLength + 2 * arena.halfLength * static_cast<float>(s + 1) / stripes;
        batch.polygon(onScreen(view, sliceAlongY(field, low, high)), fieldLight);
    }

    // Goals, team 0's at -y: nets behind the end walls, or the floor of its half, or its hoop
    for (const int team : {0, 1}) {
        const float side = team == 0 ? -1.0f : 1.0f;
        for (const GoalMouth& goal : arena.goals) {
            // The net runs from the goal line at ±halfLength out to goal.depth behind it, and is
            // as wide as the mouth.
            const float line = side * arena.halfLength, back = side * (arena.halfLength + goal.depth);
            const float post = goal.halfWidth;
            const std::vector<SDL_FPoint> net = {view.at(post, line), view.at(post, back), view.at(-post, back),
                                                 view.at(-post, line)};
            // Each goal mouth is drawn once for each team, at -y for team 0 and +y for team 1.
            batch.polygon(net, mix(background, teamColor(team), 0.3f));
            batch.outline(net, lineWidth, fieldLine);
        }
        if (arena.floorHalvesAreGoals) {
            // Each team's half of the field, clipped from the same outline, gets a tint of its
            // colour.
            const auto half = team == 0 ? sliceAlongY(field, -arena.halfLength, 0) : sliceAlongY(field, 0, arena.halfLength);
            batch.polygon(onScreen(view, half), mix(fieldDark, teamColor(team), 0.25f));
        }
    }

    // Markings
    batch.outline(onScreen(view, field), lineWidth, fieldLine);
    batch.line(view.at(arena.halfWidth, 0), view.at(-arena.halfWidth, 0), lineWidth, fieldLine);
    // Ring radii are in game units, so they are scaled to pixels here.
    if (arena.centreCircleRadius > 0) batch.ring(view.at(0, 0), arena.centreCircleRadius * view.scale, lineWidth, fieldLine);
    // The centre spot scales with the line width rather than the arena, so it stays visible when
    // zoomed far out.
    batch.circle(view.at(0, 0), lineWidth * 1.5f, fieldLine);
    for (const int team : {0, 1}) {
        const float side = team == 0 ? -1.0f : 1.0f;
        for (const GoalMouth& goal : arena.goals)
            batch.line(view.at(goal.halfWidth, side * arena.halfLength), view.at(-goal.halfWidth, side * arena.halfLength),
                       lineWidth * 2, teamColor(team));
        if (arena.hoop)
            batch.ring(view.at(0, side * arena.hoop->centreY), arena.hoop->radius * view.scale, lineWidth * 2,
                       teamColor(team));
    }

    // Boost pads
    static const std::vector<PadMark> standardPads = soccarBoostPads();
    if (arena.soccarBoostPads) {
        for (const PadMark& pad : standardPads)
            batch.circle(view.at(pad.location.X, pad.location.Y),
                         pad.big ? std::max(6.0f, 160 * view.scale) : std::max(3.0f, 70 * view.scale),
                         pad.big ? bigPad : smallPad);
    }

    // Cars as boxes with a light chevron at the front, at least 22 pixels long
    const float carGrowth = std::max(1.0f, MinCarPixels / (carLength * view.scale));
    const float halfLength = carLength / 2 * carGrowth, halfWidth = carWidth / 2 * carGrowth;
    for (const SceneCar& car : scene.cars) {
        if (car.hidden) continue;
        // Converts yaw units to radians: 2π times yaw over 65536.
        const float yaw = 2 * std::numbers::pi_v<float> * static_cast<float>(car.rotation.Yaw) / yawUnitsPerTurn;
        const float fx = std::cos(yaw), fy = std::sin(yaw);  // forward
        // Turning the forward vector by a quarter turn gives its perpendicular: for yaw 0, forward
        // is (1, 0) and right is (0, 1).
        const float rx = -fy, ry = fx;                       // right
        const auto corner = [&](float forward, float right) {
            return view.at(car.location.X + fx * forward + rx * right, car.location.Y + fy * forward + ry * right);
        };
        const Rgba color = teamColor(car.team);
        const std::vector<SDL_FPoint> body = {corner(halfLength, halfWidth), corner(-halfLength, halfWidth),
                                              corner(-halfLength, -halfWidth), corner(halfLength, -halfWidth)};
        batch.polygon(body, color);
        batch.outline(body, 1.5f, mix(color, {0, 0, 0, 255}, 0.55f));
        batch.triangle(corner(halfLength * 0.9f, 0), corner(halfLength * 0.2f, halfWidth * 0.75f),
                       corner(halfLength * 0.2f, -halfWidth * 0.75f), mix(color, {255, 255, 255, 255}, 0.6f));
    }

    // Balls
    for (const SceneBall& ball : scene.balls) {
        const SDL_FPoint centre = view.at(ball.location.X, ball.location.Y);
        const float radius = std::max(6.0f, ballRadius * view.scale);
        batch.circle(centre, radius + 1.5f, ballRim);
        batch.circle(centre, radius, ballFill);
    }

    // Owners' names beside their cars, over everything else of the world
    const float nameOffset = halfLength * view.scale + 6;
    for (const SceneCar& car : scene.cars) {
        if (car.hidden || car.name.empty()) continue;
        const SDL_FPoint centre = view.at(car.location.X, car.location.Y);
        text_->draw(batch, Garage::ShortLabel(car.name), centre.x + nameOffset, centre.y - carNameSize / 2,
                    {carNameSize, carNameSize, mix(teamColor(car.team), {255, 255, 255, 255}, 0.7f), true});
    }

    // The map and its arena, in the corner under the field
    if (!scene.caption.empty())
        text_->draw(batch, scene.caption, 10, static_cast<float>(height) - 10 - captionSize,
                    {captionSize, captionSize, {200, 200, 200, 220}, true});
    // The flush sends the whole world as few geometry calls before the canvas layer draws on top.
    batch.flush();
}

// Canvas calls, with the colour and position they set along the way

void FrameRenderer::drawCanvas(const std::vector<CanvasCall>& canvas) {
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(target_, &width, &height);
    GeometryBatch& batch = *batch_;
    CanvasState state;
    for (const CanvasCall& call : canvas) {
        if (const auto* line = std::get_if<DrawLine>(&call)) {
            // Lines use the colour set by earlier calls and are at least 1 pixel wide.
            batch.line(toPoint(line->from), toPoint(line->to), std::max(line->width, 1.0f), state.color);
        } else if (const auto* triangle = std::get_if<FillTriangle>(&call)) {
            // Triangles carry their own colour, so state.color does not affect them.
            batch.triangle(toPoint(triangle->a), toPoint(triangle->b), toPoint(triangle->c), toRgba(triangle->color));
        } else if (const auto* text = std::get_if<DrawString>(&call)) {
            // Text is drawn at the position set by earlier calls. When wrapping is on, it wraps at
            // the output width; a width of 0 means no wrapping.
            text_->draw(batch, text->text, static_cast<float>(state.position.X), static_cast<float>(state.position.Y),
                        {CanvasTextSize * text->xScale, CanvasTextSize * text->yScale, state.color, text->dropShadow,
                         text->wrap ? static_cast<float>(width) : 0.0f});
        }
        // State changes after drawing, so a call's own colour or position applies only to the
        // calls after it.
        applyCall(state, call);
    }
    batch.flush();
}

Vector2 FrameRenderer::textBox(const DrawString& text) const {
    // There is one line more than there are newlines: "a\nb" gives 2 lines, so the height is
    // ceil(2 · CanvasTextSize · yScale).
    const auto lines = 1 + std::count(text.text.begin(), text.text.end(), '\n');
    return {static_cast<int>(std::ceil(text_->width(text.text, CanvasTextSize * text.xScale))),
            static_cast<int>(std::ceil(static_cast<float>(lines) * CanvasTextSize * text.yScale))};
}

// Big message in the middle of the screen

void FrameRenderer::drawMessage(const std::string& message) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(target_, &width, &height);
    // The text is one sixth of the output height, so 180 pixels on a 1080-pixel output, and
    // centred both ways.
    const float size = static_cast<float>(height) / 6;
    const float textWidth = text_->width(message, size);
    text_->draw(*batch_, message, (static_cast<float>(width) - textWidth) / 2, (static_cast<float>(height) - size) / 2,
                {size, size, {255, 255, 255, 255}, true});
    batch_->flush();
}

// ImGui draw data; the font atlas is the only texture our overlay uses.

SDL_Texture* FrameRenderer::imguiTexture(const ImFontAtlas& fonts) {
    // The upload is cached by the atlas's address; passing a different atlas uploads it again and
    // destroys the old texture.
    if (&fonts == uploadedAtlas_ && imguiTexture_) return imguiTexture_;
    // Returning null makes drawImGui draw its geometry untextured.
    if (!fonts.TexPixelsRGBA32) return nullptr;  // not built as RGBA; the overlay builds it so
    SDL_DestroyTexture(imguiTexture_);
    imguiTexture_ =
        SDL_CreateTexture(target_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, fonts.TexWidth, fonts.TexHeight);
    if (!imguiTexture_) throw std::runtime_error(std::string("ImGui font texture: ") + SDL_GetError());
    // RGBA32 rows are tightly packed at 4 bytes per pixel, so the pitch is the width times 4.
    SDL_UpdateTexture(imguiTexture_, nullptr, fonts.TexPixelsRGBA32, fonts.TexWidth * 4);
    SDL_SetTextureBlendMode(imguiTexture_, SDL_BLENDMODE_BLEND);
    uploadedAtlas_ = &fonts;
    return imguiTexture_;
}

void FrameRenderer::drawImGui(const ImDrawData& drawData, const ImFontAtlas& fonts) {
    SDL_Texture* texture = imguiTexture(fonts);
    // Our overlay's display starts at (0, 0) with one pixel per unit, so vertices and clip rectangles go as they are.
    for (int l = 0; l < drawData.CmdListsCount; ++l) {
        const ImDrawList& list = *drawData.CmdLists[l];
        for (const ImDrawCmd& command : list.CmdBuffer) {
            // The reset-render-state marker is only a sentinel and is not called; other callbacks
            // run in place and draw nothing here.
            if (command.UserCallback) {
                if (command.UserCallback != ImDrawCallback_ResetRenderState) command.UserCallback(&list, &command);
                continue;
            }
            const float left = command.ClipRect.x, top = command.ClipRect.y;
            const float right = command.ClipRect.z, bottom = command.ClipRect.w;
            // Commands with an empty or inverted clip rectangle cannot show anything and are
            // skipped.
            if (right <= left || bottom <= top) continue;
            const SDL_Rect clip{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                                static_cast<int>(bottom - top)};
            SDL_RenderSetClipRect(target_, &clip);
            // ImGui's packed colour has its bytes in memory as R, G, B, A: an SDL_Color.
            const ImDrawVert* vertices = list.VtxBuffer.Data + command.VtxOffset;
            // Positions, colours and UVs are read in place from the interleaved ImDrawVert array
            // using its size as the stride. Indices start at the command's IdxOffset and refer to
            // vertices counted from VtxOffset.
            SDL_RenderGeometryRaw(
                target_, texture, &vertices->pos.x, sizeof(ImDrawVert),
                reinterpret_cast<const SDL_Color*>(&vertices->col), sizeof(ImDrawVert), &vertices->uv.x,
                sizeof(ImDrawVert), list.VtxBuffer.Size - static_cast<int>(command.VtxOffset),
                list.IdxBuffer.Data + command.IdxOffset, static_cast<int>(command.ElemCount), sizeof(ImDrawIdx));
        }
    }
    // The clip is cleared so that anything drawn later on this renderer is not cut to the last
    // ImGui rectangle.
    SDL_RenderSetClipRect(target_, nullptr);
}

}  // namespace emu
