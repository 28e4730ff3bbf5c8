// The incompatible-plugin guard: no listed plugin loaded, one loaded with the
// user asked, one unloaded without asking, and the prompt's buttons and
// checkbox clicked with the mouse.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "emulator/drawing/imgui_overlay.h"
#include "emulator/display.h"
#include "tests/support/seatswap_host.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Console variable that makes the guard unload a listed plugin without asking. Tests set it to 1
// through the console or the checkbox.
constexpr const char* DoNotAsk = "takeOver_doNotAskForDisableOfIncompatiblePlugins";

class GuardTest : public testing::Test {
protected:
    void SetUp() override {
        // Each test starts with Seatswap loaded and the transcript cleared, so the log and the
        // executed lines checked later come only from the test itself.
        ASSERT_TRUE(host.loadSeatswap());
        host.forgetTranscript();
    }

    IncompatiblePluginGuard& guard() { return host.seatswap().guard; }

    // Searches the plugins the host has loaded for an exact name match.
    bool isLoaded(const std::string& name) {
        for (const auto& loaded : host->plugins().loaded())
            if (loaded->name == name) return true;
        return false;
    }

    seatswap::test::SeatswapHost host;
};

// Checks

TEST_F(GuardTest, NoListedPluginLoadedLetsTheCaptureGoOnAndDoesNothingElse) {
    // Near-misses in case, length and surrounding spaces. None of them may match, so matching is
    // on the exact name.
    for (const char* other : {"FloorGauge", "floorgauge2", "floorgaug", " floorgauge", "floorgauge "})
        host->addStandInPlugin(other);
    EXPECT_TRUE(guard().CheckIncompatiblePlugins());
    EXPECT_THAT(host.pluginLog(), IsEmpty());
    EXPECT_THAT(host.pluginLines(), IsEmpty());
    // "___" is the name held when no listed plugin was found.
    EXPECT_EQ(guard().incompatiblePluginName, "___");
    EXPECT_FALSE(guard().promptPending);
}

TEST_F(GuardTest, AListedPluginLoadedOpensThePromptWhenAskingIsWanted) {
    host->addStandInPlugin("kickoffclock");
    host->addStandInPlugin("floorgauge");
    // The check returns false to hold the capture back. It opens the menu with togglemenu and
    // leaves the plugin loaded until the user answers.
    EXPECT_FALSE(guard().CheckIncompatiblePlugins());
    EXPECT_THAT(host.pluginLog(), ElementsAre("found incompatiable plugin", "does ask for disable"));
    EXPECT_THAT(host.pluginLines(), ElementsAre("togglemenu Seatswap"));
    EXPECT_EQ(guard().incompatiblePluginName, "floorgauge");
    EXPECT_TRUE(guard().promptPending);
    EXPECT_TRUE(host->isMenuOpen("Seatswap"));
    EXPECT_TRUE(isLoaded("floorgauge"));
}

TEST_F(GuardTest, ACheckWhileThePromptIsPendingTogglesTheMenuAgain) {
    host->addStandInPlugin("floorgauge");
    guard().CheckIncompatiblePlugins();
    // Each check made while the prompt is pending runs togglemenu again, so this second one closes
    // the menu the first one opened.
    EXPECT_FALSE(guard().CheckIncompatiblePlugins());
    EXPECT_THAT(host.pluginLines(), ElementsAre("togglemenu Seatswap", "togglemenu Seatswap"));
    EXPECT_TRUE(guard().promptPending);
    EXPECT_FALSE(host->isMenuOpen("Seatswap"));
}

