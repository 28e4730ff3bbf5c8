/*
 * Tests the emulator's console and its variable registry: how a typed line is cut into commands
 * and words, how a variable's text reads as float, int and bool, and how the registry clamps
 * numbers, refuses non-numbers and calls change handlers. Handlers may set other variables and
 * re-enter one another, and by default a set that leaves the text unchanged calls no handler.
 * Persistent variables are saved to a file and come back when a new registry using the same file
 * registers them; bad lines and bad values are reported once and skipped. The console runs
 * commands, toggles and key bindings, and keeps a transcript, a log and the list of commands run,
 * each line tagged with its owner.
 */
#include "emulator/console/console.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "emulator/console/command_line.h"
#include "emulator/console/cvar_registry.h"
#include "tests/support/temp_folder.h"

using testing::ElementsAre;

namespace emu {
namespace {

// Reading a typed line

struct SplitCase {
    const char* line;
    // The pieces in order, trimmed, with empty pieces left out.
    std::vector<std::string> commands;
};

class SplitCommandsTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandsTest, CutsAtSemicolonsOutsideQuotes) {
    EXPECT_EQ(SplitCommands(GetParam().line), GetParam().commands);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SplitCommandsTest,
    testing::Values(SplitCase{"takeOver_skip 10", {"takeOver_skip 10"}},
                    SplitCase{"default_right; takeOver_skip 10", {"default_right", "takeOver_skip 10"}},
                    SplitCase{"bind Right 'a; b'; unbind Left", {"bind Right 'a; b'", "unbind Left"}},
                    SplitCase{" ;; x ; ", {"x"}}, SplitCase{"", {}},
                    SplitCase{"say \"a;b\"", {"say \"a;b\""}}));

TEST(SplitWordsTest, KeepsQuotedWordsWhole) {
    // The quotes are removed, and the quoted text is one word, spaces, '?' and '=' included.
    EXPECT_THAT(SplitWords("bind XboxTypeS_Back 'toggle takeOver_takeOver 1 0'"),
                ElementsAre("bind", "XboxTypeS_Back", "toggle takeOver_takeOver 1 0"));
    EXPECT_THAT(SplitWords("unreal_command 'open Stadium_P?Game=TAGame.GameInfo_Soccar_TA'"),
                ElementsAre("unreal_command", "open Stadium_P?Game=TAGame.GameInfo_Soccar_TA"));
    // Empty quotes still give an empty word.
    EXPECT_THAT(SplitWords("x ''"), ElementsAre("x", ""));
}

// Values and their readings

struct ReadingCase {
    const char* text;
    float asFloat;
    int asInt;
    bool asBool;
};

class CvarReadingTest : public testing::TestWithParam<ReadingCase> {};

TEST_P(CvarReadingTest, ReadsTextAsFloatIntAndBool) {
    EXPECT_EQ(CvarFloat(GetParam().text), GetParam().asFloat);
    EXPECT_EQ(CvarInt(GetParam().text), GetParam().asInt);
    EXPECT_EQ(CvarBool(GetParam().text), GetParam().asBool);
}

// The int reading truncates toward zero, so 2.9 gives 2 and -0.5 gives 0. The bool reading follows
// the float, so 0.01 and -0.5 are true. Text that is no number reads as 0 and false.
INSTANTIATE_TEST_SUITE_P(Texts, CvarReadingTest,
                         testing::Values(ReadingCase{"1", 1, 1, true}, ReadingCase{"0", 0, 0, false},
                                         ReadingCase{"-5", -5, -5, true}, ReadingCase{"2.9", 2.9f, 2, true},
                                         ReadingCase{"-0.5", -0.5f, 0, true}, ReadingCase{"abc", 0, 0, false},
                                         ReadingCase{"", 0, 0, false}, ReadingCase{"0.01", 0.01f, 0, true}));

class CvarRegistryTest : public testing::Test {
protected:
    // The flags just ahead of min and max turn each bound on; the unbounded variable below has
    // both set to false. The last flag makes the value persist.
    CvarId add(const std::string& name, const std::string& value, float min, float max) {
        return registry.registerCvar(1, {name, value, "", true, true, min, true, max, false});
    }
    CvarRegistry registry;
};

TEST_F(CvarRegistryTest, ClampsIntoTheRange) {
    const CvarId skip = add("takeOver_skip", "0", -2000, 2000);
    const CvarId resolution = add("takeOver_resolution", "3", 0.01f, 20);
    // 5000 clamps to the max, and the stored text is the clamped number, not the text that was
    // set.
    registry.set(skip, "5000");
    EXPECT_EQ(registry.get(skip)->value, "2000");
    registry.set(skip, "-99999");
    EXPECT_EQ(registry.get(skip)->value, "-2000");
    registry.set(resolution, "0");
    // 0 clamps to 0.01, and the text written back reads as exactly 0.01f.
    EXPECT_EQ(registry.get(resolution)->value, "0.01");
    EXPECT_EQ(CvarFloat(registry.get(resolution)->value), 0.01f);
    registry.set(resolution, "7.5");
    EXPECT_EQ(registry.get(resolution)->value, "7.5");
}

TEST_F(CvarRegistryTest, HandlersRunNestedBeforeTheSetterReturns) {
    const CvarId first = add("first", "0", 0, 1);
    const CvarId second = add("second", "0", 0, 1);
    std::vector<std::string> calls;
    registry.addHandler(1, first, [&](const std::string& old, CvarId id) {
        calls.push_back("first " + old + "->" + registry.get(id)->value);
        registry.set(second, "1");
        calls.push_back("first done");
    });
    registry.addHandler(1, second, [&](const std::string& old, CvarId) {
        calls.push_back("second " + old);
        registry.set(first, "0");  // a reset from inside re-enters the first handler
    });
    // First's handler sees 0->1 and sets second. Second's handler sees old 0 and resets first,
    // re-entering first's handler, which logs 1->0 and then its own first done. The outer call
    // ends with another first done.
    registry.set(first, "1");
    // The nested call of the first handler finds the second variable already 1: no change there.
    EXPECT_THAT(calls, ElementsAre("first 0->1", "second 0", "first 1->0", "first done", "first done"));
}

TEST_F(CvarRegistryTest, AssigningTheSameValueIsNoChange) {
    const CvarId v = add("v", "0", 0, 1);
    int calls = 0;
    registry.addHandler(1, v, [&](const std::string&, CvarId) { ++calls; });
    // Set to the value it already holds, so no handler call.
    registry.set(v, "0");
    registry.set(v, "1");
    registry.set(v, "1");
    registry.set(v, "5");  // clamped to 1: still no change
    // Only the 0 to 1 change reached the handler.
    EXPECT_EQ(calls, 1);
}

// A typo must not become a value that reads as 0: the capture speed would be
// 0, and a capture would never end.
class NotANumberTest : public CvarRegistryTest, public testing::WithParamInterface<const char*> {};

TEST_P(NotANumberTest, IsRefusedWithOneErrorAndTheValueStays) {
    std::vector<std::string> errors;
    registry.onError = [&](const std::string& text) { errors.push_back(text); };
    const CvarId resolution = add("takeOver_resolution", "3", 0.01f, 20);
    int calls = 0;
    registry.addHandler(1, resolution, [&](const std::string&, CvarId) { ++calls; });
    // The set reports false, the text stays and no handler runs.
    EXPECT_FALSE(registry.set(resolution, GetParam()));
    EXPECT_EQ(registry.get(resolution)->value, "3");
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(errors.size(), 1u);
    // The report is a single line naming the variable, even for the typo that is itself a newline.
    EXPECT_EQ(errors[0].find('\n'), std::string::npos);
    EXPECT_THAT(errors[0], testing::HasSubstr("takeOver_resolution"));
}

INSTANTIATE_TEST_SUITE_P(Typos, NotANumberTest,
                         testing::Values("abc", "nan", "inf", "-inf", "1e40", "-1e40", "", "3abc", "\n"));

TEST_F(CvarRegistryTest, AVariableWithoutARangeKeepsText) {
    // Both bound flags are false, so the value is free text and abc is kept instead of refused.
    const CvarId free = registry.registerCvar(1, {"free", "", "", true, false, 0, false, 0, false});
    EXPECT_TRUE(registry.set(free, "abc"));
    EXPECT_EQ(registry.get(free)->value, "abc");
}

TEST_F(CvarRegistryTest, AHostThatCallsOnEverySetCallsForTheSameValueToo) {
    // Handlers are then also called for sets that leave the text as it was.
    registry.setSameValue(SameValue::Call);
    const CvarId v = add("v", "0", 0, 1);
    std::vector<std::string> olds;
    registry.addHandler(1, v, [&](const std::string& old, CvarId) { olds.push_back(old); });
    registry.set(v, "0");
    registry.set(v, "1");
    registry.set(v, "5");  // clamped to 1
    // The old values are 0 from the set to 0, 0 from the set to 1, and 1 from the set to 5, which
    // is clamped to 1.
    EXPECT_THAT(olds, ElementsAre("0", "0", "1"));
}

TEST(CvarPersistenceTest, PersistentValuesComeBackAfterARestart) {
    seatswap::test::TempFolder folder;
    // The cfg folder does not exist yet, so saving must create it.
    const auto file = folder.path() / "cfg" / "persistent.cfg";
    {
        // This registry lives only inside the block, so it is gone before the second one reads the
        // file.
        CvarRegistry registry;
        registry.setPersistenceFile(file);
        const CvarId kept = registry.registerCvar(1, {"kept", "0", "", true, true, 0, true, 1, true});
        const CvarId lost = registry.registerCvar(1, {"lost", "0", "", true, true, 0, true, 1, false});
        registry.set(kept, "1");
        registry.set(lost, "1");
    }
    CvarRegistry registry;
    registry.setPersistenceFile(file);
    const CvarId kept = registry.registerCvar(1, {"kept", "0", "", true, true, 0, true, 1, true});
    const CvarId lost = registry.registerCvar(1, {"lost", "0", "", true, true, 0, true, 1, false});
    // Only the persistent variable comes back; lost is at its default again.
    EXPECT_EQ(registry.get(kept)->value, "1");
    EXPECT_EQ(registry.get(lost)->value, "0");
}

// The console

class ConsoleTest : public testing::Test {
protected:
    // The console is built on this registry, so the variables registered here are the ones its
    // lines set.
    ConsoleTest() : console(registry) {
        pause = registry.registerCvar(1, {"takeOver_pause", "0", "", true, true, 0, true, 1, false});
        skip = registry.registerCvar(1, {"takeOver_skip", "0", "", true, true, -2000, true, 2000, false});
        // A plain command that only records that it ran.
        console.registerCommand("default_right", [this](Owner, const std::vector<std::string>&) {
            ran.push_back("default_right");
        });
    }
    std::string value(CvarId id) { return registry.get(id)->value; }

