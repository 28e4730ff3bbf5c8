// The parts of garage-emu that need no display nor terminal: what the host
// prints and says of commands that cannot act, the viewer's status pace, the
// real-time wait, completion, and where the window puts its lines.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/completion.h"
#include "app/host_output.h"
#include "app/real_time.h"
#include "app/script/help.h"
#include "app/seatswap_hints.h"
#include "app/viewer_status.h"
#include "app/window_layout.h"
#include "emulator/drawing/headless_frame.h"
#include "tests/support/seatswap_host.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// What the host prints

class HostOutputTest : public testing::Test {
protected:
    // The plugin has to load before the printer hook and the hints are attached. Every line the
    // host prints from here on lands in `printed`, in order. A failed ASSERT here stops SetUp
    // only; gtest then skips the test body.
    void SetUp() override {
        ASSERT_TRUE(host.loadSeatswap());
        garage_emu::PrintHostOutput(*host, [this](const std::string& line) { printed.push_back(line); });
        garage_emu::GiveSeatswapHints(*host);
    }
    // Detaches the printer added in SetUp, whose callback writes into this fixture's `printed`.
    void TearDown() override { garage_emu::StopHostOutput(*host); }

    // Lets the built-in replay be captured quickly and played back.
    void StartPlayback() {
        // Resolution 20 is the top of its range: the hint cases below clamp 500 to 20. The helper
        // ties that to a fast capture. runFor(15) gives the conversion time before
        // takeOver_controllGame is read. A failed ASSERT_EQ returns only from this helper, so the
        // calling test goes on and fails at a later check.
        host->openDefaultReplay();
        host->console("takeOver_resolution 20");
        host->console("takeOver_bindings 1");
        host->console("takeOver_convert 1");
        host->runFor(15);
        ASSERT_EQ(host->cvar("takeOver_controllGame"), "1");
    }

    // A fresh host per test. `.` calls the wrapper itself (loadSeatswap), and `->` reaches what it
    // points to (console, cvar, keys, log).
    seatswap::test::SeatswapHost host;
    // Tests clear this just before the action they check, so only that action's lines are
    // compared.
    std::vector<std::string> printed;
};

// The plugin sends the same command several times for one key. The printed output folds the
// repeats into one line with a count, while the command transcript keeps each one.
TEST_F(HostOutputTest, ALineThePluginRepeatsIsPrintedOnceWithACount) {
    StartPlayback();
    printed.clear();
    // Cleared right before the key, so the playback's own output from StartPlayback is not
    // counted.
    ASSERT_TRUE(host->pressKey("Down"));
    // Four cars: back to the previous one is three switches forward.
    EXPECT_THAT(printed, ElementsAre("  plugin> takeOver_switchPlayer 1 (3 times)"));
    // Counts exact matches of the command line in the transcript: three sends, not one folded
    // entry.
    const std::vector<std::string> commands = host->commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "takeOver_switchPlayer 1"), 3)
        << "the transcript keeps every one";
}