TEST_F(GuardTest, AListedPluginIsUnloadedAtOnceWhenTheUserChoseNotToBeAsked) {
    host->addStandInPlugin("floorgauge");
    // Setting the do-not-ask variable makes the next check unload instead of prompting. The
    // console's own lines are forgotten before that check.
    host->console(std::string(DoNotAsk) + " 1");
    host.forgetTranscript();
    EXPECT_FALSE(guard().CheckIncompatiblePlugins());
    // (The capture request that follows finds no replay here, and says so.)
    EXPECT_THAT(host.pluginLog(), ElementsAre("found incompatiable plugin", "floorgauge was disabled by Seatswap",
                                              "you must be in a replay to execute this command"));
    // After unloading, the guard issues "takeOver_replaySave 1" again so that the capture is
    // requested anew.
    EXPECT_THAT(host.pluginLines(), ElementsAre("plugin unload floorgauge", "takeOver_replaySave 1"));
    EXPECT_EQ(guard().incompatiblePluginName, "floorgauge");
    EXPECT_FALSE(guard().promptPending);
    EXPECT_FALSE(isLoaded("floorgauge"));
    EXPECT_FALSE(host->isMenuOpen("Seatswap"));
    // Gone now: the next check passes.
    host.forgetTranscript();
    EXPECT_TRUE(guard().CheckIncompatiblePlugins());
    EXPECT_THAT(host.pluginLog(), IsEmpty());
}

// The capture command meets the guard

TEST_F(GuardTest, ACaptureRequestInTheViewerWaitsForTheUsersAnswer) {
    host->openDefaultReplay();
    host->addStandInPlugin("floorgauge");
    host.forgetTranscript();
    host->console("takeOver_replaySave 1");
    EXPECT_THAT(host.pluginLog(), ElementsAre("found incompatiable plugin", "does ask for disable"));
    // Refused until the user answers: set back, so that the next request is a change and is heard.
    EXPECT_EQ(host->cvar("takeOver_replaySave"), "0");
    EXPECT_FALSE(host.seatswap().headerCaptured);
    // Compare the waiting-free case below, where this same count is 1.
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 0);
}

// The user answers with the console instead of the prompt: the moot question refuses nothing after.
TEST_F(GuardTest, APluginUnloadedFromTheConsoleLetsAConversionFromTheFilePlay) {
    host->openDefaultReplay();
    host->addStandInPlugin("floorgauge");
    // Conversion from file is chosen first. The convert request then meets the guard and leaves
    // the prompt pending.
    host->console("takeOver_convertFromFile 1");
    host->console("takeOver_convert 1");
    ASSERT_TRUE(guard().promptPending);
    host->console("plugin unload floorgauge");
    // With the plugin unloaded from the console, the same request clears the pending prompt
    // without asking again.
    host->console("takeOver_convert 1");
    EXPECT_FALSE(guard().promptPending);
    bool playing = false;
    // Up to 2400 single steps for takeOver_controllGame to become 1. The log is printed if it
    // never does.
    for (int i = 0; i < 2400 && !playing; ++i) {
        host->steps(1);
        playing = host->cvar("takeOver_controllGame") == "1";
    }
    EXPECT_TRUE(playing) << testing::PrintToString(host.pluginLog());
}

TEST_F(GuardTest, WithoutAskingTheCaptureRequestedAgainStarts) {
    host->openDefaultReplay();
    host->addStandInPlugin("floorgauge");
    host->console(std::string(DoNotAsk) + " 1");
    host.forgetTranscript();
    host->console("takeOver_replaySave 1");
    // The log must show the unload, then the temporary save made by the capture, in that order.
    // Later lines are not checked.
    const auto log = host.pluginLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "found incompatiable plugin");
    EXPECT_EQ(log[1], "floorgauge was disabled by Seatswap");
    EXPECT_THAT(log[2], HasSubstr("temporary replay saved to: "));
    EXPECT_THAT(host.pluginLines(), ElementsAre("plugin unload floorgauge", "takeOver_replaySave 1"));
    EXPECT_TRUE(host.seatswap().headerCaptured);
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 1);
    EXPECT_EQ(host->cvar("takeOver_replaySave"), "1");
}

// The prompt in the plugin's menu window, in the host's overlay

class MenuPromptTest : public GuardTest {
protected:
    void SetUp() override {
        GuardTest::SetUp();
        // Each menu test opens the prompt the way a capture request does. Two frames are then run
        // before the transcript is cleared, so only the click's effects are checked.
        host->openDefaultReplay();
        host->addStandInPlugin("floorgauge");
        host->console("takeOver_replaySave 1");
        ASSERT_TRUE(guard().promptPending);
        ASSERT_TRUE(host->isMenuOpen("Seatswap"));
        host->frames(2);
        host.forgetTranscript();
    }

