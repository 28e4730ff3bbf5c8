// The garage-emu program as a user runs it: its subcommands, their exit
// status and what they print, the example scripts, and the window under a
// virtual X server when one is installed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/corpus.h"
#include "tests/support/temp_folder.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// The program and examples come from the build and source folders the build passes in as macros.
const std::filesystem::path Program = SEATSWAP_BINARY_DIR "/bin/garage-emu";
const std::filesystem::path Examples = SEATSWAP_SOURCE_DIR "/scripts/examples";

// Exit status, or -1 when the process did not exit normally (for instance, killed by a signal).
struct Finished {
    int status = -1;
    std::string out;
    std::string err;
};

// POSIX shell single-quoting: each ' becomes '\'' (close, escaped quote, reopen). For example,
// it's becomes 'it'\''s'.
std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The whole file as one string, bytes as read through a text stream.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a program with the words given, its input from `input`, in a folder of its own.
class ProgramRun {
public:
    // Writes the input to a file, then runs the words through the shell from the run's folder.
    // stdin, stdout and stderr are redirected to files there, so output is read only after the
    // process has ended.
    Finished run(const std::vector<std::string>& words, const std::string& input = "") {
        std::ofstream(folder.path() / "stdin") << input;
        std::string command = "cd " + Quoted(folder.path().string()) + " &&";
        for (const std::string& word : words) command += " " + Quoted(word);
        command += " <stdin >stdout 2>stderr";
        Finished finished;
        // std::system goes through `sh -c`, which is why each word is quoted.
        const int raw = std::system(command.c_str());
        // WEXITSTATUS is only meaningful when WIFEXITED holds.
        finished.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        finished.out = ReadFile(folder.path() / "stdout");
        finished.err = ReadFile(folder.path() / "stderr");
        return finished;
    }
    // Words are taken by value so the program path can be put in front.
    Finished garageEmu(std::vector<std::string> words, const std::string& input = "") {
        words.insert(words.begin(), Program.string());
        return run(words, input);
    }

    // Each run gets its own folder. Relative paths such as --out folders and the redirect files
    // land there and never clash between tests.
    seatswap::test::TempFolder folder;
};

// Counts newlines only, so one message ending in '\n' is 1, and a last line without a newline is
// not counted.
int LineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Mistakes: one line naming the problem, exit status 2

struct MistakeCase {
    std::string name;
    std::vector<std::string> words;
    std::string says;
};

// Lets gtest print the case's name instead of its raw bytes when a case fails.
void PrintTo(const MistakeCase& c, std::ostream* os) { *os << c.name; }

class MistakeTest : public testing::TestWithParam<MistakeCase> {};

// Each mistake gives exit status 2 and exactly one stderr line. That line holds the expected text,
// and no uncaught-exception message from std::terminate appears.
TEST_P(MistakeTest, OneLineNamingTheProblemAndExitStatus2) {
    ProgramRun program;
    const Finished finished = program.garageEmu(GetParam().words);
    EXPECT_EQ(finished.status, 2) << finished.err;
    EXPECT_THAT(finished.err, HasSubstr(GetParam().says));
    EXPECT_EQ(LineCount(finished.err), 1) << finished.err;
    EXPECT_THAT(finished.err, Not(HasSubstr("terminate called")));
}

