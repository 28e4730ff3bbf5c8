/*
 * Drives ImGuiOverlay the way a host would. Each frame() call opens an overlay frame, makes the
 * overlay's context current, lets a sample plugin window draw, and closes the frame. Mouse input
 * is queued on the overlay, either by clickText or by moveMouse, pressMouse and releaseMouse, and
 * acts over the following frames, so each test checks the window's state after a set number of
 * frames. findWindow and findText report screen rectangles of what the last frame drew, and the
 * parameterised cases pin down how search text is compared.
 */
#include "emulator/drawing/imgui_overlay.h"

#include <gtest/gtest.h>
#include <imgui.h>

namespace emu {
namespace {

// A plugin window like the guard's prompt: a line of text, a button and a checkbox.
struct PromptWindow {
    bool open = true;
    // unloadClicks counts the frames in which the button reported a click. open is cleared through
    // Begin's pointer when the close button is used.
    int unloadClicks = 0;
    bool dontAskAgain = false;

    void draw() {
        ImGui::SetNextWindowPos({100, 80}, ImGuiCond_Always);
        ImGui::SetNextWindowSize({750, 100}, ImGuiCond_Always);
        // Begin can return false, but End must run either way, which is why End sits outside the
        // if.
        if (ImGui::Begin("Seatswap", &open)) {
            ImGui::Text("floorgauge is loaded. Unload it?");
            if (ImGui::Button("Disable floorgauge")) ++unloadClicks;
            ImGui::SameLine();
            ImGui::Checkbox("Don't ask again", &dontAskAgain);
        }
        ImGui::End();
    }
};

class ImGuiOverlayTest : public testing::Test {
protected:
    // With drawPrompt false the frame runs without the window, which lets tests see what happens
    // once the window stops being drawn.
    void frame(bool drawPrompt = true) {
        overlay.beginFrame({1920, 1080}, 1.0f / 60);
        // What a plugin does once the host has attached its context.
        ImGui::SetCurrentContext(overlay.context());
        if (drawPrompt) prompt.draw();
        overlay.endFrame();
    }