    CvarRegistry registry;
    Console console;
    CvarId pause = 0;
    CvarId skip = 0;
    std::vector<std::string> ran;
};

TEST_F(ConsoleTest, SetsVariablesAndTogglesBetweenTwoValues) {
    // A line holding a variable's name and a value sets it; -5 is inside the -2000 to 2000 range.
    console.execute("takeOver_skip -5");
    EXPECT_EQ(value(skip), "-5");
    // toggle gives 1 while the value is 0, and 0 once it is 1.
    console.execute("toggle takeOver_pause 1 0");
    EXPECT_EQ(value(pause), "1");
    console.execute("toggle takeOver_pause 1 0");
    EXPECT_EQ(value(pause), "0");
}

TEST_F(ConsoleTest, AKeyPressRunsItsBoundCommandsInOrder) {
    // The quoted binding stays one word, and it is cut into its two commands when the key is
    // pressed.
    console.execute("bind XboxTypeS_DPad_Right 'default_right; takeOver_skip 10'");
    // pressKey tells whether the key had a binding.
    EXPECT_TRUE(console.pressKey("XboxTypeS_DPad_Right"));
    EXPECT_THAT(ran, ElementsAre("default_right"));
    EXPECT_EQ(value(skip), "10");
    console.execute("unbind XboxTypeS_DPad_Right");
    EXPECT_FALSE(console.pressKey("XboxTypeS_DPad_Right"));
}

TEST_F(ConsoleTest, AnUnknownCommandIsOneErrorAndChangesNothing) {
    // The unknown command is reported, and the command after it on the same line still runs.
    console.execute("takeOver_skipp 10; takeOver_skip 3");
    EXPECT_EQ(value(skip), "3");
    int errors = 0;
    for (const auto& entry : console.transcript())
        if (entry.kind == TranscriptEntry::Kind::Error) {
            ++errors;
            // The error names only the command word, without its argument.
            EXPECT_EQ(entry.text, "Unknown command: takeOver_skipp");
        }
    EXPECT_EQ(errors, 1);
}

TEST_F(ConsoleTest, KeepsLinesAndCommandsInOrder) {
    // The second argument is the owner of the line.
    console.execute("takeOver_pause 1; default_right", 7);
    // commandsRun lists each command cut from the line, while the transcript's first entry holds
    // the whole line as typed.
    EXPECT_THAT(console.commandsRun(), ElementsAre("takeOver_pause 1", "default_right"));
    ASSERT_FALSE(console.transcript().empty());
    EXPECT_EQ(console.transcript().front().text, "takeOver_pause 1; default_right");
    EXPECT_EQ(console.transcript().front().owner, 7u);
}

}  // namespace
}  // namespace emu