// Each command typed where it cannot act logs exactly one hint, and nothing when it can act or is
// only a query. Out-of-range values get one line naming the bound used instead.
TEST_F(HostOutputTest, ACommandThatCannotActWhereTheGameStandsGetsOneHint) {
    // One console line and the log text it is expected to add.
    struct Case {
        const char* line;
        const char* hint;  // empty: none
    };
    // In the menus, then in the viewer.
    const Case inTheMenus[] = {
        {"takeOver_convert 1", "takeOver_convert acts in the replay viewer"},
        {"takeOver_openReplay 1", "takeOver_openReplay acts after a capture (takeOver_convert 1 in the replay viewer)"},
        {"takeOver_skip 10", "takeOver_skip acts during a playback"},
        {"takeOver_skip 0", ""},
        {"takeOver_jump -1", "takeOver_jump acts during a playback"},
        {"takeOver_resolution 500", "takeOver_resolution: 500 is above 20; it is 20"},
        {"takeOver_resolution 0", "takeOver_resolution: 0 is below 0.01; it is 0.01"},
        {"takeOver_resolution 3", ""},
        {"takeOver_pause", "takeOver_pause = \"0\""},  // its value, no hint
    };
    // After openDefaultReplay the game is in the viewer but no playback runs, so playback commands
    // still hint. A line with `;` runs both commands, and each adds its own hint.
    const Case inTheViewer[] = {
        {"takeOver_switchPlayer 1", "takeOver_switchPlayer acts during a playback"},
        {"takeOver_takeOver 1", "takeOver_takeOver acts during a playback"},
        {"takeOver_retry 1", "takeOver_retry acts while you drive a car taken over (takeOver_takeOver 1)"},
        {"takeOver_switchBack 1; takeOver_pause 1", "takeOver_switchBack acts during a playback|takeOver_pause acts during a playback"},
    };
    // Compares only the log lines this console line added, joined with `|`. No lines gives "",
    // which matches a case with no hint. Two hints give "first|second", as in the switchBack/pause
    // case.
    const auto check = [&](const Case& c) {
        const auto before = host->log().size();
        printed.clear();
        host->console(c.line);
        const std::vector<std::string> log = host->log();
        // The size taken before the line is an index into the new log, cast for iterator
        // arithmetic.
        std::vector<std::string> logged(log.begin() + static_cast<std::ptrdiff_t>(before), log.end());
        std::string joined;
        for (const auto& line : logged) joined += (joined.empty() ? "" : "|") + line;
        EXPECT_EQ(joined, c.hint) << c.line;
    };
    // Menus first: the host starts there, before any replay is opened.
    for (const Case& c : inTheMenus) check(c);
    // Moves the game into the viewer for the second list of cases.
    host->openDefaultReplay();
    // These run in the viewer, without a playback.
    for (const Case& c : inTheViewer) check(c);
    // Asked directly with the command split into words, the hint function gives nothing, because
    // convert does act in the viewer.
    EXPECT_FALSE(garage_emu::SeatswapHint(*host, {"takeOver_convert", "1"}, 0)) << "the viewer is where it acts";
}

// Once a playback runs, none of its commands logs an " acts " hint, whatever it does otherwise.
TEST_F(HostOutputTest, InAPlaybackItsCommandsActWithoutAHint) {
    StartPlayback();
    // Only log lines added after this point are checked.
    const auto before = host->log().size();
    for (const char* line : {"takeOver_skip 10", "takeOver_jump 1", "takeOver_switchPlayer 1", "takeOver_takeOver 1",
                             "takeOver_retry 1", "takeOver_pause 1", "takeOver_openReplay 1"})
        host->console(line);
    const std::vector<std::string> log = host->log();
    for (std::size_t i = before; i < log.size(); ++i) EXPECT_THAT(log[i], testing::Not(HasSubstr(" acts ")));
}

// The viewer's status during a capture

TEST(ViewerStatusTest, OnAPipeEachTenthOnceOnATerminalEachChange) {
    // The same capture twice: once paced for a pipe, once for a terminal.
    for (const bool terminal : {false, true}) {
        seatswap::test::SeatswapHost host;
        host->openDefaultReplay();
        // Speed 3 plays the 1:30 replay in 30 s, which is what the status line names ("at 3x").
        host->viewer()->gameSpeed = 3;
        garage_emu::ViewerStatusPacer pacer(terminal);
        std::vector<std::string> told;
        // Steps one frame at a time up to the last frame, asking the pacer after each one.
        while (host->viewer()->currentFrame() + 1 < host->viewer()->numFrames()) {
            host->frames(1);
            // `due` gives a status only when one should be shown now.
            if (auto status = pacer.due(*host)) told.push_back(*status);
        }
        // On a terminal the line is rewritten in place as the time changes, so many more updates
        // are told.
        if (terminal) {
            EXPECT_GT(told.size(), 20u) << "the line in place follows the clock";
        } else {
            // On a pipe, one line per tenth of 1:30, which is 9 s of replay each. The ten lines
            // run from 0:00 to 1:21, and none is told at the very end.
            EXPECT_EQ(told.size(), 10u) << testing::PrintToString(told);
            EXPECT_THAT(told.front(), HasSubstr("replay 0:00 of 1:30 at 3x"));
            EXPECT_THAT(told.back(), HasSubstr("replay 1:21 of 1:30"));
        }
    }
}

// The interactive console's wait