// Several cases name files that do not exist or are not replays, yet expect an option error
// (ReplayAndScenarioTogether, FramesToBeforeFrom). Options are therefore checked before any file
// is read. The name generator uses each case's name, so names must stay unique and made of
// letters, digits and underscores.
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
        MistakeCase{"ReplayInfoOfNothing", {"replay-info", "nowhere.replay"}, "nowhere.replay"},
        MistakeCase{"ASizeThatIsNoSize", {"demo", "--size", "big"},
                    "garage-emu demo: --size takes WIDTHxHEIGHT from 320x240 to 7680x4320, not 'big'"},
        MistakeCase{"ASizeTooSmall", {"run", "x.script", "--size", "319x240"}, "not '319x240'"},
        MistakeCase{"ASizeTooLarge", {"console", "--size", "7680x4321"}, "not '7680x4321'"},
        MistakeCase{"ASizeWithMoreThanTwoNumbers", {"window", "--size", "800x600x2"}, "not '800x600x2'"},
        MistakeCase{"AnOptionWhereAValueShouldBe", {"console", "--replay", "--out", "elsewhere"},
                    "garage-emu console: --replay needs a value"},
        MistakeCase{"ATextFileForAReplay", {"console", "--replay", SEATSWAP_SOURCE_DIR "/README.md"},
                    "README.md: not a replay file"},
        MistakeCase{"ReplayInfoOfATextFile", {"replay-info", SEATSWAP_SOURCE_DIR "/README.md"},
                    "README.md: not a replay file"},
        MistakeCase{"ReplayFramesOfATextFile", {"replay-frames", SEATSWAP_SOURCE_DIR "/README.md"},
                    "README.md: not a replay file"},
        MistakeCase{"FromFileWithAValue", {"demo", "--from-file=3"}, "garage-emu demo: --from-file takes no value"},
        MistakeCase{"FromFileWithAWordAfterIt", {"demo", "--from-file", "3"}, "garage-emu demo: unexpected '3'"},
        MistakeCase{"FromFileTwice", {"demo", "--from-file", "--from-file"}, "garage-emu demo: --from-file is given twice"},
        MistakeCase{"UnknownOptionWithoutASubcommand", {"--fast"}, "garage-emu: unknown option '--fast' (see garage-emu --help)"},
        MistakeCase{"AnEmptyValueAfterEquals", {"console", "--out="}, "garage-emu console: --out needs a value"},
        MistakeCase{"ASizeAfterEqualsIsChecked", {"window", "--size=big"}, "--size takes WIDTHxHEIGHT"},
        MistakeCase{"FramesToBeforeFrom", {"replay-frames", SEATSWAP_SOURCE_DIR "/README.md", "--from", "5", "--to=2"},
                    "garage-emu replay-frames: --to 2 is before --from 5"}),
    [](const auto& info) { return info.param.name; });

// Copied alone into the temp folder, the program must name the exact module path it looked for
// beside itself.
TEST(GarageEmuTest, AModuleThatCannotBeLoadedIsNamed) {
    // The program alone in a folder: no seatswap.so beside it.
    ProgramRun program;
    const std::filesystem::path lonely = program.folder.path() / "garage-emu";
    // A copy rather than a link, so the program's own location is this folder.
    std::filesystem::copy_file(Program, lonely);
    const Finished finished = program.run({lonely.string(), "demo"});
    EXPECT_EQ(finished.status, 2);
    EXPECT_THAT(finished.err, StartsWith("garage-emu demo: cannot load the plugin module " +
                                         (program.folder.path() / "seatswap.so").string()));
    EXPECT_EQ(LineCount(finished.err), 1) << finished.err;
}

// `--help` on each subcommand exits 0 and prints usage for that subcommand. The demo help also
// documents --from-file.
TEST(GarageEmuTest, EverySubcommandExplainsItself) {
    for (const std::string subcommand : {"demo", "run", "console", "window", "replay-info", "replay-frames"}) {
        ProgramRun program;
        const Finished finished = program.garageEmu({subcommand, "--help"});
        EXPECT_EQ(finished.status, 0) << subcommand;
        EXPECT_THAT(finished.out, StartsWith("usage: garage-emu " + subcommand)) << subcommand;
        EXPECT_THAT(finished.out, HasSubstr("Exit status 0")) << subcommand;
    }
    ProgramRun program;
    EXPECT_THAT(program.garageEmu({"--help"}).out, HasSubstr("run SCRIPT"));
    const std::string demoHelp = program.garageEmu({"demo", "--help"}).out;
    EXPECT_THAT(demoHelp, StartsWith("usage: garage-emu demo [--from-file] [--replay FILE]"));
    EXPECT_THAT(demoHelp, testing::ContainsRegex("--from-file +convert straight from the replay file"));
}

