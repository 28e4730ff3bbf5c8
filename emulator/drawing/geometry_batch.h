#pragma once
// Triangles collected for one SDL_RenderGeometry call: solid shapes, or quads
// cut from one texture. Changing the texture sends what was collected.

#include <SDL.h>

#include <vector>

#include "emulator/drawing/rgba.h"

namespace emu {

class GeometryBatch {
public:
    explicit GeometryBatch(SDL_Renderer* target);

    // Solid shapes
    void triangle(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, Rgba color);
    void polygon(const std::vector<SDL_FPoint>& convex, Rgba color);
    // A straight line `width` pixels thick, centred on the segment; none when both ends meet.
    void line(SDL_FPoint from, SDL_FPoint to, float width, Rgba color);
    void outline(const std::vector<SDL_FPoint>& closed, float width, Rgba color);
    void circle(SDL_FPoint centre, float radius, Rgba color);
    void ring(SDL_FPoint centre, float radius, float width, Rgba color);

    // A rectangle showing the texture's part between (u0, v0) and (u1, v1), tinted by `color`.
    void texturedRect(SDL_Texture* texture, SDL_FRect where, SDL_FRect uv, Rgba color);

    void flush();

private:
    void useTexture(SDL_Texture* texture);
    int vertex(SDL_FPoint at, Rgba color, SDL_FPoint uv = {0, 0});

    SDL_Renderer* target_;
    SDL_Texture* texture_ = nullptr;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace emu
