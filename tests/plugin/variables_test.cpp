// The twenty-seven variables and the default key bindings.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/seatswap_host.h"

using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

// One row per variable as it stands right after load: the default is also the current value, and
// every variable carries both a minimum and a maximum.
struct VariableCase {
    const char* name;
    const char* value;
    float min;
    float max;
    bool listed;
    bool persistent;
    const char* description;
};

// The rows follow registration order, and the test compares the two lists index by index, so a new
// variable must be inserted here at the same position it is registered. Descriptions are compared
// verbatim, including their spelling.
const VariableCase Variables[] = {
    {"takeOver_replaySave", "0", 0, 1, true, false, "Starts saving the replay for private match"},
    {"takeOver_privateMatch", "0", 0, 1, true, false, "Starts a private Match"},
    {"takeOver_botSpawn", "0", 0, 1, true, false, "Spawns right amount of bots"},
    {"takeOver_controllGame", "0", 0, 1, true, false, "replays the replay as Seatswap"},
    {"takeOver_switchPlayer", "0", 0, 1, true, false, "switches the player you are spectating"},
    {"takeOver_switchBack", "0", 0, 1, true, false, "switches back to the player you where previosly spectating"},
    {"takeOver_takeOver", "0", 0, 1, true, false, "lets the player take controll of current spectated car"},
    {"takeOver_skip", "0", -2000, 2000, true, false, "skips given amount of seconds"},
    {"takeOver_bindings", "0", 0, 1, true, false, "binds standard binds"},
    {"takeOver_convert", "0", 0, 1, true, false, "converts replays into Seatswaps"},
    {"takeOver_openReplay", "0", 0, 1, true, false, "opens saved Seatswap"},
    {"takeOver_autoConvert", "0", 0, 1, true, true, "automaticly converts replays into Seatswaps"},
    {"takeOver_doNotAskForDisableOfIncompatiblePlugins", "0", 0, 1, true, true,
     "asks for disableing plugins by Seatswap"},
    {"takeOver_pause", "0", 0, 1, true, false, "pauses replay"},
    {"takeOver_inputToUnpause", "1", 0, 1, true, true, "unpauses replay when tookOver via controller input"},
    {"takeOver_resolution", "3", 0.01f, 20, true, true,
     "resolution how the replay is converted (lower better Resolution->slower Conversion)"},
    {"takeOver_limitedBoost", "1", 0, 1, true, true, "limits boost in Seatswaps"},
    {"takeOver_showHud", "1", 0, 1, true, true, "shows hud in Seatswaps"},
    {"takeOver_convertKeyframes", "0", 0, 1, true, true, "only converts the replay for the keyframe sequences"},
    {"takeOver_timeBeforKeyframe", "20", 0, 1200, true, true, "time that is converted before the keyframe"},
    {"takeOver_timeAfterKeyframe", "5", 0, 1200, true, true, "time  that is converted after the keyframe"},
    {"takeOver_disableGoal", "1", 0, 1, false, true, "disables the goal"},
    {"takeOver_convertFromFile", "0", 0, 1, true, true,
     "converts from the exported replay file in one go instead of playing the replay through"},
    {"takeOver_jump", "0", -1, 1, true, false,
     "jumps to the next (1) or previous (-1) goal or keyframe, takeOver_jumpLead seconds before it"},
    {"takeOver_jumpLead", "3", 0, 30, true, true, "seconds of replay a jump lands before its goal or keyframe"},
    {"takeOver_retry", "0", 0, 1, true, false, "hands the car back and takes it over again at the same moment"},
    {"takeOver_ghostSeconds", "3", 0, 10, true, true,
     "seconds of the recorded car's line shown ahead while you drive (0: none)"},
};

