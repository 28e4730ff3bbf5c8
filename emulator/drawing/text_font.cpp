/*
 * Bakes ImGui's default pixel font at three sizes into one atlas, uploads the atlas pixels once
 * into an SDL texture, and draws text as textured glyph rectangles added to a GeometryBatch.
 * Drawing picks the smallest baked font at or above the requested height and scales each glyph box
 * to the requested size; a shadow pass, when asked for, is drawn before the text. Measuring walks
 * the same glyph advances the drawing uses.
 */
#include "emulator/drawing/text_font.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "emulator/drawing/code_points.h"

namespace emu {

// The pixel font is drawn crisp at whole multiples of 13 pixels; text is cut
// from the nearest size at or above the one asked for, so it only ever shrinks a little.
namespace {
// Kept ascending: fonts are added in this order and fontFor returns the first one at or above a
// size, so this order is the search order.
constexpr float baseSizes[] = {13, 26, 52};
}

TextFont::TextFont(SDL_Renderer* target) : atlas_(std::make_unique<ImFontAtlas>()) {
    for (const float size : baseSizes) {
        ImFontConfig config;
        config.SizePixels = size;
        atlas_->AddFontDefault(&config);
    }
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Building the texture data bakes the fonts added above, so every AddFontDefault must come
    // before this call.
    atlas_->GetTexDataAsRGBA32(&pixels, &width, &height);
    texture_ = SDL_CreateTexture(target, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    // Throwing here means no TextFont exists without its texture.
    if (!texture_) throw std::runtime_error(std::string("text font texture: ") + SDL_GetError());
    // RGBA32 holds four bytes per pixel, hence a row pitch of width * 4.
    SDL_UpdateTexture(texture_, nullptr, pixels, width * 4);
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
}

TextFont::~TextFont() { SDL_DestroyTexture(texture_); }

// Example: a size of 20 skips the 13 font and gets the 26 one; a size of 60 passes all three and
// falls back to the 52 font, which is then scaled up.
const ImFont& TextFont::fontFor(float sizeY) const {
    for (const ImFont* font : atlas_->Fonts)
        if (font->FontSize >= sizeY) return *font;
    return *atlas_->Fonts.back();
}

// Drawing

void TextFont::draw(GeometryBatch& batch, std::string_view text, float x, float y, const TextLook& look) const {
    // The negated comparisons also reject NaN sizes, not just zero and negative ones.
    if (!(look.sizeX > 0) || !(look.sizeY > 0) || look.color.a == 0) return;
    if (look.shadow) {
        // The offset grows with text size: sizeY 26 gives 2 pixels, anything under 19.5 gives 1,
        // and 52 or more is capped at 4.
        const float step = std::clamp(std::round(look.sizeY / 13), 1.0f, 4.0f);
        // Example: text alpha 255 gives a shadow alpha of 191.
        const Rgba shadow{0, 0, 0, static_cast<std::uint8_t>(look.color.a * 3 / 4)};
        drawLayer(batch, text, x + step, y + step, look, shadow);
    }
    drawLayer(batch, text, x, y, look, look.color);
}

void TextFont::drawLayer(GeometryBatch& batch, std::string_view text, float x, float y, const TextLook& look,
                         Rgba color) const {
    const ImFont& font = fontFor(look.sizeY);
    const float scaleX = look.sizeX / font.FontSize, scaleY = look.sizeY / font.FontSize;
    const float left = std::floor(x);
    float penX = left, penY = std::floor(y);
    ForEachCodePoint(text, [&](unsigned c) {
        if (c == '\n') {
            penX = left;
            penY += look.sizeY;
            return;
        }
        // Ignoring '\r' makes CRLF text lay out like LF text.
        if (c == '\r') return;
        const ImFontGlyph* glyph = font.FindGlyph(static_cast<ImWchar>(c));
        if (!glyph) return;
        const float advance = glyph->AdvanceX * scaleX;
        // A wrap happens only past the line's start, so a glyph wider than the space left is still
        // placed instead of wrapping forever.
        if (look.wrapRight > 0 && penX > left && penX + advance > look.wrapRight) {
            penX = left;
            penY += look.sizeY;
        }
        // Invisible glyphs such as the space still advance the pen below.
        if (glyph->Visible)
            batch.texturedRect(texture_,
                               {penX + glyph->X0 * scaleX, penY + glyph->Y0 * scaleY, (glyph->X1 - glyph->X0) * scaleX,
                                (glyph->Y1 - glyph->Y0) * scaleY},
                               {glyph->U0, glyph->V0, glyph->U1 - glyph->U0, glyph->V1 - glyph->V0}, color);
        penX += advance;
    });
}

// Measuring

float TextFont::width(std::string_view text, float sizeX) const {
    const ImFont& font = fontFor(sizeX);
    const float scale = sizeX / font.FontSize;
    float widest = 0, line = 0;
    ForEachCodePoint(text, [&](unsigned c) {
        if (c == '\n') {
            line = 0;
            return;
        }
        // Code points with no glyph add no width; no wrapping is applied here.
        if (const ImFontGlyph* glyph = font.FindGlyph(static_cast<ImWchar>(c))) line += glyph->AdvanceX * scale;
        // Updated after every glyph, so the last line counts too; empty text gives 0.
        widest = std::max(widest, line);
    });
    return widest;
}

}  // namespace emu