// `--version` works, and `--name=value` is accepted like `--name value`. --size=640x480 is checked
// by the width the screenshot was written with.
TEST(GarageEmuTest, TellsItsVersionAndTakesNameEqualsValue) {
    ProgramRun program;
    const Finished version = program.garageEmu({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_THAT(version.out, StartsWith("garage-emu "));
    // A one-line script that only takes a screenshot.
    std::ofstream(program.folder.path() / "x.script") << "screenshot s.png\n";
    const Finished run = program.garageEmu({"run", "x.script", "--out=elsewhere", "--size=640x480"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The picture lands under the --out folder given with `=`.
    const std::string png = ReadFile(program.folder.path() / "elsewhere" / "s.png");
    ASSERT_GT(png.size(), 24u);
    // In a PNG, the 8-byte signature, IHDR length and type put the big-endian width at bytes 16 to
    // 19. Widths below 65536 sit in the last two bytes.
    EXPECT_EQ(static_cast<unsigned char>(png[18]) << 8 | static_cast<unsigned char>(png[19]), 640);
}

// A missing replay is the only output: one exact stderr line, empty stdout. The --out folder is
// never created, so the check comes before anything is loaded or written.
TEST(GarageEmuTest, ABadReplayIsToldOnceOnStandardErrorBeforeAnythingLoads) {
    for (const std::string subcommand : {"demo", "console", "window", "run"}) {
        ProgramRun program;
        std::vector<std::string> words{subcommand};
        // `run` needs its script word before the options.
        if (subcommand == "run") words.push_back("x.script");
        words.insert(words.end(), {"--replay", "nowhere.replay", "--out", "out"});
        const Finished finished = program.garageEmu(words);
        EXPECT_EQ(finished.status, 2) << subcommand;
        EXPECT_EQ(finished.out, "") << subcommand;
        EXPECT_EQ(finished.err, "garage-emu " + subcommand + ": nowhere.replay: no such file\n") << subcommand;
        EXPECT_FALSE(std::filesystem::exists(program.folder.path() / "out")) << subcommand << ": nothing loaded";
    }
}

// Both no display at all and an SDL video driver that does not exist must end in one error line
// and status 2.
TEST(GarageEmuTest, AWindowWithoutADisplayIsOneLineAndExitStatus2) {
    for (const std::string driver : {"", "nowhere"}) {
        ProgramRun program;
        // env -u removes each display variable from the program's environment.
        std::vector<std::string> words{"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER"};
        if (!driver.empty()) words.push_back("SDL_VIDEODRIVER=" + driver);
        words.insert(words.end(), {Program.string(), "window", "--frames", "3", "--out", "out"});
        const Finished finished = program.run(words);
        EXPECT_EQ(finished.status, 2) << driver;
        EXPECT_EQ(LineCount(finished.err), 1) << finished.err;
        EXPECT_THAT(finished.err, StartsWith("garage-emu window: cannot open a window")) << finished.err;
        // Empty stdout: the run stopped before the plugin printed anything.
        EXPECT_EQ(finished.out, "") << "the plugin did not load";
    }
}

// The demonstration

TEST(GarageEmuDemoTest, TheBuiltInReplayIsConvertedTakenOverAndPictured) {
    // The demo on the built-in replay prints a summary line for each step, checked one by one
    // below. It must also write the named pictures.
    ProgramRun program;
    const Finished finished = program.garageEmu({"demo", "--out", "pictures"});
    ASSERT_EQ(finished.status, 0) << finished.err;
    EXPECT_THAT(finished.out, HasSubstr("> takeOver_convert 1"));
    // 2700 frames is the built-in replay's length, also read back by replay-info in the next test.
    EXPECT_THAT(finished.out, HasSubstr("converting: 100% (frame 2700 of 2700)"));
    // 90 s of replay, a step per 1/120 s, captured at speed 3 in 30 s of real time.
    EXPECT_THAT(finished.out, HasSubstr("steps captured  10796 at takeOver_resolution 3, in 30.0 s of real time"));
    EXPECT_THAT(finished.out, HasSubstr("skipped 10 s of replay forward and 5 s back"));
    EXPECT_THAT(finished.out, HasSubstr("keyframes       0:20 (frame 600), 1:10 (frame 2100)"));
    EXPECT_THAT(finished.out, HasSubstr("[PageDown] jump to the next goal or keyframe"));
    EXPECT_THAT(finished.out, HasSubstr("jumped to 0:18, 2 s before the keyframe at 0:20"));
    EXPECT_THAT(finished.out, HasSubstr("took Ada's car over at 0:20 and touched the ball"));
    // The attempt's end time and distance vary between runs, so only their form is matched.
    EXPECT_THAT(finished.out, testing::ContainsRegex("tried again from 0:20 \\(attempt 0:20 to 0:2[0-9]: touched the "
                                                     "ball, ended [0-9]+ units from Ada\\)"));
    EXPECT_THAT(finished.out, testing::ContainsRegex("handed the car back: paused again at 0:20 \\(attempt 0:20 to "
                                                     "0:2[0-9]: (touched|did not touch) the ball, ended [0-9]+ units from "
                                                     "Ada\\)"));
    EXPECT_THAT(finished.out, HasSubstr("switched from Ada to Bram and back to Ada"));
    // The demo's output must stay a short summary.
    EXPECT_LT(LineCount(finished.out), 200) << "only the lines worth reading";
    for (const char* picture : {"01-replay-viewer", "03-taken-over", "04-driving", "08-switched-car"})
        EXPECT_TRUE(std::filesystem::exists(program.folder.path() / "pictures" / (std::string(picture) + ".png")))
            << picture;
}

TEST(GarageEmuDemoTest, FromTheFileTheConversionEndsInOneLineThatSaysHowLongItTook) {
    ProgramRun program;
    // With --from-file, conversion reads the replay file directly. No progress lines appear;
    // instead one line gives the time taken against the 0:30 a viewer capture would need.
    const Finished finished = program.garageEmu({"demo", "--from-file", "--out", "pictures"});
    ASSERT_EQ(finished.status, 0) << finished.err;
    EXPECT_THAT(finished.out, HasSubstr("> takeOver_convertFromFile 1\n> takeOver_convert 1\n"));
    EXPECT_THAT(finished.out, HasSubstr("converted from the replay file: "));
    EXPECT_THAT(finished.out, Not(HasSubstr("can't convert from the replay file")));
    EXPECT_THAT(finished.out, Not(HasSubstr("converting: ")));
    // 90 s of replay at speed 3: 30 s of real time through the viewer.
    EXPECT_THAT(finished.out, testing::ContainsRegex("\n  converted from the file in [0-9]+ ms; a viewer capture at "
                                                     "takeOver_resolution 3 takes 0:30 of real time\n"));
    EXPECT_THAT(finished.out, HasSubstr("bots: Ada, Bram, Cleo, Dario"));
    EXPECT_THAT(finished.out, HasSubstr("switched from Ada to Bram and back to Ada"));

    // The file the capture exported reads and decodes with the replay subcommands.
    const std::string exported = (program.folder.path() / "pictures/garage/data/seatswap/current.replay").string();
    const Finished info = program.garageEmu({"replay-info", exported});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(nlohmann::json::parse(info.out).at("numFrames"), 2700);
    // Frames count from 0, so 2699 is the last of 2700.
    const Finished frames = program.garageEmu({"replay-frames", exported, "--from", "2699", "--to", "2699"});
    ASSERT_EQ(frames.status, 0) << frames.err;
    const nlohmann::json last = nlohmann::json::parse(frames.out);
    EXPECT_EQ(last.at("frame"), 2699);
    EXPECT_EQ(last.at("cars").size(), 4u);
    EXPECT_EQ(last.at("balls").size(), 1u);
}

// Both runs share one folder, so the second starts from whatever the first left there. Without the
// flag, the demo must print the switch being turned off and capture through the viewer again.
TEST(GarageEmuDemoTest, WithoutTheFlagAConversionFromTheFileLeftOnIsTurnedOff) {
    ProgramRun program;
    ASSERT_EQ(program.garageEmu({"demo", "--from-file", "--out", "pictures"}).status, 0);
    const Finished finished = program.garageEmu({"demo", "--out", "pictures"});
    ASSERT_EQ(finished.status, 0) << finished.err;
    EXPECT_THAT(finished.out, HasSubstr("> takeOver_convertFromFile 0\n"));
    EXPECT_THAT(finished.out, HasSubstr("steps captured  10796 at takeOver_resolution 3, in 30.0 s of real time"));
}

// Writes to /dev/full fail as if the disk were full. Linking the first picture's path to it makes
// that picture fail to write.
TEST(GarageEmuDemoTest, APictureCutShortByAFullDiskStopsTheDemo) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to stand for a full disk";
    ProgramRun program;
    std::filesystem::create_directories(program.folder.path() / "pictures");
    std::filesystem::create_symlink("/dev/full", program.folder.path() / "pictures" / "01-replay-viewer.png");
    const Finished finished = program.garageEmu({"demo", "--out", "pictures"});
    EXPECT_EQ(finished.status, 2);
    EXPECT_EQ(LineCount(finished.err), 1) << finished.err;
    EXPECT_THAT(finished.err, HasSubstr("cannot write pictures/01-replay-viewer.png"));
    // The demo stops at the first failed picture, so the second is never written.
    EXPECT_FALSE(std::filesystem::exists(program.folder.path() / "pictures" / "02-playback.png"));
}

TEST(GarageEmuDemoTest, ARealMatchIsConvertedOnceItsCarsAreOnTheField) {
    // Skips the test when the corpus file is absent.
    SKIP_WITHOUT_CORPUS_FILE("a184.replay");
    ProgramRun program;
    const Finished finished =
        program.garageEmu({"demo", "--out", "pictures", "--replay", (seatswap::test::ReplayCorpus() / "a184.replay")});
    ASSERT_EQ(finished.status, 0) << finished.err;
    // Eight cars is this match's count, and the demo converts only once all of them are on the
    // field.
    EXPECT_THAT(finished.out, HasSubstr("8 cars on the field"));
    EXPECT_THAT(finished.out, HasSubstr("bots: Gutbuster, Buzz, Poncho, Marley, Middy, Caveman, Stinger, Tex"));
    EXPECT_THAT(finished.out, HasSubstr("took Gutbuster's car over at"));
    // This match has no keyframes, and the demo says so.
    EXPECT_THAT(finished.out, HasSubstr("keyframes       none"));
}

TEST(GarageEmuDemoTest, InARealOneAgainstOneBothPlayersAreOnTheField) {
    // Respawned cars are new actors beside the old ones for a moment: players are what count.
    bool ran = false;
    // Runs the demo on the first listed replay with team size 1 and a known frame count. Later
    // matches are skipped by `ran`.
    for (const auto& listed : seatswap::test::ListedGoodReplays()) {
        if (ran) break;
        // value() with a null default covers facts that lack the key. A null frame count means the
        // listing does not know it.
        if (listed.facts.value("teamSize", nlohmann::json()) != 1 || listed.facts.value("numFrames", nlohmann::json()).is_null())
            continue;
        ran = true;
        ProgramRun program;
        const Finished finished = program.garageEmu({"demo", "--from-file", "--out", "pictures", "--replay", listed.path.string()});
        ASSERT_EQ(finished.status, 0) << listed.name << ": " << finished.err;
        // Both players' cars must show up even while a respawned car briefly exists beside the old
        // one.
        EXPECT_THAT(finished.out, Not(HasSubstr("not every car of the replay showed up"))) << listed.name;
        EXPECT_THAT(finished.out, Not(HasSubstr(" acts "))) << "the demo types nothing out of place";
    }
    if (!ran) GTEST_SKIP() << "no one against one replay listed in " << seatswap::test::ReplayCorpus();
}

TEST(GarageEmuDemoTest, TheFirstKeyframeOfARealReplayIsReached) {
    SKIP_WITHOUT_CORPUS_FILE("002c.replay");
    // The listing's facts give the frame of the first keyframe.
    const auto listed = seatswap::test::ListedReplayNamed("002c.replay");
    if (!listed) GTEST_SKIP() << "expected.json has no entry for 002c.replay";
    const auto& file = listed->path;
    const auto& facts = listed->facts;
    // The keyframe at the replay's own time: when its frame was recorded, from the first frame (real
    // replays record fewer frames than their header's rate, so not frame ÷ rate).
    ProgramRun program;
    // Reads one frame's recorded time with replay-frames, which prints that frame as JSON.
    const auto recordedTime = [&](int frame) {
        const std::string at = std::to_string(frame);
        const Finished read = program.garageEmu({"replay-frames", file.string(), "--from", at, "--to", at});
        EXPECT_EQ(read.status, 0) << read.err;
        return nlohmann::json::parse(read.out).at("time").get<double>();
    };
    // Truncated to whole seconds from the first frame. For example, a keyframe recorded 83.7 s
    // after frame 0 gives 83.
    const int seconds =
        static_cast<int>(recordedTime(facts.at("userTickFrames").at(0).get<int>()) - recordedTime(0));
    // Formats m:ss, so 83 becomes "1:23". 16 bytes hold any int minutes.
    char keyframe[16];
    std::snprintf(keyframe, sizeof keyframe, "%d:%02d", seconds / 60, seconds % 60);
    const Finished finished = program.garageEmu({"demo", "--out", "pictures", "--replay", file.string()});
    ASSERT_EQ(finished.status, 0) << finished.err;
    // The jump lands some seconds before the keyframe, at the time computed here.
    EXPECT_THAT(finished.out, testing::ContainsRegex(std::string("jumped to [0-9]+:[0-9][0-9], [0-9]+ s before the keyframe at ") + keyframe));
    EXPECT_THAT(finished.out, Not(HasSubstr("short of the keyframe")));
}

// Scripts

TEST(GarageEmuRunTest, TheExampleScriptsRunGreen) {
    // Each example with any extra words it needs. every-check's HUD positions hold at 1280x720
    // only.
    const std::vector<std::vector<std::string>> examples{{"whole-road.script"},
                                                         {"incompatible-plugin.script"},
                                                         {"every-check.script", "--size", "1280x720"}};
    for (const auto& example : examples) {
        ProgramRun program;
        std::vector<std::string> words{"run", (Examples / example.front()).string(), "--out", "out"};
        // Extra words go after --out, so each example can add its own options.
        words.insert(words.end(), example.begin() + 1, example.end());
        const Finished finished = program.garageEmu(words);
        EXPECT_EQ(finished.status, 0) << example.front() << ": " << finished.err;
        EXPECT_THAT(finished.out, HasSubstr("script passed")) << example.front();
    }
}

// Without --size 1280x720, the HUD line this script checks is not drawn where the script expects
// it. The check fails with exit status 1, naming the expectation.
TEST(GarageEmuRunTest, TheHudFollowsTheCanvasSize) {
    // The example's positions hold on 1280x720 only.
    ProgramRun program;
    const Finished finished = program.garageEmu({"run", (Examples / "every-check.script").string(), "--out", "out"});
    EXPECT_EQ(finished.status, 1);
    EXPECT_THAT(finished.err, HasSubstr("expect drawn line 307 640 973 640 0: expected the last frame to draw a line"));
}

// A failed expectation exits 1. The single stderr line gives the script path, its line number, the
// directive, and what was expected and found.
TEST(GarageEmuRunTest, AFailingExpectationExits1WithTheLineAndWhatWasFound) {
    ProgramRun program;
    const std::string script = (Examples / "failing-expect.script").string();
    const Finished finished = program.garageEmu({"run", script});
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.err, "garage-emu run: " + script +
                                " line 12: expect cvar takeOver_pause 1: expected takeOver_pause = \"1\"; found \"0\"\n");
}

// The script's first line already expects to be in a replay. The scenario from the command line
// must therefore be in place before any line runs.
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
    // A console fed from a pipe runs each line in turn. A failed expectation is printed, but the
    // console goes on, and the run still exits 0.
    ProgramRun program;
    const Finished finished = program.garageEmu({"console"},
                                                "takeOver_resolution\n"
                                                "expect in-replay\n"
                                                "expect cvar takeOver_pause 1\n"
                                                "help script\n"
                                                "quit\n"
                                                "takeOver_showHud\n");
    EXPECT_EQ(finished.status, 0) << finished.err;
    // The prompt and the typed line are echoed, then the answer indented by two spaces.
    EXPECT_THAT(finished.out, HasSubstr("garage> takeOver_resolution\n  takeOver_resolution = \"3\""));
    EXPECT_THAT(finished.out, HasSubstr("failed: expected takeOver_pause = \"1\"; found \"0\""));
    EXPECT_THAT(finished.out, HasSubstr("drive THROTTLE STEER [boost] SECONDS"));
    // The line after quit never runs.
    EXPECT_THAT(finished.out, Not(HasSubstr("takeOver_showHud ="))) << "nothing runs after quit";
}

// Plain help opens with the first steps. Help on a variable shows its value, default, range and
// whether it is kept between sessions.
TEST(GarageEmuConsoleTest, HelpStartsWithTheFirstStepsAndTellsAboutAVariable) {
    ProgramRun program;
    const Finished finished = program.garageEmu({"console"}, "help\nhelp takeOver_resolution\n");
    EXPECT_THAT(finished.out, HasSubstr("garage> help\n  First steps, with a replay in the viewer:\n"
                                        "    takeOver_bindings 1 "));
    EXPECT_THAT(finished.out, HasSubstr("  takeOver_resolution = \"3\" (default \"3\", from 0.01 to 20, kept between "
                                        "sessions)\n      resolution how the replay is converted"));
}

// Each of three mistakes adds exactly one line after the echoed prompt line: a missing file, an
// unknown variable and a failed count.
TEST(GarageEmuConsoleTest, AMistakeTheHostReportsIsToldOnce) {
    ProgramRun program;
    const Finished finished =
        program.garageEmu({"console"}, "open-replay nothere.replay\ntoggle takeOver_nope 1 0\nexpect cars 9\n");
    // Output from a typed line's prompt up to the next prompt, or to the end. A line that was
    // never echoed gives "", which fails the count of 2.
    const auto after = [&](const std::string& typed) {
        const std::size_t at = finished.out.find("garage> " + typed + "\n");
        const std::size_t next = finished.out.find("garage> ", at + 1);
        return at == std::string::npos ? std::string() : finished.out.substr(at, next - at);
    };
    for (const std::string typed : {"open-replay nothere.replay", "toggle takeOver_nope 1 0", "expect cars 9"}) {
        const std::string told = after(typed);
        EXPECT_EQ(LineCount(told), 2) << told;
    }
    EXPECT_THAT(after("open-replay nothere.replay"), HasSubstr("  error: nothere.replay: no such file"));
    EXPECT_THAT(after("expect cars 9"), HasSubstr("  failed: expected 9 cars; found 4"));
}

TEST(GarageEmuConsoleTest, ACaptureTellsWhereTheReplayStandsAtEachTenth) {
    // From a pipe a wait runs at once; the status is told at each tenth of the replay.
    ProgramRun program;
    // Starts a capture, then waits 40 s, enough for the 30 s a speed-3 capture of 1:30 takes.
    const Finished finished = program.garageEmu({"console"}, "takeOver_convert 1\nwait 40\n");
    std::vector<std::string> told;
    std::istringstream lines(finished.out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("  [replay ")) told.push_back(line);
    // Ten tenths of the replay, plus possibly one more line near its end.
    ASSERT_GE(told.size(), 10u) << finished.out;
    EXPECT_LE(told.size(), 11u) << finished.out;
    EXPECT_THAT(told.front(), testing::MatchesRegex("  \\[replay 0:00 of 1:30 at 3x, [0-9]+ s left\\]"));
    // The sixth status line falls halfway, at 0:45 of 1:30.
    EXPECT_THAT(told[5], StartsWith("  [replay 0:45 of 1:30"));
}

// What a new user meets in the first lines: hints for commands out of place, the clamp of an
// out-of-range value and help on the program's own words. Misspelt commands get suggestions.
TEST(GarageEmuConsoleTest, TheFirstHourIsTold) {
    ProgramRun program;
    const Finished finished = program.garageEmu({"console"},
                                                "takeOver_skip 10\ntakeOver_resolution 500\nhelp\nhelp quit\n"
                                                "help bnd\nwiat 3\nhelp vars\n");
    EXPECT_THAT(finished.out, HasSubstr("garage> takeOver_skip 10\n  takeOver_skip acts during a playback\n"));
    EXPECT_THAT(finished.out, HasSubstr("  takeOver_resolution: 500 is above 20; it is 20\n"));
    EXPECT_THAT(finished.out, HasSubstr("garage> help quit\n  quit (or exit)\n"));
    EXPECT_THAT(finished.out, HasSubstr("(did you mean bind?)"));
    EXPECT_THAT(finished.out, HasSubstr("(did you mean wait?)"));
    // The clamp from 500 stuck: help vars shows the value as 20.
    EXPECT_THAT(finished.out, HasSubstr("    takeOver_resolution = \"20\""));
}

// The window, under a virtual X server

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// garage-emu window under xvfb-run, with these words after "window".
Finished RunWindow(ProgramRun& program, const std::vector<std::string>& words) {
    // The X, GL and D-Bus libraries SDL loads keep some allocations to the end of
    // the process; in a sanitizer build their leaks are not ours to report.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    // Appends to any options the run already has; a later option of the same name wins. With none
    // set, the leading ':' is an empty entry.
    const std::string options = std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
    // `-a` makes xvfb-run pick a free server number, and `-s` passes the screen size and depth to
    // the X server.
    std::vector<std::string> command = {"env", "ASAN_OPTIONS=" + options, "xvfb-run", "-a", "-s",
                                        "-screen 0 1280x720x24", Program.string(), "window"};
    command.insert(command.end(), words.begin(), words.end());
    return program.run(command);
}

// do/while(false) makes the macro one statement. GTEST_SKIP returns from the enclosing function,
// so the macro only works inside a test body.
#define SKIP_WITHOUT_XVFB()                                                                  \
    do {                                                                                     \
        if (!HaveXvfb())                                                                     \
            GTEST_SKIP() << "xvfb-run is not installed (scripts/setup.sh installs it): "     \
                            "the window needs an X server";                                  \
    } while (false)

// The window draws 30 frames and writes a picture at the size asked for. The title names the
// default replay's map.
TEST(GarageEmuWindowTest, DrawsFramesAndWritesAPictureOfTheWindow) {
    SKIP_WITHOUT_XVFB();
    ProgramRun program;
    const Finished finished = RunWindow(program, {"--frames", "30", "--screenshot", "window.png", "--size", "800x600"});
    ASSERT_EQ(finished.status, 0) << finished.err;
    const std::string png = ReadFile(program.folder.path() / "window.png");
    ASSERT_GT(png.size(), 1000u);
    // Bytes 1 to 3 of the PNG signature spell PNG.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The header's width and height, big-endian: the window has the size asked for.
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(png[i]); };
    // Width and height are read from the low two bytes of IHDR's big-endian fields at 16 and 20.
    EXPECT_EQ(at(18) << 8 | at(19), 800);
    EXPECT_EQ(at(22) << 8 | at(23), 600);
    EXPECT_THAT(finished.out, HasSubstr("picture: window.png"));
    EXPECT_THAT(finished.out, HasSubstr("window title: garage-emu: Seatswap - Stadium_P: standard field\n"));
}

