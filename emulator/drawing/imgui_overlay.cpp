#include "emulator/drawing/imgui_overlay.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "emulator/drawing/code_points.h"

namespace emu {

// Context and frames

ImGuiOverlay::ImGuiOverlay() : context_(ImGui::CreateContext()) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // window positions stay in memory; no file beside the tests
    io.LogFilename = nullptr;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    // Frames run headless, so the font atlas is built up front rather than by a backend.
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
}

ImGuiOverlay::~ImGuiOverlay() { ImGui::DestroyContext(context_); }

ImGuiContext* ImGuiOverlay::context() const { return context_; }

ImFontAtlas& ImGuiOverlay::fonts() const { return *context_->IO.Fonts; }

void ImGuiOverlay::beginFrame(Vector2 displaySize, float deltaSeconds) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize =
        ImVec2(static_cast<float>(std::max(displaySize.X, 1)), static_cast<float>(std::max(displaySize.Y, 1)));
    // ImGui refuses a frame without time passing; a paused virtual clock still renders.
    io.DeltaTime = std::max(deltaSeconds, 1e-4f);
    deliverMouseEvents();
    drawData_ = nullptr;
    ImGui::NewFrame();
}

void ImGuiOverlay::endFrame() {
    ImGui::SetCurrentContext(context_);
    ImGui::Render();
    drawData_ = ImGui::GetDrawData();
}

const ImDrawData* ImGuiOverlay::drawData() const { return drawData_; }

// Mouse

void ImGuiOverlay::moveMouse(float x, float y) { pendingMouse_.push_back({MouseEvent::Kind::Move, x, y, 0}); }

void ImGuiOverlay::pressMouse(int button) {
    if (button < 0 || button >= ImGuiMouseButton_COUNT) return;
    pendingMouse_.push_back({MouseEvent::Kind::Press, 0, 0, button});
}

void ImGuiOverlay::releaseMouse(int button) {
    if (button < 0 || button >= ImGuiMouseButton_COUNT) return;
    pendingMouse_.push_back({MouseEvent::Kind::Release, 0, 0, button});
}

bool ImGuiOverlay::clickText(const std::string& windowTitle, const std::string& text, Widget widget) {
    const std::optional<ScreenRect> where = findWidget(windowTitle, text, widget);
    if (!where) return false;
    moveMouse(where->centreX(), where->centreY());
    pressMouse();
    releaseMouse();
    return true;
}

// ImGui 1.86 reads the mouse as one state per frame, so a press and its release
// must land in different frames: moves go through, then at most one button change.
void ImGuiOverlay::deliverMouseEvents() {
    ImGuiIO& io = context_->IO;
    while (!pendingMouse_.empty()) {
        const MouseEvent event = pendingMouse_.front();
        pendingMouse_.pop_front();
        if (event.kind == MouseEvent::Kind::Move) {
            io.MousePos = ImVec2(event.x, event.y);
            continue;
        }
        io.MouseDown[event.button] = event.kind == MouseEvent::Kind::Press;
        break;
    }
}

// Windows

namespace {

ImGuiWindow* shownWindow(ImGuiContext* context, const std::string& title) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);
    ImGuiWindow* window = ImGui::FindWindowByName(title.c_str());
    ImGui::SetCurrentContext(previous);
    return window && window->Active ? window : nullptr;
}

}  // namespace

std::optional<ScreenRect> ImGuiOverlay::findWindow(const std::string& title) const {
    if (!drawData_) return std::nullopt;
    const ImGuiWindow* window = shownWindow(context_, title);
    if (!window) return std::nullopt;
    return ScreenRect{window->Pos.x, window->Pos.y, window->Pos.x + window->Size.x, window->Pos.y + window->Size.y};
}

// Where ImGui puts the close button: at the right end of the title bar, one
// font size square plus the frame padding around it.
std::optional<ScreenRect> ImGuiOverlay::findCloseButton(const std::string& windowTitle) const {
    if (!drawData_) return std::nullopt;
    ImGuiWindow* window = shownWindow(context_, windowTitle);
    if (!window || (window->Flags & ImGuiWindowFlags_NoTitleBar)) return std::nullopt;
    const ImVec2 padding = context_->Style.FramePadding;
    const float fontSize = window->TitleBarHeight() - padding.y * 2;
    const float left = window->Pos.x + window->SizeFull.x - padding.x * 2 - fontSize;
    const float top = window->Pos.y;
    return ScreenRect{left, top, left + fontSize + padding.x * 2, top + fontSize + padding.y * 2};
}