// The eighteen lines takeOver_bindings 1 sends, in order. The D-pad lines run the game's default_
// action first and then the plugin command. Each keyboard key mirrors one controller button, and
// the jump and retry lines come last.
const std::vector<std::string> DefaultBindings = {
    "bind XboxTypeS_DPad_Right 'default_right; takeOver_skip 10'",
    "bind XboxTypeS_DPad_Left 'default_left; takeOver_skip -5'",
    "bind XboxTypeS_DPad_Up 'default_up; takeOver_switchPlayer 1'",
    "bind XboxTypeS_DPad_Down 'default_down; takeOver_switchBack 1'",
    "bind XboxTypeS_Back 'toggle takeOver_takeOver 1 0'",
    "bind XboxTypeS_LeftThumbStick 'toggle takeOver_pause 1 0'",
    "bind Right 'takeOver_skip 10'",
    "bind Left 'takeOver_skip -5'",
    "bind Up 'takeOver_switchPlayer 1'",
    "bind Down 'takeOver_switchBack 1'",
    "bind V 'toggle takeOver_takeOver 1 0'",
    "bind B 'toggle takeOver_pause 1 0'",
    "bind XboxTypeS_RightShoulder 'takeOver_jump 1'",
    "bind XboxTypeS_LeftShoulder 'takeOver_jump -1'",
    "bind XboxTypeS_RightThumbStick 'takeOver_retry 1'",
    "bind PageDown 'takeOver_jump 1'",
    "bind PageUp 'takeOver_jump -1'",
    "bind R 'takeOver_retry 1'",
};

class VariablesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.loadSeatswap());
        // The transcript is cleared after load, so pluginLines holds only what each test triggers
        // and not the description line load logs.
        host.forgetTranscript();
    }
    seatswap::test::SeatswapHost host;
};

// The host lists its variables in registration order. Comparing both the value and the default
// against the row shows that load changes no variable, including the persistent ones, on a fresh
// host.
TEST_F(VariablesTest, AllTwentySevenAreRegisteredInOrderWithTheirDefinitions) {
    const auto all = host->cvars().all();
    ASSERT_EQ(all.size(), std::size(Variables));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const VariableCase& expected = Variables[i];
        const emu::CvarDefinition& d = all[i]->definition;
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(d.name, expected.name);
        EXPECT_EQ(all[i]->value, expected.value);
        EXPECT_EQ(d.defaultValue, expected.value);
        EXPECT_EQ(d.description, expected.description);
        EXPECT_TRUE(d.hasMin);
        EXPECT_TRUE(d.hasMax);
        EXPECT_EQ(d.min, expected.min);
        EXPECT_EQ(d.max, expected.max);
        EXPECT_EQ(d.listed, expected.listed);
        EXPECT_EQ(d.persistent, expected.persistent);
    }
}

// The plugin puts takeOver_bindings back to 0 after sending. The console ends up with eighteen
// bindings, one for each key.
TEST_F(VariablesTest, BindingsSendsTheEighteenLinesInOrderAndResetsItself) {
    host->console("takeOver_bindings 1");
    EXPECT_THAT(host.pluginLines(), ElementsAreArray(DefaultBindings));
    EXPECT_EQ(host->cvar("takeOver_bindings"), "0");
    EXPECT_EQ(host->consoleState().bindings().size(), DefaultBindings.size());
}

// Zero sends nothing. Because each request resets the variable to 0, two 1s in a row are two
// changes, and the whole set is sent twice: thirty-six lines.
TEST_F(VariablesTest, BindingsSendsTheWholeSetEachTimeAndNothingForZero) {
    host->console("takeOver_bindings 0");
    EXPECT_THAT(host.pluginLines(), IsEmpty());
    host->console("takeOver_bindings 1");
    host->console("takeOver_bindings 1");
    std::vector<std::string> twice = DefaultBindings;
    twice.insert(twice.end(), DefaultBindings.begin(), DefaultBindings.end());
    EXPECT_THAT(host.pluginLines(), ElementsAreArray(twice));
}

// V and XboxTypeS_Back share the same 'toggle takeOver_takeOver 1 0' line, so V sets 1 and Back
// flips it back to 0. For the D-pad right the last game command is default_right; the
// takeOver_skip that follows it is not among the game commands.
TEST_F(VariablesTest, TheBoundKeysSendThePluginsCommands) {
    host->console("takeOver_bindings 1");
    host->pressKey("V");
    EXPECT_EQ(host->cvar("takeOver_takeOver"), "1");
    host->pressKey("XboxTypeS_Back");
    EXPECT_EQ(host->cvar("takeOver_takeOver"), "0");
    host->pressKey("B");
    EXPECT_EQ(host->cvar("takeOver_pause"), "1");
    host->pressKey("XboxTypeS_DPad_Right");
    EXPECT_EQ(host->gameCommands().back(), "default_right");
}

}  // namespace