TEST(RealTimeWaitTest, TheWaitEndsWhenTheWallClockHasGoneThatFar) {
    // A fake wall clock that only the idle callback moves, so the test never sleeps.
    double wall = 0;
    garage_emu::RealTimePacer pacer([&wall] { return wall; });
    int frames = 0, idles = 0;
    // The third argument runs n frames and the fourth is called while waiting. Returning false
    // from the fourth ends the wait early. Each idle here moves the clock 4 ms.
    const int run = garage_emu::WaitRealTime(pacer, 2.0, [&](int n) { frames += n; },
                                             [&] { wall += 0.004, ++idles; return true; });
    // 2 s at 60 frames a second is 120 frames, run in step with the clock.
    EXPECT_EQ(run, 120);
    EXPECT_EQ(frames, 120);
    // The clock ends within a few 4 ms idles of 2 s, so frames never ran ahead of the wall clock.
    EXPECT_NEAR(wall, 2.0, 0.02) << "the game did not run ahead of the clock";

    // Ctrl-C ends it early.
    int left = 0;
    // The idle callback returns false on its tenth call, after at most 1 s more of clock. That
    // keeps the run well below the 300 frames of a full 5 s.
    EXPECT_LT(garage_emu::WaitRealTime(pacer, 5.0, [](int) {}, [&] { wall += 0.1; return ++left < 10; }), 300);
}

// Help and completion

TEST(HelpTest, NearNamesAreOfferedAndFarOnesAreNot) {
    // A swap ("wiat"), a dropped letter ("bnd") and a case change plus swap all count as near. A
    // name with nothing close ("fly") gives "".
    const std::vector<std::string> names{"wait", "bind", "takeOver_resolution", "takeOver_skip", "press"};
    EXPECT_EQ(garage_emu::script::NearestName("wiat", names), "wait");
    EXPECT_EQ(garage_emu::script::NearestName("bnd", names), "bind");
    EXPECT_EQ(garage_emu::script::NearestName("takeover_resolutoin", names), "takeOver_resolution");
    EXPECT_EQ(garage_emu::script::NearestName("fly", names), "");
    // The suggestion comes with its leading space and parentheses, ready to append to an error
    // line.
    EXPECT_EQ(garage_emu::script::DidYouMean("prss", names), " (did you mean press?)");
}

// Every console command, plus the program's own words that the console does not list, has help
// text and no error.
TEST(HelpTest, EveryTopicAndEveryCommandTheConsoleKnowsIsTold) {
    seatswap::test::SeatswapHost host;
    ASSERT_TRUE(host.loadSeatswap());
    std::vector<std::string> names = host->consoleState().commandNames();
    // Words handled by the program rather than the plugin console, so they are added by hand.
    names.insert(names.end(), {"quit", "exit", "clear", "keys", "vars", "script"});
    for (const std::string& name : names) {
        std::ostringstream out;
        EXPECT_EQ(garage_emu::script::TellHelp(*host, name, out), "") << name;
        EXPECT_FALSE(out.str().empty()) << name;
    }
    // An empty topic gives the first help page.
    std::ostringstream first;
    garage_emu::script::TellHelp(*host, "", first);
    const std::string text = first.str();
    // The page must fit a 40-row terminal with the prompt and the typed line.
    EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 38) << "with the prompt and the line typed, 40 rows";
    for (const char* topic : {"help keys", "help vars", "help script"}) EXPECT_THAT(text, HasSubstr(topic));
}

// Several matches leave the typed text as it is and list them. A single match is completed with a
// trailing space.
TEST(CompletionTest, SeveralNamesThatFitAreListed) {
    seatswap::test::SeatswapHost host;
    ASSERT_TRUE(host.loadSeatswap());
    const garage_emu::Completion several = garage_emu::CompleteTyped(*host, "takeOver_switch");
    EXPECT_EQ(several.line, "takeOver_switch");
    EXPECT_THAT(several.candidates, ElementsAre("takeOver_switchBack", "takeOver_switchPlayer"));
    const garage_emu::Completion one = garage_emu::CompleteTyped(*host, "cle");
    EXPECT_EQ(one.line, "clear ");
    EXPECT_TRUE(one.candidates.empty());
    // After "help " the topic names are completed too.
    EXPECT_EQ(garage_emu::CompleteTyped(*host, "help scri").line, "help script ");
}

// The window's layout, measured with the renderer's own font

class WindowLayoutTest : public testing::Test {
protected:
    // A 320x240 frame, used only for its renderer's font metrics.
    emu::HeadlessFrame frame{{320, 240}};
    // Sizes text with the same font the window draws with, so the layout tests measure what is
    // really drawn.
    garage_emu::TextMeasure measure = [this](const emu::DrawString& text) { return frame.renderer().textBox(text); };
};

