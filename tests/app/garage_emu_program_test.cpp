// The garage-emu program as a user runs it: its subcommands, their exit
// status and what they print, the example scripts, and the window under a
// virtual X server when one is installed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/corpus.h"
#include "tests/support/temp_folder.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

const std::filesystem::path Program = SEATSWAP_BINARY_DIR "/bin/garage-emu";
const std::filesystem::path Examples = SEATSWAP_SOURCE_DIR "/scripts/examples";

struct Finished {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a program with the words given, its input from `input`, in a folder of its own.
class ProgramRun {
public:
    Finished run(const std::vector<std::string>& words, const std::string& input = "") {
        std::ofstream(folder.path() / "stdin") << input;
        std::string command = "cd " + Quoted(folder.path().string()) + " &&";
        for (const std::string& word : words) command += " " + Quoted(word);
        command += " <stdin >stdout 2>stderr";
        Finished finished;
        const int raw = std::system(command.c_str());
        finished.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        finished.out = ReadFile(folder.path() / "stdout");
        finished.err = ReadFile(folder.path() / "stderr");
        return finished;
    }
    Finished garageEmu(std::vector<std::string> words, const std::string& input = "") {
        words.insert(words.begin(), Program.string());
        return run(words, input);
    }

    seatswap::test::TempFolder folder;
};

int LineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Mistakes: one line naming the problem, exit status 2

struct MistakeCase {
    std::string name;
    std::vector<std::string> words;
    std::string says;
};

void PrintTo(const MistakeCase& c, std::ostream* os) { *os << c.name; }

class MistakeTest : public testing::TestWithParam<MistakeCase> {};

TEST_P(MistakeTest, OneLineNamingTheProblemAndExitStatus2) {
    ProgramRun program;
    const Finished finished = program.garageEmu(GetParam().words);
    EXPECT_EQ(finished.status, 2) << finished.err;
    EXPECT_THAT(finished.err, HasSubstr(GetParam().says));
    EXPECT_EQ(LineCount(finished.err), 1) << finished.err;
    EXPECT_THAT(finished.err, Not(HasSubstr("terminate called")));
}

INSTANTIATE_TEST_SUITE_P(
    Subcommands, MistakeTest,
    testing::Values(
        MistakeCase{"UnknownSubcommand", {"fly"}, "garage-emu: unknown subcommand 'fly'"},
        MistakeCase{"UnknownOption", {"demo", "--fast"}, "garage-emu demo: unknown option '--fast'"},
        MistakeCase{"OptionWithoutItsValue", {"demo", "--out"}, "garage-emu demo: --out needs a value"},
        MistakeCase{"UnreadableReplay", {"demo", "--replay", "nowhere.replay"}, "nowhere.replay"},
        MistakeCase{"RunWithoutAScript", {"run"}, "garage-emu run: which script?"},
        MistakeCase{"UnreadableScript", {"run", "nowhere.script"}, "cannot read the script nowhere.script"},
        MistakeCase{"AFolderForAScript", {"run", "."}, "cannot read the script .: it is a folder"},
        MistakeCase{"ReplayAndScenarioTogether", {"run", "x.script", "--replay", "a", "--scenario", "b"},
                    "--replay and --scenario cannot both be given"},
        MistakeCase{"UnreadableScenario", {"run", SEATSWAP_SOURCE_DIR "/scripts/examples/whole-road.script",
                                           "--scenario", "nowhere.json"},
                    "nowhere.json"},
        MistakeCase{"ConsoleWithAnUnreadableReplay", {"console", "--replay", "nowhere.replay"}, "nowhere.replay"},
        MistakeCase{"ScreenshotWithoutFrames", {"window", "--screenshot", "x.png"}, "--screenshot needs --frames N"},
        MistakeCase{"NoFrames", {"window", "--frames", "0"}, "--frames takes a whole number of at least 1"},
        MistakeCase{"ReplayInfoOfNothing", {"replay-info", "nowhere.replay"}, "nowhere.replay"}),
    [](const auto& info) { return info.param.name; });

TEST(GarageEmuTest, AModuleThatCannotBeLoadedIsNamed) {
    // The program alone in a folder: no seatswap.so beside it.
    ProgramRun program;
    const std::filesystem::path lonely = program.folder.path() / "garage-emu";
    std::filesystem::copy_file(Program, lonely);
    const Finished finished = program.run({lonely.string(), "demo"});
    EXPECT_EQ(finished.status, 2);
    EXPECT_THAT(finished.err, StartsWith("garage-emu demo: cannot load the plugin module " +
                                         (program.folder.path() / "seatswap.so").string()));
    EXPECT_EQ(LineCount(finished.err), 1) << finished.err;
}

TEST(GarageEmuTest, EverySubcommandExplainsItself) {
    for (const std::string subcommand : {"demo", "run", "console", "window", "replay-info", "replay-frames"}) {
        ProgramRun program;
        const Finished finished = program.garageEmu({subcommand, "--help"});
        EXPECT_EQ(finished.status, 0) << subcommand;
        EXPECT_THAT(finished.out, StartsWith("usage: garage-emu " + subcommand)) << subcommand;
    }
    ProgramRun program;
    EXPECT_THAT(program.garageEmu({"--help"}).out, HasSubstr("run SCRIPT"));
}

// The demonstration

TEST(GarageEmuDemoTest, TheBuiltInReplayIsConvertedTakenOverAndPictured) {
    ProgramRun program;
    const Finished finished = program.garageEmu({"demo", "--out", "pictures"});
    ASSERT_EQ(finished.status, 0) << finished.err;
    EXPECT_THAT(finished.out, HasSubstr("> takeOver_convert 1"));
    EXPECT_THAT(finished.out, HasSubstr("converting: 100% (frame 2700 of 2700)"));
    // 90 s of replay, a step per 1/120 s, captured at speed 3 in 30 s of real time.
    EXPECT_THAT(finished.out, HasSubstr("steps captured  10796 at takeOver_resolution 3, in 30.0 s of real time"));
    EXPECT_THAT(finished.out, HasSubstr("skipped 10 s of replay forward and 5 s back"));
    EXPECT_THAT(finished.out, HasSubstr("keyframes       0:20 (frame 600), 1:10 (frame 2100)"));
    EXPECT_THAT(finished.out, HasSubstr("took Ada's car over at 0:20 and touched the ball"));
    EXPECT_THAT(finished.out, HasSubstr("handed the car back: paused again at 0:20"));
    EXPECT_THAT(finished.out, HasSubstr("switched from Ada to Bram and back to Ada"));
    EXPECT_LT(LineCount(finished.out), 200) << "only the lines worth reading";
    for (const char* picture : {"01-replay-viewer", "03-taken-over", "04-driving", "08-switched-car"})
        EXPECT_TRUE(std::filesystem::exists(program.folder.path() / "pictures" / (std::string(picture) + ".png")))
            << picture;
}

TEST(GarageEmuDemoTest, ARealMatchIsConvertedOnceItsCarsAreOnTheField) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    ProgramRun program;
    const Finished finished =
        program.garageEmu({"demo", "--out", "pictures", "--replay", (seatswap::test::ReplayCorpus() / "a184.replay")});
    ASSERT_EQ(finished.status, 0) << finished.err;
    EXPECT_THAT(finished.out, HasSubstr("8 cars on the field"));
    EXPECT_THAT(finished.out, HasSubstr("bots: Gutbuster, Buzz, Poncho, Marley, Middy, Caveman, Stinger, Tex"));
    EXPECT_THAT(finished.out, HasSubstr("took Gutbuster's car over at"));
    EXPECT_THAT(finished.out, HasSubstr("keyframes       none"));
}

