#include "emulator/drawing/headless_frame.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <stdexcept>
#include <string>

#include "emulator/drawing/png_file.h"

namespace emu {

HeadlessFrame::HeadlessFrame(Vector2 size) {
    // Bytes in memory are R, G, B, A: what PNG wants, with no conversion.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, size.X, size.Y, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) throw std::runtime_error(std::string("frame surface: ") + SDL_GetError());
    sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdlRenderer_) {
        SDL_FreeSurface(surface_);
        throw std::runtime_error(std::string("software renderer: ") + SDL_GetError());
    }
    renderer_ = std::make_unique<FrameRenderer>(sdlRenderer_);
}

HeadlessFrame::~HeadlessFrame() {
    renderer_.reset();
    SDL_DestroyRenderer(sdlRenderer_);
    SDL_FreeSurface(surface_);
}

Vector2 HeadlessFrame::size() const { return {surface_->w, surface_->h}; }

FrameRenderer& HeadlessFrame::renderer() { return *renderer_; }

// SDL queues drawing commands until it is asked for the result.
void HeadlessFrame::finishDrawing() const { SDL_RenderFlush(sdlRenderer_); }

Rgba HeadlessFrame::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
    finishDrawing();
    const auto* at = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
    return {at[0], at[1], at[2], at[3]};
}

bool HeadlessFrame::writePng(const std::filesystem::path& file) const {
    finishDrawing();
    // Frames are large flat areas: trying every row filter and a deep search
    // costs several times the time for hardly a smaller file.
    stbi_write_force_png_filter = 0;
    stbi_write_png_compression_level = 1;
    return WritePngFile(file, surface_->w, surface_->h, surface_->pixels, surface_->pitch);
}

}  // namespace emu