    // The click lands two frames later; a few more let the window settle.
    void clickAndSettle(const std::string& text) {
        ASSERT_TRUE(host->click("Seatswap", text)) << "the menu window does not show '" << text << "'";
        host->frames(5);
    }

    // Uses the host's own disable helper instead of clicking by label.
    void clickDisableButton() { ASSERT_TRUE(host.clickDisableButton()); }

    // The lines the guard executed; the menu window may add its own after them.
    std::vector<std::string> firstLines(std::size_t count) {
        // Truncates to the first count lines; a shorter list is returned whole.
        auto lines = host.pluginLines();
        lines.resize(std::min(lines.size(), count));
        return lines;
    }
};

TEST_F(MenuPromptTest, DisablingThePluginUnloadsItAndLeavesTheRequestToTheUser) {
    clickDisableButton();
    EXPECT_THAT(firstLines(2), ElementsAre("plugin unload floorgauge", "togglemenu Seatswap"));
    EXPECT_THAT(host.pluginLog(), ElementsAre("floorgauge was disabled by Seatswap"));
    EXPECT_FALSE(guard().promptPending);
    EXPECT_FALSE(isLoaded("floorgauge"));
    EXPECT_EQ(host->cvar("takeOver_replaySave"), "0") << "the user's next request is a change";
}

TEST_F(MenuPromptTest, KeepingThePluginWithdrawsTheRequest) {
    clickAndSettle("do not disable floorgauge");
    EXPECT_THAT(firstLines(2), ElementsAre("takeOver_replaySave 0", "togglemenu Seatswap"));
    EXPECT_THAT(host.pluginLog(), IsEmpty());
    EXPECT_FALSE(guard().promptPending);
    EXPECT_TRUE(isLoaded("floorgauge"));
    EXPECT_EQ(host->cvar("takeOver_replaySave"), "0");
}

TEST_F(MenuPromptTest, TickingTheCheckboxKeepsThePromptUp) {
    // The checkbox only sets the variable. No line is executed, and both the prompt and the menu
    // stay open.
    clickAndSettle("do not ask again for disabling incompatible plugins");
    EXPECT_EQ(host->cvar(DoNotAsk), "1");
    EXPECT_TRUE(guard().promptPending);
    EXPECT_TRUE(host->isMenuOpen("Seatswap"));
    EXPECT_THAT(host.pluginLines(), IsEmpty());
}

// The prompt, drawn in an ImGui frame of the test's own and clicked with the mouse

// A screen with one window like the plugin's menu, the prompt drawn in it while
// pending, and a mouse that clicks where ImGui lays out the prompt's items.
class PromptScreen {
public:
    // Creates a private ImGui context with a fixed 1280x720 display and a 60 fps delta. Building
    // the font atlas through GetTexDataAsRGBA32 is required before NewFrame can run.
    PromptScreen() : context_(ImGui::CreateContext()) {
        ImGui::SetCurrentContext(context_);
        ImGuiIO& io = ImGui::GetIO();
        // Without an ini file, window positions are neither read from disk nor written to it
        // between runs.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 720);
        io.DeltaTime = 1.0f / 60;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    ~PromptScreen() { ImGui::DestroyContext(context_); }
    // The context is owned and destroyed once, so copying is deleted.
    PromptScreen(const PromptScreen&) = delete;
    PromptScreen& operator=(const PromptScreen&) = delete;

    // One frame; returns the text the frame showed in the window.
    std::string frame(IncompatiblePluginGuard& guard) {
        // Selects this context again each frame, in case another one became current.
        ImGui::SetCurrentContext(context_);
        ImGui::NewFrame();
        // The window is pinned to (10, 10) at 750x100 every frame, so the layout worked out by the
        // helpers below holds.
        ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(750, 100), ImGuiCond_Always);
        ImGui::Begin("Seatswap");
        // Logging captures the text that items draw into the context's buffer. The buffer is read
        // before LogFinish ends the capture.
        ImGui::LogToBuffer();
        if (guard.promptPending) guard.DrawDisablePrompt();
        std::string shown = context_->LogBuffer.c_str();
        ImGui::LogFinish();
        ImGui::End();
        ImGui::Render();
        return shown;
    }

