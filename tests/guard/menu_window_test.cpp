// The plugin's menu window, drawn in the emulator's ImGui overlay frame by frame.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "emulator/display.h"
#include "tests/support/seatswap_test.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace seatswap::test {
namespace {

// The prompt text the window should show when a prompt is pending for the plugin named
// "floorgauge". The tests pass it to findText in the "Seatswap" window.
const std::string PromptText =
    "the plugin floorgauge is unfortunatly incompatible with Seatswap do you want to disable floorgauge?";

// Drives the plugin's window through the emulator's ImGui overlay. Each helper acts on the overlay
// state left by the last rendered frame, so tests render frames before reading or clicking
// anything.
class MenuWindowTest : public SeatswapTest {
protected:
    emu::ImGuiOverlay& overlay() { return host->display().overlay(); }

    void OpenMenu() {
        // Opening goes through the host console, as a user would, rather than by setting
        // isWindowOpen directly.
        host->console("togglemenu Seatswap");
        ASSERT_TRUE(plugin().isWindowOpen);
        // Clears the host's transcript, so later pluginLines checks see only the commands sent
        // after the menu was opened.
        host.forgetTranscript();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) host->renderFrame();
    }
    // The window as the last frame showed it.
    emu::ScreenRect Window() {
        auto rect = overlay().findWindow("Seatswap");
        // EXPECT rather than ASSERT: a missing window records a failure but still returns an
        // all-zero rect, so the calling test runs on.
        EXPECT_TRUE(rect.has_value());
        return rect.value_or(emu::ScreenRect{});
    }
    // The last frame's ImGui window, for what the overlay does not report.
    ImGuiWindow* ImGuiWindowNamed(const char* name) {
        // FindWindowByName searches only the current ImGui context, so the overlay's context is
        // made current first. The lookup yields null when no window has that name.
        ImGui::SetCurrentContext(overlay().context());
        return ImGui::FindWindowByName(name);
    }
    void Click(const emu::ScreenRect& at) {
        // Press and release happen with no frame between them. Callers render frames afterwards so
        // that ImGui processes the click.
        overlay().moveMouse(at.centreX(), at.centreY());
        overlay().pressMouse();
        overlay().releaseMouse();
    }

};

TEST_F(MenuWindowTest, WithNoPromptTheWindowIsEmptyAndSized750By100) {
    OpenMenu();
    Frames(2);
    const emu::ScreenRect window = Window();
    EXPECT_FLOAT_EQ(window.right - window.left, 750);
    EXPECT_FLOAT_EQ(window.bottom - window.top, 100);
    EXPECT_TRUE(overlay().findCloseButton("Seatswap").has_value());
    EXPECT_FALSE(overlay().findText("Seatswap", "disable").has_value());
    // After the frames, a layout cursor whose maximum y still equals its start y means no item
    // advanced it.
    EXPECT_EQ(ImGuiWindowNamed("Seatswap")->DC.CursorMaxPos.y, ImGuiWindowNamed("Seatswap")->DC.CursorStartPos.y)
        << "nothing was laid out in the window";
    EXPECT_THAT(host.pluginLines(), IsEmpty());
}

// The size is forced twice: once directly through ImGui between frames and once by a mouse drag.
// The next frames must show 750 by 100 both times.
TEST_F(MenuWindowTest, AResizedWindowSnapsBackTheNextFrame) {
    OpenMenu();
    Frames(2);
    ImGui::SetCurrentContext(overlay().context());
    ImGui::SetWindowSize("Seatswap", ImVec2(300, 400));
    Frames(1);
    EXPECT_FLOAT_EQ(Window().right - Window().left, 750);
    EXPECT_FLOAT_EQ(Window().bottom - Window().top, 100);

    // Dragging the corner does not stick either.
    const emu::ScreenRect before = Window();
    // Three pixels inside the bottom-right corner, where ImGui's resize grip sits, then dragged
    // 200 by 150 outward.
    overlay().moveMouse(before.right - 3, before.bottom - 3);
    overlay().pressMouse();
    overlay().moveMouse(before.right + 200, before.bottom + 150);
    overlay().releaseMouse();
    Frames(5);
    EXPECT_FLOAT_EQ(Window().right - Window().left, 750);
    EXPECT_FLOAT_EQ(Window().bottom - Window().top, 100);
}

TEST_F(MenuWindowTest, TheCloseButtonClosesTheHostsMenuWithOneCommand) {
    plugin().guard.promptPending = true;
    plugin().guard.incompatiblePluginName = "floorgauge";
    OpenMenu();
    Frames(2);
    const auto closeButton = overlay().findCloseButton("Seatswap");
    ASSERT_TRUE(closeButton.has_value());

    // Closing goes through the host: the plugin's only output is one togglemenu line. The pending
    // prompt is left untouched, so reopening draws it again.
    Click(*closeButton);
    Frames(4);

    EXPECT_FALSE(plugin().isWindowOpen);
    EXPECT_FALSE(host->isMenuOpen("Seatswap"));
    EXPECT_THAT(host.pluginLines(), ElementsAre("togglemenu Seatswap"));
    EXPECT_TRUE(plugin().guard.promptPending) << "the prompt shows again at the next opening";

    OpenMenu();
    Frames(2);
    EXPECT_TRUE(overlay().findText("Seatswap", PromptText).has_value());
}

