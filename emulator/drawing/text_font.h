#pragma once
// Text for the canvas, the car names and the big message, drawn with ImGui's
// built-in pixel font from a font atlas of our own.

#include <SDL.h>

#include <memory>
#include <string_view>

#include "emulator/drawing/geometry_batch.h"
#include "emulator/drawing/rgba.h"

struct ImFont;
struct ImFontAtlas;

namespace emu {

struct TextLook {
    float sizeX = 13;  // pixels one em takes across and down: a line is sizeY high
    float sizeY = 13;
    Rgba color;
    bool shadow = false;  // a dark copy one step down and to the right, under the text
    float wrapRight = 0;  // lines break before passing this x; 0 for no wrapping
};

class TextFont {
public:
    explicit TextFont(SDL_Renderer* target);
    ~TextFont();
    TextFont(const TextFont&) = delete;
    TextFont& operator=(const TextFont&) = delete;

    // UTF-8 text with its top-left corner at (x, y); '\n' starts a new line.
    void draw(GeometryBatch& batch, std::string_view text, float x, float y, const TextLook& look) const;
    // Width of the widest line.
    float width(std::string_view text, float sizeX) const;

private:
    const ImFont& fontFor(float sizeY) const;
    void drawLayer(GeometryBatch& batch, std::string_view text, float x, float y, const TextLook& look,
                   Rgba color) const;

    std::unique_ptr<ImFontAtlas> atlas_;
    SDL_Texture* texture_ = nullptr;
};

}  // namespace emu