    // Hovers, presses and releases over the item: it acts in the third frame.
    void click(IncompatiblePluginGuard& guard, const std::string& label, ImVec2 at) {
        // Frame one hovers and checks that the hover landed on the label's ID. Frame two presses,
        // frame three releases and the item acts, and frame four moves the mouse away so no hover
        // lingers.
        ImGuiIO& io = context_->IO;
        io.MousePos = at;
        frame(guard);
        // A failed ASSERT returns only from this helper, so the test's own checks then fail on the
        // click that never happened.
        ASSERT_EQ(context_->HoveredId, idOf(label)) << "the mouse is not over '" << label << "'";
        io.MouseDown[0] = true;
        frame(guard);
        io.MouseDown[0] = false;
        frame(guard);
        // The point (1000, 600) lies outside the 750x100 window placed at (10, 10).
        io.MousePos = ImVec2(1000, 600);
        frame(guard);
    }

    // Where ImGui 1.86 lays out the prompt: the text line, the two buttons on
    // one line, the checkbox below.
    ImVec2 disableButton(const std::string& name) const { return buttonCentre(0, "disable " + name); }
    ImVec2 keepButton(const std::string& name) const {
        // The keep button starts one disable-button width plus the horizontal item spacing to the
        // right of the cursor start.
        return buttonCentre(buttonWidth("disable " + name) + context_->Style.ItemSpacing.x, "do not disable " + name);
    }
    ImVec2 checkbox() const {
        const ImVec2 start = window()->DC.CursorStartPos;
        const float height = frameHeight();
        // The checkbox square's centre is half a frame height in from the left, one button row
        // plus vertical spacing below buttonsTop.
        return ImVec2(start.x + height / 2, buttonsTop() + height + context_->Style.ItemSpacing.y + height / 2);
    }

    // A filled rectangle of that colour is drawn around the point.
    bool drawsColourAt(const ImVec4& colour, ImVec2 at) const {
        // Looks for any vertex of exactly that colour within 200 pixels horizontally and 15 pixels
        // vertically of the point.
        const ImU32 wanted = ImGui::ColorConvertFloat4ToU32(colour);
        const ImDrawList* list = window()->DrawList;
        for (const ImDrawVert& v : list->VtxBuffer)
            if (v.col == wanted && std::abs(v.pos.x - at.x) < 200 && std::abs(v.pos.y - at.y) < 15) return true;
        return false;
    }

    ImGuiContext* context() const { return context_; }

private:
    ImGuiWindow* window() const { return ImGui::FindWindowByName("Seatswap"); }
    // An item's ID is its label hashed with the window's ID as seed, as for items placed directly
    // in the window.
    ImGuiID idOf(const std::string& label) const { return ImHashStr(label.c_str(), 0, window()->ID); }
    // Frame height is the font size plus vertical frame padding on both sides.
    float frameHeight() const { return context_->FontSize + context_->Style.FramePadding.y * 2; }
    // The buttons sit one text line below the cursor start: font size plus vertical item spacing.
    float buttonsTop() const { return window()->DC.CursorStartPos.y + context_->FontSize + context_->Style.ItemSpacing.y; }
    float buttonWidth(const std::string& label) const {
        // A button's width is its text width plus horizontal frame padding on both sides.
        return ImGui::CalcTextSize(label.c_str()).x + context_->Style.FramePadding.x * 2;
    }
    ImVec2 buttonCentre(float left, const std::string& label) const {
        const ImVec2 start = window()->DC.CursorStartPos;
        return ImVec2(start.x + left + buttonWidth(label) / 2, buttonsTop() + frameHeight() / 2);
    }

    ImGuiContext* context_;
};

class PromptTest : public GuardTest {
protected:
    void SetUp() override {
        GuardTest::SetUp();
        host->addStandInPlugin("floorgauge");
        guard().CheckIncompatiblePlugins();
        ASSERT_TRUE(guard().promptPending);
        // One frame is drawn so the window exists. Without it, window() would find no window and
        // the layout helpers could not run.
        screen.frame(guard());
        host.forgetTranscript();
    }