// Scripts

TEST(GarageEmuRunTest, TheExampleScriptsRunGreen) {
    for (const char* example : {"whole-road.script", "incompatible-plugin.script"}) {
        ProgramRun program;
        const Finished finished = program.garageEmu({"run", (Examples / example).string(), "--out", "out"});
        EXPECT_EQ(finished.status, 0) << example << ": " << finished.err;
        EXPECT_THAT(finished.out, HasSubstr("script passed")) << example;
    }
}

TEST(GarageEmuRunTest, AFailingExpectationExits1WithTheLineAndWhatWasFound) {
    ProgramRun program;
    const std::string script = (Examples / "failing-expect.script").string();
    const Finished finished = program.garageEmu({"run", script});
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.err, "garage-emu run: " + script +
                                " line 12: expect cvar takeOver_pause 1: expected takeOver_pause = \"1\"; found \"0\"\n");
}

TEST(GarageEmuRunTest, AScenarioGivenOnTheCommandLineIsShownBeforeTheFirstLine) {
    ProgramRun program;
    std::ofstream(program.folder.path() / "start.script") << "expect in-replay\ntakeOver_replaySave 1\n"
                                                             "expect log \"Amount of Frames in Replay 3600\"\n";
    const Finished finished =
        program.garageEmu({"run", "start.script", "--scenario", SEATSWAP_SOURCE_DIR "/scripts/scenarios/example.json"});
    EXPECT_EQ(finished.status, 0) << finished.err;
}

// The console, read from a pipe

TEST(GarageEmuConsoleTest, LinesAndDirectivesRunAndFailuresAreSaidWithoutLeaving) {
    ProgramRun program;
    const Finished finished = program.garageEmu({"console"},
                                                "takeOver_resolution\n"
                                                "expect in-replay\n"
                                                "expect cvar takeOver_pause 1\n"
                                                "help\n"
                                                "quit\n"
                                                "takeOver_showHud\n");
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_THAT(finished.out, HasSubstr("garage> takeOver_resolution\n  takeOver_resolution = \"3\""));
    EXPECT_THAT(finished.out, HasSubstr("failed: expected takeOver_pause = \"1\"; found \"0\""));
    EXPECT_THAT(finished.out, HasSubstr("drive THROTTLE STEER [boost] SECONDS"));
    EXPECT_THAT(finished.out, Not(HasSubstr("takeOver_showHud ="))) << "nothing runs after quit";
}

// The window, under a virtual X server

TEST(GarageEmuWindowTest, DrawsFramesAndWritesAPictureOfTheWindow) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup.sh installs it): the window needs an X server";
    // The X, GL and D-Bus libraries SDL loads keep some allocations to the end of
    // the process; in a sanitizer build their leaks are not ours to report.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
    ProgramRun program;
    const Finished finished =
        program.run({"env", "ASAN_OPTIONS=" + options, "xvfb-run", "-a", "-s", "-screen 0 1280x720x24",
                     Program.string(), "window", "--frames", "30", "--screenshot", "window.png"});
    ASSERT_EQ(finished.status, 0) << finished.err;
    const std::string png = ReadFile(program.folder.path() / "window.png");
    ASSERT_GT(png.size(), 1000u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_THAT(finished.out, HasSubstr("picture: window.png"));
}

}  // namespace