namespace emu {
namespace {

CvarDefinition Persistent(const std::string& name, const std::string& value, float min, float max) {
    // Both bounds and persistence turned on.
    return {name, value, "", true, true, min, true, max, true};
}

TEST(CvarPersistenceTest, ABadLineOrValueIsReportedOnceAndSkippedAndTheRestLoads) {
    seatswap::test::TempFolder folder;
    const auto file = folder.path() / "persistent.cfg";
    std::ofstream(file) << "takeOver_resolution \"abc\"\n"
                           "this line is no setting\n"
                           "takeOver_timeBeforKeyframe \"1e40\"\n"
                           "takeOver_timeAfterKeyframe \"7\"\n"
                           "takeOver_showHud \"5\"\n";
    CvarRegistry registry;
    std::vector<std::string> errors;
    registry.onError = [&](const std::string& text) { errors.push_back(text); };
    // The malformed line is reported before either bad value, and each bad value is reported as
    // its variable registers, which gives the order of the errors checked below.
    registry.setPersistenceFile(file);
    const CvarId resolution = registry.registerCvar(1, Persistent("takeOver_resolution", "3", 0.01f, 20));
    const CvarId before = registry.registerCvar(1, Persistent("takeOver_timeBeforKeyframe", "20", 0, 1200));
    const CvarId after = registry.registerCvar(1, Persistent("takeOver_timeAfterKeyframe", "5", 0, 1200));
    const CvarId hud = registry.registerCvar(1, Persistent("takeOver_showHud", "1", 0, 1));
    registry.registerCvar(1, Persistent("takeOver_resolution", "3", 0.01f, 20));  // registered again: no second report
    EXPECT_EQ(registry.get(resolution)->value, "3");
    EXPECT_EQ(registry.get(before)->value, "20");
    EXPECT_EQ(registry.get(after)->value, "7");
    EXPECT_EQ(registry.get(hud)->value, "1") << "a number outside the range is clamped";
    // Three reports: the malformed line, the non-number and the overflow. The clamped 5 is not one
    // of them.
    ASSERT_EQ(errors.size(), 3u) << testing::PrintToString(errors);
    EXPECT_THAT(errors[0], testing::HasSubstr("line 2"));
    EXPECT_THAT(errors[1], testing::HasSubstr("takeOver_resolution"));
    EXPECT_THAT(errors[2], testing::HasSubstr("takeOver_timeBeforKeyframe"));
}

TEST(CvarPersistenceTest, ALineNotWrittenAsTheHostWritesItIsReportedAndSkipped) {
    // Each line breaks the NAME "VALUE" shape: no quotes, a single quote, a word after the value,
    // single quotes, an extra quote, and a quoted name.
    const std::vector<std::string> malformed{"takeOver_resolution 7",      "takeOver_resolution \"7",
                                             "takeOver_resolution 7\"",     "takeOver_resolution \"7\" more",
                                             "takeOver_resolution '7'",    "takeOver_resolution \"7\"\"",
                                             "\"takeOver_resolution\" \"7\""};
    for (const std::string& line : malformed) {
        seatswap::test::TempFolder folder;
        const auto file = folder.path() / "persistent.cfg";
        // The good second line has spaces around it, and showHud must still load as 0, so those
        // spaces are accepted.
        std::ofstream(file) << line << "\n  takeOver_showHud \"0\"  \n";
        CvarRegistry registry;
        std::vector<std::string> errors;
        registry.onError = [&](const std::string& text) { errors.push_back(text); };
        registry.setPersistenceFile(file);
        EXPECT_EQ(registry.get(registry.registerCvar(1, Persistent("takeOver_resolution", "3", 0.01f, 20)))->value, "3")
            << line;
        EXPECT_EQ(registry.get(registry.registerCvar(1, Persistent("takeOver_showHud", "1", 0, 1)))->value, "0") << line;
        // The exact text names the file, the line number and the shape expected.
        EXPECT_THAT(errors, ElementsAre("persistent.cfg line 1 is not NAME \"VALUE\": skipped")) << line;
    }
}

TEST(ConsoleClampTest, ANumberTheRangeClampsIsSaidWhenTheUserTypesIt) {
    CvarRegistry cvars;
    Console console(cvars);
    const CvarId resolution = cvars.registerCvar(1, {"takeOver_resolution", "3", "", true, true, 0.01f, true, 20});
    // Lines typed by the user are logged when clamped; 7 is in range and gets no line.
    console.execute("takeOver_resolution 500");
    console.execute("takeOver_resolution -1");
    console.execute("takeOver_resolution 7");
    console.execute("takeOver_resolution 500", 1);  // a plugin's own line: no word to the user
    EXPECT_THAT(console.logLines(), ElementsAre("takeOver_resolution: 500 is above 20; it is 20",
                                                "takeOver_resolution: -1 is below 0.01; it is 0.01"));
    // The plugin's 500 was still clamped to 20, though nothing was logged for it.
    EXPECT_EQ(cvars.get(resolution)->value, "20");
}

// A full disk: the new file is written through a link to /dev/full, where every write fails.
TEST(CvarPersistenceTest, AFullDiskKeepsTheSavedSettingsAndSaysSo) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to stand for a full disk";
    seatswap::test::TempFolder folder;
    const auto file = folder.path() / "persistent.cfg";
    {
        CvarRegistry registry;
        registry.setPersistenceFile(file);
        // The first session saves 7.
        registry.set(registry.registerCvar(1, Persistent("takeOver_resolution", "3", 0.01f, 20)), "7");
    }
    // The link is made only after the first session, so only the second session's save meets it.
    std::filesystem::create_symlink("/dev/full", std::filesystem::path(file).concat(".tmp"));
    {
        CvarRegistry registry;
        std::vector<std::string> errors;
        registry.onError = [&](const std::string& text) { errors.push_back(text); };
        registry.setPersistenceFile(file);
        const CvarId resolution = registry.registerCvar(1, Persistent("takeOver_resolution", "3", 0.01f, 20));
        // The set still succeeds and holds in memory, and the failed save is reported as one
        // error.
        EXPECT_TRUE(registry.set(resolution, "9"));
        EXPECT_EQ(registry.get(resolution)->value, "9") << "the change holds for this session";
        EXPECT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    }
    // The failed save did not leave the link in place of the settings file.
    ASSERT_FALSE(std::filesystem::is_symlink(file));
    CvarRegistry registry;
    registry.setPersistenceFile(file);
    // A new registry still reads the 7 saved before the failure.
    EXPECT_EQ(registry.get(registry.registerCvar(1, Persistent("takeOver_resolution", "3", 0.01f, 20)))->value, "7");
}

}  // namespace
}  // namespace emu