    ImGuiOverlay overlay;
    PromptWindow prompt;
};

TEST_F(ImGuiOverlayTest, ClickOnAButtonIsSeenByTheWindowOnceTheButtonIsReleased) {
    frame();
    ASSERT_TRUE(overlay.clickText("Seatswap", "Disable floorgauge"));

    // A queued click plays out over frames: this one moves the pointer and presses, the next
    // releases. ImGui reports the button click on the release.
    frame();  // pointer moves there and presses
    EXPECT_EQ(prompt.unloadClicks, 0);
    frame();  // release
    EXPECT_EQ(prompt.unloadClicks, 1);
    frame();
    frame();
    EXPECT_EQ(prompt.unloadClicks, 1) << "one click, one answer";
    EXPECT_FALSE(prompt.dontAskAgain);
}

TEST_F(ImGuiOverlayTest, ClickOnACheckboxLabelTicksItAndASecondClickClearsIt) {
    frame();
    // Clicking the checkbox's label toggles it just as clicking the box does.
    ASSERT_TRUE(overlay.clickText("Seatswap", "Don't ask again"));
    frame();
    frame();
    EXPECT_TRUE(prompt.dontAskAgain);

    ASSERT_TRUE(overlay.clickText("Seatswap", "Don't ask again"));
    frame();
    frame();
    EXPECT_FALSE(prompt.dontAskAgain);
    EXPECT_EQ(prompt.unloadClicks, 0);
}

TEST_F(ImGuiOverlayTest, PressOutsideTheButtonAndReleaseOnItIsNoClick) {
    frame();
    const std::optional<ScreenRect> button = overlay.findText("Seatswap", "Disable floorgauge");
    ASSERT_TRUE(button);
    // The press lands 40 pixels below the label, outside the window, so releasing over the button
    // does not make a click.
    overlay.moveMouse(button->centreX(), button->bottom + 40);  // below the window
    overlay.pressMouse();
    overlay.moveMouse(button->centreX(), button->centreY());
    overlay.releaseMouse();
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(prompt.unloadClicks, 0);
}

TEST_F(ImGuiOverlayTest, CloseButtonClearsTheOpenFlag) {
    frame();
    const std::optional<ScreenRect> close = overlay.findCloseButton("Seatswap");
    ASSERT_TRUE(close);
    overlay.moveMouse(close->centreX(), close->centreY());
    overlay.pressMouse();
    overlay.releaseMouse();
    // The queued press and release act during later frames, so open is still set after this frame
    // and cleared after the next one.
    frame();
    EXPECT_TRUE(prompt.open);
    frame();
    EXPECT_FALSE(prompt.open);
}

TEST_F(ImGuiOverlayTest, HoveringTheWindowMakesImGuiWantTheMouse) {
    frame();
    // (400, 120) lies inside the window, which spans x 100 to 850 and y 80 to 180. (1500, 900)
    // lies outside it.
    overlay.moveMouse(400, 120);
    frame();
    EXPECT_TRUE(ImGui::GetIO().WantCaptureMouse);
    overlay.moveMouse(1500, 900);
    frame();
    EXPECT_FALSE(ImGui::GetIO().WantCaptureMouse);
}

TEST_F(ImGuiOverlayTest, FindsTheWindowWhereItWasDrawnAndOnlyWhileItIsDrawn) {
    // Before any frame has run, nothing is found.
    EXPECT_FALSE(overlay.findWindow("Seatswap")) << "no frame yet";
    frame();
    const std::optional<ScreenRect> window = overlay.findWindow("Seatswap");
    ASSERT_TRUE(window);
    EXPECT_FLOAT_EQ(window->left, 100);
    EXPECT_FLOAT_EQ(window->top, 80);
    EXPECT_FLOAT_EQ(window->right - window->left, 750);
    EXPECT_FLOAT_EQ(window->bottom - window->top, 100);

    // A frame without the window makes both lookups fail, so results come only from the latest
    // frame.
    frame(false);
    EXPECT_FALSE(overlay.findWindow("Seatswap"));
    EXPECT_FALSE(overlay.clickText("Seatswap", "Disable floorgauge"));
}

struct TextCase {
    const char* name;
    const char* text;
    bool shown;
};

class FindTextInPrompt : public ImGuiOverlayTest, public testing::WithParamInterface<TextCase> {};

TEST_P(FindTextInPrompt, FindsWhatTheWindowShowsAndNothingElse) {
    frame();
    const std::optional<ScreenRect> found = overlay.findText("Seatswap", GetParam().text);
    EXPECT_EQ(found.has_value(), GetParam().shown) << GetParam().text;
    if (found) {
        const std::optional<ScreenRect> window = overlay.findWindow("Seatswap");
        ASSERT_TRUE(window);
        // Any match must lie within the window's rectangle.
        EXPECT_GE(found->left, window->left);
        EXPECT_LE(found->right, window->right);
        EXPECT_GE(found->top, window->top);
        EXPECT_LE(found->bottom, window->bottom);
    }
}

// Surrounding blanks are trimmed, while inner blanks must match exactly. Words are not joined
// across separate items, even when the items are drawn side by side. A single word of a label
// matches, and an empty string never does.
INSTANTIATE_TEST_SUITE_P(Cases, FindTextInPrompt,
                         testing::Values(TextCase{"ButtonLabel", "Disable floorgauge", true},
                                         TextCase{"OneWordOfALabel", "floorgauge", true},
                                         TextCase{"TextLine", "Unload it?", true}, TextCase{"Title", "Seatswap", true},
                                         TextCase{"OuterBlanksIgnored", "  Don't ask again ", true},
                                         TextCase{"BlanksMustMatch", "Disable  floorgauge", false},
                                         TextCase{"WordsOfDifferentItems", "Disable ask", false},
                                         TextCase{"TwoItemsSideBySide", "floorgaugeDon't", false},
                                         TextCase{"NotShown", "Enable floorgauge", false},
                                         TextCase{"Nothing", "", false}),
                         [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST_F(ImGuiOverlayTest, TextOfAnotherWindowIsNotFoundUnderThisTitle) {
    frame();
    EXPECT_FALSE(overlay.findText("Other", "Disable floorgauge"));
}

TEST(ImGuiOverlay, FontAtlasIsBuiltSoFramesRunWithoutABackend) {
    ImGuiOverlay overlay;
    // The font atlas is built at construction, so frames run with no rendering backend, even with
    // a zero time step.
    EXPECT_TRUE(overlay.fonts().IsBuilt());
    EXPECT_NE(overlay.fonts().TexPixelsRGBA32, nullptr);
    overlay.beginFrame({1280, 720}, 0);  // a paused clock still renders
    overlay.endFrame();
    EXPECT_NE(overlay.drawData(), nullptr);
}

}  // namespace
}  // namespace emu