    PromptScreen screen;
};

TEST_F(PromptTest, ShowsTheQuestionTwoButtonsAndTheCheckbox) {
    const std::string shown = screen.frame(guard());
    EXPECT_THAT(shown, HasSubstr("the plugin floorgauge is unfortunatly incompatible with Seatswap do you want to "
                                 "disable floorgauge?"));
    EXPECT_THAT(shown, HasSubstr("disable floorgauge"));
    EXPECT_THAT(shown, HasSubstr("do not disable floorgauge"));
    EXPECT_THAT(shown, HasSubstr("[ ] do not ask again for disabling incompatible plugins"));
    // Green for disable and red for keep, each found near its own button's centre.
    EXPECT_TRUE(screen.drawsColourAt(ImVec4(0, 0.7f, 0, 1), screen.disableButton("floorgauge")));
    EXPECT_TRUE(screen.drawsColourAt(ImVec4(0.78f, 0, 0, 1), screen.keepButton("floorgauge")));
    // Both colours were for those buttons only.
    EXPECT_EQ(screen.context()->ColorStack.Size, 0);
    EXPECT_THAT(host.pluginLines(), IsEmpty());
}

TEST_F(PromptTest, TheDisableButtonUnloadsThePluginAndClosesTheMenu) {
    screen.click(guard(), "disable floorgauge", screen.disableButton("floorgauge"));
    EXPECT_THAT(host.pluginLines(), ElementsAre("plugin unload floorgauge", "togglemenu Seatswap"));
    EXPECT_THAT(host.pluginLog(), ElementsAre("floorgauge was disabled by Seatswap"));
    EXPECT_FALSE(guard().promptPending);
    EXPECT_FALSE(isLoaded("floorgauge"));
    EXPECT_FALSE(host->isMenuOpen("Seatswap"));
    // Once answered, the prompt is not drawn, so the frame shows no text.
    EXPECT_EQ(screen.frame(guard()), "");
}

TEST_F(PromptTest, TheKeepButtonWithdrawsTheCaptureRequestAndClosesTheMenu) {
    screen.click(guard(), "do not disable floorgauge", screen.keepButton("floorgauge"));
    EXPECT_THAT(host.pluginLines(), ElementsAre("takeOver_replaySave 0", "togglemenu Seatswap"));
    EXPECT_THAT(host.pluginLog(), IsEmpty());
    EXPECT_FALSE(guard().promptPending);
    EXPECT_TRUE(isLoaded("floorgauge"));
    EXPECT_FALSE(host->isMenuOpen("Seatswap"));
    // The next request asks again.
    EXPECT_FALSE(guard().CheckIncompatiblePlugins());
    EXPECT_TRUE(guard().promptPending);
}

TEST_F(PromptTest, TheCheckboxSetsTheSettingAtOnceAndThePromptStays) {
    const std::string label = "do not ask again for disabling incompatible plugins";
    screen.click(guard(), label, screen.checkbox());
    EXPECT_EQ(host->cvar(DoNotAsk), "1");
    EXPECT_TRUE(guard().promptPending);
    EXPECT_THAT(host.pluginLines(), IsEmpty());
    // The log shows the checkbox state as [x] or [ ].
    EXPECT_THAT(screen.frame(guard()), HasSubstr("[x] " + label));

    // A second click clears the setting again.
    screen.click(guard(), label, screen.checkbox());
    EXPECT_EQ(host->cvar(DoNotAsk), "0");
    EXPECT_THAT(screen.frame(guard()), HasSubstr("[ ] " + label));
}

TEST_F(PromptTest, AfterTickingTheCheckboxTheNextCheckUnloadsWithoutAsking) {
    screen.click(guard(), "do not ask again for disabling incompatible plugins", screen.checkbox());
    host.forgetTranscript();
    EXPECT_FALSE(guard().CheckIncompatiblePlugins());
    // The unload is followed by the capture request issued again, as in the console case above.
    EXPECT_THAT(host.pluginLines(), ElementsAre("plugin unload floorgauge", "takeOver_replaySave 1"));
    EXPECT_FALSE(isLoaded("floorgauge"));
}

}  // namespace
