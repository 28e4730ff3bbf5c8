#pragma once
// A frame drawn into memory with SDL's software renderer, no window and no
// video driver needed, and written out as PNG.

#include <filesystem>
#include <memory>

#include "emulator/drawing/frame_renderer.h"
#include "emulator/drawing/rgba.h"
#include "host/value_types.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace emu {

class HeadlessFrame {
public:
    explicit HeadlessFrame(Vector2 size = {1920, 1080});
    ~HeadlessFrame();
    HeadlessFrame(const HeadlessFrame&) = delete;
    HeadlessFrame& operator=(const HeadlessFrame&) = delete;

    Vector2 size() const;
    FrameRenderer& renderer();

    // What has been drawn so far. Outside the frame: transparent black.
    Rgba pixel(int x, int y) const;
    // False when the file cannot be written.
    bool writePng(const std::filesystem::path& file) const;

private:
    void finishDrawing() const;

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<FrameRenderer> renderer_;
};

}  // namespace emu