// Text

namespace {

// A glyph as it shows in the draw data: which character, and the pen it was drawn with.
struct ShownGlyph {
    unsigned codepoint = 0;
    const ImFont* font = nullptr;
    float scale = 1;
    float penX = 0;  // where the character's advance starts
    float lineTop = 0;
    ScreenRect quad;
};

using GlyphsByCorner = std::map<std::pair<float, float>, std::pair<const ImFont*, const ImFontGlyph*>>;

GlyphsByCorner glyphsByCorner(const ImFontAtlas& atlas) {
    GlyphsByCorner glyphs;
    for (const ImFont* font : atlas.Fonts)
        for (const ImFontGlyph& glyph : font->Glyphs)
            if (glyph.Visible) glyphs.emplace(std::pair{glyph.U0, glyph.V0}, std::pair{font, &glyph});
    return glyphs;
}

bool sameUv(const ImDrawVert& vertex, float u, float v) { return vertex.uv.x == u && vertex.uv.y == v; }

// ImGui writes each glyph as four vertices with the glyph's texture corners
// copied verbatim, so the quads can be read back as characters.
std::vector<ShownGlyph> shownGlyphs(const ImDrawList& list, const GlyphsByCorner& glyphs) {
    std::vector<ShownGlyph> shown;
    const ImVector<ImDrawVert>& vertices = list.VtxBuffer;
    for (int i = 0; i + 3 < vertices.Size; ++i) {
        const auto found = glyphs.find({vertices[i].uv.x, vertices[i].uv.y});
        if (found == glyphs.end()) continue;
        const auto [font, glyph] = found->second;
        if (!sameUv(vertices[i + 1], glyph->U1, glyph->V0) || !sameUv(vertices[i + 2], glyph->U1, glyph->V1) ||
            !sameUv(vertices[i + 3], glyph->U0, glyph->V1))
            continue;
        const ImVec2 topLeft = vertices[i].pos;
        const ImVec2 bottomRight = vertices[i + 2].pos;
        const float scale = (bottomRight.x - topLeft.x) / (glyph->X1 - glyph->X0);
        shown.push_back({glyph->Codepoint, font, scale, topLeft.x - glyph->X0 * scale, topLeft.y - glyph->Y0 * scale,
                         ScreenRect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}});
        i += 3;
    }
    return shown;
}

std::vector<unsigned> codepoints(const std::string& text) {
    std::vector<unsigned> result;
    ForEachCodePoint(text, [&](unsigned c) { result.push_back(c); });
    while (!result.empty() && result.back() == ' ') result.pop_back();
    result.erase(result.begin(), std::find_if(result.begin(), result.end(), [](unsigned c) { return c != ' '; }));
    return result;
}

// The text drawn from glyph `first` on, one pen advancing along one line; blanks
// leave no quad but still move the pen.
std::optional<ScreenRect> matchAt(const std::vector<ShownGlyph>& shown, std::size_t first,
                                  const std::vector<unsigned>& text) {
    constexpr float tolerance = 0.5f;
    const ShownGlyph& start = shown[first];
    float pen = start.penX;
    std::size_t next = first;
    for (const unsigned c : text) {
        const ImFontGlyph* glyph = start.font->FindGlyph(static_cast<ImWchar>(c));
        if (!glyph) return std::nullopt;
        if (glyph->Visible) {
            if (next == shown.size()) return std::nullopt;
            const ShownGlyph& candidate = shown[next];
            if (candidate.codepoint != c || candidate.font != start.font ||
                std::fabs(candidate.penX - pen) > tolerance || std::fabs(candidate.lineTop - start.lineTop) > tolerance)
                return std::nullopt;
            ++next;
        }
        pen += glyph->AdvanceX * start.scale;
    }
    return ScreenRect{start.penX, start.lineTop, pen, start.lineTop + start.font->FontSize * start.scale};
}