// Uses the first listed, undamaged replay whose map name is only letters, digits and underscores,
// so the title can be compared with the name as it stands.
TEST(GarageEmuWindowTest, TheTitleNamesTheMapOfTheReplayShown) {
    SKIP_WITHOUT_XVFB();
    SKIP_WITHOUT_REPLAY_CORPUS();
    // A listed file with a map name of plain letters, so the title shows it as it stands.
    std::optional<seatswap::test::ListedReplay> chosen;
    for (const auto& listed : seatswap::test::ListedReplays()) {
        const auto& map = listed.facts.value("mapName", nlohmann::json());
        if (seatswap::test::IsDamagedCopy(listed.name) || !map.is_string() || map.get<std::string>().empty()) continue;
        const std::string name = map.get<std::string>();
        const auto plain = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        if (std::all_of(name.begin(), name.end(), plain)) {
            chosen = listed;
            break;
        }
    }
    if (!chosen) GTEST_SKIP() << "no replay listed in expected.json has a plain map name";
    ProgramRun program;
    const Finished finished =
        RunWindow(program, {"--frames", "2", "--replay", chosen->path.string(), "--size", "640x360"});
    ASSERT_EQ(finished.status, 0) << finished.err;
    // Only the title's start is checked, up to the map name and the colon after it.
    EXPECT_THAT(finished.out, HasSubstr("window title: garage-emu: Seatswap - " +
                                        chosen->facts["mapName"].get<std::string>() + ": "))
        << chosen->name;
}

}  // namespace
