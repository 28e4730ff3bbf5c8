// The emulator's rendered frames: plugin drawables on the canvas, plugin
// windows in the ImGui overlay, and pictures of it all.

#include "emulator/display.h"
#include "emulator/emulator.h"

#include <utility>

namespace emu {

void Emulator::renderFrame() {
    ++canvasFrame_;
    display_->canvas().beginFrame();
    const Garage::ObjectId canvas = MakeId(ObjectKind::Canvas, canvasFrame_);
    const std::vector<Drawable> toCall = drawables_;
    for (const Drawable& d : toCall) d.handler(CanvasWrapper(canvas));
    inImGuiFrame_ = true;
    display_->runImGuiFrame(openWindows(), 1.0f / replay::viewing::FramesPerSecond);
    inImGuiFrame_ = false;
    const std::vector<std::string> toggles = std::exchange(pendingMenuToggles_, {});
    for (const std::string& menu : toggles) toggleMenu(menu);
    if (onRenderFrame) onRenderFrame();
}

// The host's projection for the canvas: the world view the pictures draw.
Vector Emulator::canvasProject(Garage::ObjectId, Vector location) { return display_->project(game_.get(), location); }

const std::vector<CanvasCall>& Emulator::canvasCalls() const { return display_->canvas().calls(); }

void Emulator::setCanvasSize(Vector2 size) { display_->canvas().resize(size); }

bool Emulator::click(const std::string& windowTitle, const std::string& text, Widget widget) {
    return display_->overlay().clickText(windowTitle, text, widget);
}

bool Emulator::screenshot(const std::filesystem::path& file) { return display_->screenshot(file, game_.get()); }

}  // namespace emu