bool belongsToWindow(const ImDrawList& list, const std::string& title) {
    if (!list._OwnerName) return false;
    const std::string owner = list._OwnerName;
    return owner == title || owner.starts_with(title + "/");
}

// Filled rectangles as ImGui writes frames: four vertices of the white pixel, corners in order.
std::vector<ScreenRect> filledRects(const ImDrawList& list, ImVec2 white) {
    std::vector<ScreenRect> rects;
    const ImVector<ImDrawVert>& v = list.VtxBuffer;
    for (int i = 0; i + 3 < v.Size; ++i) {
        if (!sameUv(v[i], white.x, white.y) || !sameUv(v[i + 1], white.x, white.y) ||
            !sameUv(v[i + 2], white.x, white.y) || !sameUv(v[i + 3], white.x, white.y))
            continue;
        if (v[i].pos.y != v[i + 1].pos.y || v[i + 1].pos.x != v[i + 2].pos.x || v[i + 2].pos.y != v[i + 3].pos.y ||
            v[i + 3].pos.x != v[i].pos.x)
            continue;
        rects.push_back({v[i].pos.x, v[i].pos.y, v[i + 2].pos.x, v[i + 2].pos.y});
        i += 3;
    }
    return rects;
}

// A button's frame holds its label with the frame padding around it, no more.
bool framesLabel(const ScreenRect& frame, const ScreenRect& label, ImVec2 padding) {
    constexpr float slack = 2;
    return frame.left <= label.left && frame.right >= label.right && frame.top <= label.top &&
           frame.bottom >= label.bottom && frame.right - frame.left <= label.right - label.left + 2 * padding.x + slack &&
           frame.bottom - frame.top <= label.bottom - label.top + 2 * padding.y + slack;
}

// A checkbox's square box stands just left of its label, on the same line.
bool boxesLabel(const ScreenRect& box, const ScreenRect& label, float innerSpacing) {
    constexpr float slack = 2;
    const float side = box.right - box.left;
    return std::fabs(side - (box.bottom - box.top)) <= slack && box.right <= label.left + slack &&
           label.left - box.right <= innerSpacing + slack && box.top <= label.centreY() && box.bottom >= label.centreY();
}

}  // namespace

std::optional<ScreenRect> ImGuiOverlay::findText(const std::string& windowTitle, const std::string& text) const {
    return findWidget(windowTitle, text, Widget::AnyText);
}

std::optional<ScreenRect> ImGuiOverlay::findWidget(const std::string& windowTitle, const std::string& text,
                                                   Widget widget) const {
    const std::vector<unsigned> wanted = codepoints(text);
    if (!drawData_ || wanted.empty()) return std::nullopt;
    const GlyphsByCorner glyphs = glyphsByCorner(fonts());
    const ImGuiStyle& style = context_->Style;
    for (int l = 0; l < drawData_->CmdListsCount; ++l) {
        const ImDrawList& list = *drawData_->CmdLists[l];
        if (!belongsToWindow(list, windowTitle)) continue;
        const std::vector<ShownGlyph> shown = shownGlyphs(list, glyphs);
        const std::vector<ScreenRect> rects =
            widget == Widget::AnyText ? std::vector<ScreenRect>{} : filledRects(list, fonts().TexUvWhitePixel);
        const auto fits = [&](const ScreenRect& label) {
            switch (widget) {
                case Widget::AnyText: return true;
                case Widget::Button:
                    return std::any_of(rects.begin(), rects.end(),
                                       [&](const ScreenRect& r) { return framesLabel(r, label, style.FramePadding); });
                case Widget::Checkbox:
                    return std::any_of(rects.begin(), rects.end(), [&](const ScreenRect& r) {
                        return boxesLabel(r, label, style.ItemInnerSpacing.x);
                    });
            }
            return false;
        };
        for (std::size_t first = 0; first < shown.size(); ++first)
            if (std::optional<ScreenRect> match = matchAt(shown, first, wanted); match && fits(*match)) return match;
    }
    return std::nullopt;
}

}  // namespace emu
