#include "emulator/console/console.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "emulator/console/command_line.h"
#include "emulator/console/cvar_registry.h"
#include "tests/support/temp_folder.h"

using testing::ElementsAre;

namespace emu {
namespace {

// Reading a typed line

struct SplitCase {
    const char* line;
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
    EXPECT_THAT(SplitWords("bind XboxTypeS_Back 'toggle takeOver_takeOver 1 0'"),
                ElementsAre("bind", "XboxTypeS_Back", "toggle takeOver_takeOver 1 0"));
    EXPECT_THAT(SplitWords("unreal_command 'open Stadium_P?Game=TAGame.GameInfo_Soccar_TA'"),
                ElementsAre("unreal_command", "open Stadium_P?Game=TAGame.GameInfo_Soccar_TA"));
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

INSTANTIATE_TEST_SUITE_P(Texts, CvarReadingTest,
                         testing::Values(ReadingCase{"1", 1, 1, true}, ReadingCase{"0", 0, 0, false},
                                         ReadingCase{"-5", -5, -5, true}, ReadingCase{"2.9", 2.9f, 2, true},
                                         ReadingCase{"-0.5", -0.5f, 0, true}, ReadingCase{"abc", 0, 0, false},
                                         ReadingCase{"", 0, 0, false}, ReadingCase{"0.01", 0.01f, 0, true}));

class CvarRegistryTest : public testing::Test {
protected:
    CvarId add(const std::string& name, const std::string& value, float min, float max) {
        return registry.registerCvar(1, {name, value, "", true, true, min, true, max, false});
    }
    CvarRegistry registry;
};

TEST_F(CvarRegistryTest, ClampsIntoTheRange) {
    const CvarId skip = add("takeOver_skip", "0", -2000, 2000);
    const CvarId resolution = add("takeOver_resolution", "3", 0.01f, 20);
    registry.set(skip, "5000");
    EXPECT_EQ(registry.get(skip)->value, "2000");
    registry.set(skip, "-99999");
    EXPECT_EQ(registry.get(skip)->value, "-2000");
    registry.set(resolution, "0");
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
    registry.set(first, "1");
    // The nested call of the first handler finds the second variable already 1: no change there.
    EXPECT_THAT(calls, ElementsAre("first 0->1", "second 0", "first 1->0", "first done", "first done"));
}

TEST_F(CvarRegistryTest, AssigningTheSameValueIsNoChange) {
    const CvarId v = add("v", "0", 0, 1);
    int calls = 0;
    registry.addHandler(1, v, [&](const std::string&, CvarId) { ++calls; });
    registry.set(v, "0");
    registry.set(v, "1");
    registry.set(v, "1");
    registry.set(v, "5");  // clamped to 1: still no change
    EXPECT_EQ(calls, 1);
}

TEST(CvarPersistenceTest, PersistentValuesComeBackAfterARestart) {
    seatswap::test::TempFolder folder;
    const auto file = folder.path() / "cfg" / "persistent.cfg";
    {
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
    EXPECT_EQ(registry.get(kept)->value, "1");
    EXPECT_EQ(registry.get(lost)->value, "0");
}

// The console

class ConsoleTest : public testing::Test {
protected:
    ConsoleTest() : console(registry) {
        pause = registry.registerCvar(1, {"takeOver_pause", "0", "", true, true, 0, true, 1, false});
        skip = registry.registerCvar(1, {"takeOver_skip", "0", "", true, true, -2000, true, 2000, false});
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
    console.execute("takeOver_skip -5");
    EXPECT_EQ(value(skip), "-5");
    console.execute("toggle takeOver_pause 1 0");
    EXPECT_EQ(value(pause), "1");
    console.execute("toggle takeOver_pause 1 0");
    EXPECT_EQ(value(pause), "0");
}

TEST_F(ConsoleTest, AKeyPressRunsItsBoundCommandsInOrder) {
    console.execute("bind XboxTypeS_DPad_Right 'default_right; takeOver_skip 10'");
    EXPECT_TRUE(console.pressKey("XboxTypeS_DPad_Right"));
    EXPECT_THAT(ran, ElementsAre("default_right"));
    EXPECT_EQ(value(skip), "10");
    console.execute("unbind XboxTypeS_DPad_Right");
    EXPECT_FALSE(console.pressKey("XboxTypeS_DPad_Right"));
}

TEST_F(ConsoleTest, AnUnknownCommandIsOneErrorAndChangesNothing) {
    console.execute("takeOver_skipp 10; takeOver_skip 3");
    EXPECT_EQ(value(skip), "3");
    int errors = 0;
    for (const auto& entry : console.transcript())
        if (entry.kind == TranscriptEntry::Kind::Error) {
            ++errors;
            EXPECT_EQ(entry.text, "Unknown command: takeOver_skipp");
        }
    EXPECT_EQ(errors, 1);
}

TEST_F(ConsoleTest, KeepsLinesAndCommandsInOrder) {
    console.execute("takeOver_pause 1; default_right", 7);
    EXPECT_THAT(console.commandsRun(), ElementsAre("takeOver_pause 1", "default_right"));
    ASSERT_FALSE(console.transcript().empty());
    EXPECT_EQ(console.transcript().front().text, "takeOver_pause 1; default_right");
    EXPECT_EQ(console.transcript().front().owner, 7u);
}

}  // namespace
}  // namespace emu