TEST_F(MenuWindowTest, APendingPromptIsDrawnInTheWindow) {
    plugin().guard.promptPending = true;
    plugin().guard.incompatiblePluginName = "floorgauge";
    OpenMenu();
    Frames(2);
    EXPECT_TRUE(overlay().findText("Seatswap", PromptText).has_value());
    EXPECT_TRUE(overlay().findText("Seatswap", "do not disable floorgauge").has_value());

    // Clearing the flag alone removes the text within one frame, so the window reads promptPending
    // every frame.
    plugin().guard.promptPending = false;
    Frames(1);
    EXPECT_FALSE(overlay().findText("Seatswap", PromptText).has_value());
}

TEST_F(MenuWindowTest, ACollapsedWindowDrawsNoPromptAndSendsNothing) {
    plugin().guard.promptPending = true;
    plugin().guard.incompatiblePluginName = "floorgauge";
    OpenMenu();
    Frames(2);
    ImGui::SetCurrentContext(overlay().context());
    // A collapsed window draws no body, so the prompt text is absent even though promptPending is
    // still true.
    ImGui::SetWindowCollapsed("Seatswap", true);
    Frames(1);
    EXPECT_FALSE(overlay().findText("Seatswap", PromptText).has_value());

    // Flipping the flag directly makes the plugin send no command, and the host's menu stays open.
    plugin().isWindowOpen = false;  // whatever the flag holds
    Frames(2);
    EXPECT_THAT(host.pluginLines(), IsEmpty());
    EXPECT_TRUE(host->isMenuOpen("Seatswap"));
}

TEST_F(MenuWindowTest, TitleAndMenuName) {
    EXPECT_EQ(plugin().menuName(), "Seatswap");
    EXPECT_EQ(plugin().windowTitle(), "Seatswap");
    EXPECT_TRUE(plugin().isOverlay());
    // windowTitle follows menuTitle, while menuName, the name used in togglemenu, stays
    // "Seatswap".
    plugin().menuTitle = "Seatswap menu";
    EXPECT_EQ(plugin().windowTitle(), "Seatswap menu");
    EXPECT_EQ(plugin().menuName(), "Seatswap");
}

TEST_F(MenuWindowTest, OpenedAndClosedFollowTheHostsToggle) {
    host->console("togglemenu Seatswap");
    EXPECT_TRUE(plugin().isWindowOpen);
    host->console("togglemenu Seatswap");
    EXPECT_FALSE(plugin().isWindowOpen);
}

// Input blocking

struct CaptureFlags {
    // Used as the instance's test name suffix.
    const char* name;
    bool mouse;
    bool keyboard;
};

class WantsInputBlocked : public MenuWindowTest, public testing::WithParamInterface<CaptureFlags> {};

// For every open/closed state, wantsInputBlocked must equal the OR of ImGui's two capture flags.
TEST_P(WantsInputBlocked, FollowsImGuisTwoFlagsOpenOrNot) {
    for (const bool open : {true, false}) {
        // Toggles only when the state differs, so the loop checks the open window and then the
        // closed one.
        if (open != plugin().isWindowOpen) host->console("togglemenu Seatswap");
        Frames(1);
        // Attaching makes the overlay's context current, so the GetIO call below reads that
        // context. The flags are set after the frame, because ImGui recomputes them in NewFrame.
        plugin().attachImGuiContext(reinterpret_cast<std::uintptr_t>(overlay().context()));
        ImGuiIO& io = ImGui::GetIO();
        io.WantCaptureMouse = GetParam().mouse;
        io.WantCaptureKeyboard = GetParam().keyboard;
        EXPECT_EQ(plugin().wantsInputBlocked(), GetParam().mouse || GetParam().keyboard) << "open " << open;
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, WantsInputBlocked,
                         testing::Values(CaptureFlags{"Neither", false, false}, CaptureFlags{"Mouse", true, false},
                                         CaptureFlags{"Keyboard", false, true}, CaptureFlags{"Both", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Real hovering, not hand-set flags: after two frames with the mouse over the window centre, ImGui
// captures the mouse. Moving 300 px past the corner releases it.
TEST_F(MenuWindowTest, TheMouseOverTheWindowIsCaptured) {
    OpenMenu();
    Frames(2);
    const emu::ScreenRect window = Window();
    overlay().moveMouse(window.centreX(), window.centreY());
    Frames(2);
    EXPECT_TRUE(plugin().wantsInputBlocked());
    overlay().moveMouse(window.right + 300, window.bottom + 300);
    Frames(2);
    EXPECT_FALSE(plugin().wantsInputBlocked());
}

TEST_F(MenuWindowTest, BeforeTheHostHandsOverItsContextNothingIsBlocked) {
    ImGuiContext* current = ImGui::GetCurrentContext();
    // With no current context, wantsInputBlocked must return false rather than read an IO. The
    // previous context is restored for the rest of the fixture.
    ImGui::SetCurrentContext(nullptr);
    EXPECT_FALSE(plugin().wantsInputBlocked());
    ImGui::SetCurrentContext(current);
}

TEST_F(MenuWindowTest, AttachMakesTheHostsContextCurrent) {
    // A second, separately created context shows that attaching replaces whatever context happens
    // to be current. It is destroyed afterwards.
    ImGuiContext* own = ImGui::CreateContext();
    plugin().attachImGuiContext(reinterpret_cast<std::uintptr_t>(overlay().context()));
    EXPECT_EQ(ImGui::GetCurrentContext(), overlay().context());
    ImGui::DestroyContext(own);
}

}  // namespace
}  // namespace seatswap::test
