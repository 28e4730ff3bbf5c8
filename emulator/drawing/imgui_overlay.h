#pragma once
// The host's ImGui overlay: owns the ImGui context that plugins draw their
// windows in, runs one ImGui frame per rendered frame, and feeds it the mouse
// so tests and scripts can click what a window shows.

#include <deque>
#include <optional>
#include <string>

#include "host/value_types.h"

struct ImDrawData;
struct ImFontAtlas;
struct ImGuiContext;

namespace emu {

// A rectangle on screen, in pixels.
// What a click looks for: any text, or the label of that kind of widget.
enum class Widget { AnyText, Button, Checkbox };

struct ScreenRect {
    float left = 0, top = 0, right = 0, bottom = 0;
    float centreX() const { return (left + right) / 2; }
    float centreY() const { return (top + bottom) / 2; }
};

class ImGuiOverlay {
public:
    ImGuiOverlay();
    ~ImGuiOverlay();
    ImGuiOverlay(const ImGuiOverlay&) = delete;
    ImGuiOverlay& operator=(const ImGuiOverlay&) = delete;

    // What the host hands to plugins with attachImGuiContext.
    ImGuiContext* context() const;
    ImFontAtlas& fonts() const;

    // One frame: plugins draw their windows between the two calls.
    void beginFrame(Vector2 displaySize, float deltaSeconds);
    void endFrame();
    // The last ended frame's draw data; null before the first and while a frame is open.
    const ImDrawData* drawData() const;

    // Mouse input, delivered over the next frames in the order given.
    void moveMouse(float x, float y);
    void pressMouse(int button = 0);
    void releaseMouse(int button = 0);
    // Moves to the middle of the text, presses and releases: a button or
    // checkbox with that label sees the click two frames later.
    bool clickText(const std::string& windowTitle, const std::string& text, Widget widget = Widget::AnyText);

    // What the last ended frame showed
    std::optional<ScreenRect> findWindow(const std::string& title) const;
    std::optional<ScreenRect> findCloseButton(const std::string& windowTitle) const;
    // Where the text shows first in the window (or its child windows), spaces included.
    std::optional<ScreenRect> findText(const std::string& windowTitle, const std::string& text) const;
    // Where the text shows first as the label of such a widget: inside a button's
    // frame, or beside a checkbox's box.
    std::optional<ScreenRect> findWidget(const std::string& windowTitle, const std::string& text, Widget widget) const;

private:
    struct MouseEvent {
        enum class Kind { Move, Press, Release } kind;
        float x = 0, y = 0;
        int button = 0;
    };

    void deliverMouseEvents();

    ImGuiContext* context_;
    std::deque<MouseEvent> pendingMouse_;
    const ImDrawData* drawData_ = nullptr;
};

}  // namespace emu
