/*
 * Collects solid and textured shapes as triangles in a vertex list and an index list, and sends
 * them to SDL in one SDL_RenderGeometry call when flush runs. Every shape adds its vertices
 * through vertex, which returns the new index, and then adds three indices per triangle. Lines,
 * outlines, circles and rings all reduce to convex polygons or quads. Each batch holds one texture
 * at a time: useTexture flushes whatever was collected before switching, so switching textures
 * often means more calls. Callers must call flush before drawing on the renderer any other way, or
 * the queued shapes will land on top of what they draw.
 */
#include "emulator/drawing/geometry_batch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace emu {

GeometryBatch::GeometryBatch(SDL_Renderer* target) : target_(target) {}

// Solid shapes

void GeometryBatch::triangle(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, Rgba color) {
    // Solid shapes use no texture, so any textured quads queued before this are sent first.
    useTexture(nullptr);
    indices_.push_back(vertex(a, color));
    indices_.push_back(vertex(b, color));
    indices_.push_back(vertex(c, color));
}

void GeometryBatch::polygon(const std::vector<SDL_FPoint>& convex, Rgba color) {
    if (convex.size() < 3) return;
    useTexture(nullptr);
    // Fans out from the first point, so n points give n - 2 triangles; this is only correct for
    // convex shapes.
    const int first = vertex(convex[0], color);
    int previous = vertex(convex[1], color);
    for (std::size_t i = 2; i < convex.size(); ++i) {
        const int current = vertex(convex[i], color);
        indices_.insert(indices_.end(), {first, previous, current});
        previous = current;
    }
}

void GeometryBatch::line(SDL_FPoint from, SDL_FPoint to, float width, Rgba color) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float length = std::hypot(dx, dy);
    if (!(length > 0) || !(width > 0)) return;
    // The offset is half the width, at right angles to the segment. From (0, 0) to (10, 0) with
    // width 4, it is (0, 2), giving a rectangle from y = -2 to y = 2.
    const float nx = -dy / length * width / 2, ny = dx / length * width / 2;
    polygon({{from.x + nx, from.y + ny}, {to.x + nx, to.y + ny}, {to.x - nx, to.y - ny}, {from.x - nx, from.y - ny}},
            color);
}

void GeometryBatch::outline(const std::vector<SDL_FPoint>& closed, float width, Rgba color) {
    for (std::size_t i = 0; i < closed.size(); ++i) {
        const SDL_FPoint corner = closed[i];
        line(corner, closed[(i + 1) % closed.size()], width, color);
        // Thick lines leave a notch at each corner; a square fills it.
        const float half = width / 2;
        polygon({{corner.x - half, corner.y - half},
                 {corner.x + half, corner.y - half},
                 {corner.x + half, corner.y + half},
                 {corner.x - half, corner.y + half}},
                color);
    }
}

namespace {

// Segment count grows with the radius, 1.5 per pixel, held between 12 and 96: radius 4 gives 12,
// radius 20 gives 30, and radius 100 gives 96.
int segmentsFor(float radius) { return std::clamp(static_cast<int>(radius * 1.5f), 12, 96); }

SDL_FPoint onCircle(SDL_FPoint centre, float radius, int step, int steps) {
    const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(step) / static_cast<float>(steps);
    return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

}  // namespace

void GeometryBatch::circle(SDL_FPoint centre, float radius, Rgba color) {
    if (!(radius > 0)) return;
    const int steps = segmentsFor(radius);
    std::vector<SDL_FPoint> rim;
    rim.reserve(static_cast<std::size_t>(steps));
    // The rim points run all the way round, so polygon's fan covers the whole disc.
    for (int step = 0; step < steps; ++step) rim.push_back(onCircle(centre, radius, step, steps));
    polygon(rim, color);
}

void GeometryBatch::ring(SDL_FPoint centre, float radius, float width, Rgba color) {
    if (!(radius > 0) || !(width > 0)) return;
    useTexture(nullptr);
    const int steps = segmentsFor(radius);
    // The inner radius stops at 0, so a ring wider than its diameter becomes a filled disc.
    const float inner = std::max(radius - width / 2, 0.0f), outer = radius + width / 2;
    // Each step adds a quad between two angles, made of two triangles. Its four vertices are not
    // shared with the neighbouring steps.
    for (int step = 0; step < steps; ++step) {
        const int a = vertex(onCircle(centre, inner, step, steps), color);
        const int b = vertex(onCircle(centre, outer, step, steps), color);
        const int c = vertex(onCircle(centre, outer, step + 1, steps), color);
        const int d = vertex(onCircle(centre, inner, step + 1, steps), color);
        indices_.insert(indices_.end(), {a, b, c, a, c, d});
    }
}

// Textured rectangles

void GeometryBatch::texturedRect(SDL_Texture* texture, SDL_FRect where, SDL_FRect uv, Rgba color) {
    // A different texture flushes the queued triangles, so every call sends one texture.
    useTexture(texture);
    const float right = where.x + where.w, bottom = where.y + where.h;
    const float u1 = uv.x + uv.w, v1 = uv.y + uv.h;
    const int a = vertex({where.x, where.y}, color, {uv.x, uv.y});
    const int b = vertex({right, where.y}, color, {u1, uv.y});
    const int c = vertex({right, bottom}, color, {u1, v1});
    const int d = vertex({where.x, bottom}, color, {uv.x, v1});
    indices_.insert(indices_.end(), {a, b, c, a, c, d});
}

// Sending

void GeometryBatch::flush() {
    // An empty batch makes no SDL call, but the lists are still cleared.
    if (!indices_.empty())
        SDL_RenderGeometry(target_, texture_, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
    vertices_.clear();
    indices_.clear();
}

void GeometryBatch::useTexture(SDL_Texture* texture) {
    // Asking for the current texture again keeps adding to the same batch.
    if (texture == texture_) return;
    flush();
    texture_ = texture;
}

int GeometryBatch::vertex(SDL_FPoint at, Rgba color, SDL_FPoint uv) {
    vertices_.push_back({at, {color.r, color.g, color.b, color.a}, uv});
    // The returned index is the position of the new vertex, which is what indices_ refers to.
    return static_cast<int>(vertices_.size()) - 1;
}

}  // namespace emu