// At each width, every help line fits between the two margins. All key hints appear somewhere, and
// at 1920 they fit on one line.
TEST_F(WindowLayoutTest, TheHelpLineFitsEveryWindowWidth) {
    for (const int width : {320, 640, 800, 1024, 1280, 1920}) {
        const auto lines = garage_emu::HelpLines(width, measure);
        for (const std::string& line : lines)
            EXPECT_LE(measure({line, garage_emu::HelpTextScale, garage_emu::HelpTextScale}).X, width - 2 * garage_emu::Margin)
                << width << ": " << line;
        std::string all;
        for (const std::string& line : lines) all += line + " ";
        for (const char* key : {"W/S throttle", "takeOver_bindings 1", "F1 console", "Esc quit"})
            EXPECT_THAT(all, HasSubstr(key)) << width;
        if (width >= 1920) {
            EXPECT_EQ(lines.size(), 1u);
        }
    }
}

// The console panel sits between the help notes and the HUD at every window size. With no HUD
// drawn, it shows all 8 lines.
TEST_F(WindowLayoutTest, TheConsolePanelStaysAboveTheHud) {
    // The HUD as on 1280x720: texts from y 613, the timeline at y 640, scaled to the window.
    for (const Vector2 size : {Vector2{1280, 720}, Vector2{800, 600}, Vector2{320, 240}}) {
        emu::CanvasRecorder scaled(size);
        // Scales the 720-row HUD positions to this height, e.g. y 613 becomes 204 at 240 rows.
        const double k = size.Y / 720.0;
        scaled.SetPosition({433, int(613 * k)});
        scaled.DrawString("0:20/1:30", 1, 1, true, false);
        scaled.DrawLine({307, int(640 * k)}, {973, int(640 * k)}, 4);
        const auto layout = garage_emu::LayOut(size, measure);
        // The panel starts below the notes, and the recorded HUD calls tell it where to stop.
        const auto panel = garage_emu::PlaceConsolePanel(size, layout.notesTop + layout.noteHeight, scaled.calls(), 8, measure);
        // A 4-pixel gap is kept above the HUD text.
        EXPECT_LE(panel.bottom, int(613 * k) - 4) << size.X;
        EXPECT_GE(panel.top, layout.notesTop) << "under the help line";
        // Smaller windows may show fewer lines. From 600 rows up, all 8 fit.
        if (size.Y >= 600) {
            EXPECT_EQ(panel.linesShown, 8u) << size.X;
        }
    }
    const auto none = garage_emu::PlaceConsolePanel({1280, 720}, 60, {}, 8, measure);
    EXPECT_EQ(none.linesShown, 8u);
}

// Each drawn string gets a plate of two triangles just before it, covering at least the text's
// measured box. The line drawn with it gets none.
TEST_F(WindowLayoutTest, EveryTextStandsOnAPlateOfItsOwn) {
    emu::CanvasRecorder canvas({1280, 720});
    canvas.SetPosition({100, 50});
    canvas.DrawString("0:20/1:30", 1.5f, 1.5f, true, false);
    canvas.DrawLine({0, 60}, {1280, 60}, 2);
    const auto plated = garage_emu::WithTextPlates(canvas.calls(), measure);
    // One string among the calls, so exactly two calls are added.
    ASSERT_EQ(plated.size(), canvas.calls().size() + 2);
    const auto* a = std::get_if<emu::FillTriangle>(&plated[1]);
    const auto* b = std::get_if<emu::FillTriangle>(&plated[2]);
    ASSERT_TRUE(a && b) << "the plate comes before its text";
    ASSERT_TRUE(std::holds_alternative<emu::DrawString>(plated[3]));
    const Vector2 box = measure({"0:20/1:30", 1.5f, 1.5f});
    // The bounding box of the first triangle, which must cover the text's box from its position at
    // (100, 50).
    const int left = std::min({a->a.X, a->b.X, a->c.X}), top = std::min({a->a.Y, a->b.Y, a->c.Y});
    const int right = std::max({a->a.X, a->b.X, a->c.X}), bottom = std::max({a->a.Y, a->b.Y, a->c.Y});
    EXPECT_LE(left, 100);
    EXPECT_LE(top, 50);
    EXPECT_GE(right, 100 + box.X);
    EXPECT_GE(bottom, 50 + box.Y);
}

// In the viewer there is no note. After leaving the game, the note says the game is in the menus.
TEST(WindowNoteTest, AfterLeavingTheWindowSaysTheGameIsInTheMenus) {
    seatswap::test::SeatswapHost host;
    host->openDefaultReplay();
    EXPECT_FALSE(garage_emu::WhereTheGameIsNote(*host));
    host->leaveGame();
    const auto note = garage_emu::WhereTheGameIsNote(*host);
    ASSERT_TRUE(note);
    EXPECT_THAT(*note, HasSubstr("in the menus"));
}

}  // namespace
