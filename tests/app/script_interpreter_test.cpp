// The script language of garage-emu, run in-process against the host with
// Seatswap loaded: how lines are read, what each directive does to the game,
// and what a failing line says.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/script/interpreter.h"
#include "app/script/script_file.h"
#include "app/script/script_line.h"
#include "emulator/match/match.h"
#include "tests/support/seatswap_host.h"

namespace {

using garage_emu::script::Interpreter;
using garage_emu::script::ReadScriptLine;
using garage_emu::script::RunScript;
using garage_emu::script::ScriptLine;
using garage_emu::script::SplitDirectiveWords;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// The folder that `open-scenario` looks in. The build-supplied source-directory macro and the
// literal are adjacent string literals, so they join into one path at compile time, and
// `open-scenario example.json` resolves against it.
const std::filesystem::path Scenarios = SEATSWAP_SOURCE_DIR "/scripts/scenarios";

ScriptLine Read(const std::string& text) {
    std::string error;
    // The line number only feeds error messages. Passing the predicate lets the reader tell
    // directives from console lines without holding an interpreter.
    auto line = ReadScriptLine(text, 1, &Interpreter::isDirective, error);
    EXPECT_TRUE(line.has_value()) << error;
    // A default `ScriptLine` stands in after a failed read, so the later `check` or `run` calls
    // get a value instead of throwing on an empty optional.
    return line.value_or(ScriptLine{});
}

// Reading lines

TEST(ScriptLineTest, QuotesKeepWordsWholeAndEscapesStandForThemselves) {
    // Double quotes group words that contain spaces into one word, and the quotes themselves are
    // dropped from the result.
    EXPECT_THAT(*SplitDirectiveWords(R"(click "Seatswap" "do not disable floorgauge")"),
                ElementsAre("click", "Seatswap", "do not disable floorgauge"));
    // Inside quotes a backslash escapes the next character: `\"` yields a quote and `\\` yields
    // one backslash.
    EXPECT_THAT(*SplitDirectiveWords(R"(expect log "say \"hi\" \\ bye")"),
                ElementsAre("expect", "log", R"(say "hi" \ bye)"));
    // Runs of spaces and tabs, including leading and trailing ones, separate words and produce no
    // empty words.
    EXPECT_THAT(*SplitDirectiveWords("  wait\t2  "), ElementsAre("wait", "2"));
    // A quoted empty pair still counts as a word, so `expect log ""` keeps three words rather than
    // two.
    EXPECT_THAT(*SplitDirectiveWords(R"(expect log "")"), ElementsAre("expect", "log", ""));
    // An unclosed quote gives no words at all, not a partial split.
    EXPECT_FALSE(SplitDirectiveWords(R"(expect log "not closed)").has_value());
}

// Three kinds come out of a read: blank or `#` lines are Nothing, a first word accepted by
// `isDirective` is a Directive, and anything else is a ConsoleLine.
TEST(ScriptLineTest, DirectivesCommentsAndConsoleLinesAreToldApart) {
    EXPECT_EQ(Read("").kind, ScriptLine::Kind::Nothing);
    EXPECT_EQ(Read("   # a comment").kind, ScriptLine::Kind::Nothing);

    // The directive name is split off, so the words hold only its arguments, and the text is the
    // line trimmed of its outer spaces.
    const ScriptLine drive = Read("  drive 1 -0.5 boost 2 ");
    EXPECT_EQ(drive.kind, ScriptLine::Kind::Directive);
    EXPECT_EQ(drive.name, "drive");
    EXPECT_THAT(drive.words, ElementsAre("1", "-0.5", "boost", "2"));
    EXPECT_EQ(drive.text, "drive 1 -0.5 boost 2");

    // Console lines go on as typed, single quotes and all.
    const ScriptLine bind = Read("bind V 'toggle takeOver_takeOver 1 0'");
    // The word "bind" is not a directive, so the line is kept whole as text. Only double quotes
    // group words, so the single quotes stay in.
    EXPECT_EQ(bind.kind, ScriptLine::Kind::ConsoleLine);
    EXPECT_EQ(bind.text, "bind V 'toggle takeOver_takeOver 1 0'");
}

TEST(ScriptLineTest, AnUnclosedQuoteInADirectiveIsAnError) {
    std::string error;
    // The line number 4 is passed only so the error can name the line. The failing read fills the
    // error string instead of returning a line.
    EXPECT_FALSE(ReadScriptLine(R"(click "Seatswap" "disable)", 4, &Interpreter::isDirective, error).has_value());
    EXPECT_THAT(error, HasSubstr("not closed"));
}

// Checking a directive's words before anything runs

struct WordsCase {
    std::string line;
    // This is matched as a substring of the message `check` returns, so a case needs only the
    // telling part of the message.
    std::string problem;  // empty: the words fit
};

// Lets gtest print the script line in a failing case's name instead of the struct's raw bytes.
void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.line; }

class DirectiveWordsTest : public testing::TestWithParam<WordsCase> {};

TEST_P(DirectiveWordsTest, WordsAreCheckedBeforeTheScriptRuns) {
    // `check` is static and needs no host. It tests word count, number format and ranges against
    // the directive's usage, e.g. `wait -1` fails the 0 to 3600 range, before any line runs.
    const std::string problem = Interpreter::check(Read(GetParam().line));
    if (GetParam().problem.empty()) {
        EXPECT_THAT(problem, IsEmpty());
    } else {
        EXPECT_THAT(problem, HasSubstr(GetParam().problem));
    }
}

// Each case pairs a line with the part of the message it should give. For example, `drive` takes
// THROTTLE STEER SECONDS with an optional `boost` word and amount, so `drive 1 0` has too few
// words and `drive 1 0 turbo 2` names the wrong keyword. The last case is a console line, which
// `check` passes.
INSTANTIATE_TEST_SUITE_P(
    Directives, DirectiveWordsTest,
    testing::Values(WordsCase{"wait 1.5", ""}, WordsCase{"wait", "takes 1 word, not 0"},
                    WordsCase{"wait soon", "SECONDS must be a number, not \"soon\""},
                    WordsCase{"wait -1", "SECONDS must lie between 0 and 3600"},
                    WordsCase{"steps 12", ""}, WordsCase{"steps 1.5", "N must be a whole number"},
                    WordsCase{"open-default-replay now", "takes 0 words"},
                    WordsCase{"press", "press KEY: takes 1 word"},
                    WordsCase{"drive 1 0 2", ""}, WordsCase{"drive -1 1 boost 0.5", ""},
                    WordsCase{"drive 1 0", "THROTTLE STEER [boost] SECONDS"},
                    WordsCase{"drive 1 0 turbo 2", "must be \"boost\""},
                    WordsCase{"drive 2 0 1", "THROTTLE must lie between -1 and 1"},
                    WordsCase{"click \"Seatswap\"", "takes 2 or 3 words"},
                    WordsCase{"click \"Seatswap\" button \"disable floorgauge\"", ""},
                    WordsCase{"click \"Seatswap\" knob \"x\"", "must be \"button\" or \"checkbox\", not \"knob\""},
                    WordsCase{"help takeOver_skip", ""}, WordsCase{"help a b", "takes 1 word, not 2"},
                    WordsCase{"expect log \"x\"", ""}, WordsCase{"expect cvar takeOver_pause 1", ""},
                    WordsCase{"expect car 0 near 1 2 3 10", ""}, WordsCase{"expect in-replay", ""},
                    WordsCase{"expect car 0 at 1 2 3 10", "must be \"near\""},
                    WordsCase{"expect car -1 near 1 2 3 10", "INDEX must be a whole number of at least 0"},
                    WordsCase{"expect cvar takeOver_pause", "takes 3 words"},
                    WordsCase{"expect in-freeplay", "expects one of not, log, command, cvar, car, cars, ball"},
                    WordsCase{"expect not log \"x\"", ""}, WordsCase{"expect not", "an expectation must follow not"},
                    WordsCase{"expect not cvar takeOver_pause", "takes 3 words"},
                    WordsCase{"expect car 0 team 1", ""}, WordsCase{"expect car 0 hidden", ""},
                    WordsCase{"expect car 0 team 2", "T must be at most 1"},
                    WordsCase{"expect car 0 shown", "the third word must be \"hidden\""},
                    WordsCase{"expect car 0", "takes one of the forms car INDEX near X Y Z TOLERANCE | car INDEX team T"},
                    WordsCase{"expect ball near 0 0 91 5", ""},
                    WordsCase{"expect ball at 0 0 91 5", "the second word must be \"near\""},
                    WordsCase{"expect ball near 0 0 91 -5", "TOLERANCE must lie between 0"},
                    WordsCase{"expect cars many", "N must be a whole number"},
                    WordsCase{"expect score 1", "takes 3 words, not 2"},
                    WordsCase{"expect speed fast", "X must be a number"},
                    WordsCase{"expect drawn \"0:20\" at 1361 1000 2", ""},
                    WordsCase{"expect drawn line 460 960 1460 960 1", ""},
                    WordsCase{"expect drawn \"line\"", ""},
                    WordsCase{"expect drawn line 460 960 1460 960", "the third word must be \"at\""},
                    WordsCase{"expect drawn line near 0 0 93 4", ""},
                    WordsCase{"expect drawn line colour 255 255 255", ""},
                    WordsCase{"expect drawn line colour 256 0 0", "R must be at most 255"},
                    WordsCase{"expect drawn line near 0 0 4", "the third word must be \"at\""},
                    WordsCase{"expect window \"Seatswap\"", ""}, WordsCase{"expect hooked", "takes 2 words"},
                    WordsCase{"takeOver_convert 1", ""}));

// Running lines against the host

class InterpreterTest : public testing::Test {
protected:
    // Each test gets a fresh host with the plugin loaded. ASSERT in SetUp stops the test body from
    // running when loading fails.
    void SetUp() override { ASSERT_TRUE(host.loadSeatswap()); }

    // What running the line said: empty when it held.
    std::string Run(const std::string& text) { return interpreter.run(Read(text)); }
    // Runs setup lines, each of which must give an empty message. An ASSERT inside this helper
    // returns only from the helper, so the calling test carries on after a fatal failure here.
    void RunAll(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) ASSERT_THAT(Run(line), IsEmpty()) << line;
    }

    // Members are built in declaration order, so the host, the pictures folder and the output
    // stream exist before the interpreter that refers to them, and outlive it on destruction.
    seatswap::test::SeatswapHost host;
    seatswap::test::TempFolder pictures;
    std::ostringstream out;
    // The interpreter drives the emulator behind the host. It reads scenarios from `Scenarios`,
    // writes screenshots under the temporary folder, and sends printed output such as help text to
    // `out`.
    Interpreter interpreter{*host, {Scenarios, pictures.path()}, out};
};

struct DirectiveCase {
    std::string name;
    // Lines run through `RunAll` before the tested line; each must pass, or the case stops.
    std::vector<std::string> before;
    std::string line;
    std::string problem;  // empty: the line holds
    // Checks the emulator's state after the line ran, whether or not the line failed. It is given
    // the pictures folder for file checks, and a null function skips the check.
    std::function<bool(emu::Emulator&, const std::filesystem::path& pictures)> after;
};

void PrintTo(const DirectiveCase& c, std::ostream* os) { *os << c.line; }

// Joins the fixture, with its loaded host and interpreter, to the parameter interface, so each
// `DirectiveCase` runs on a fresh host.
class DirectiveTest : public InterpreterTest, public testing::WithParamInterface<DirectiveCase> {};

TEST_P(DirectiveTest, DoesWhatItSays) {
    const DirectiveCase& c = GetParam();
    RunAll(c.before);
    const std::string problem = Run(c.line);
    if (c.problem.empty()) {
        EXPECT_THAT(problem, IsEmpty());
    } else {
        EXPECT_THAT(problem, HasSubstr(c.problem));
    }
    // Cases with no state to check pass `nullptr`, and the `std::function` tests false here.
    if (c.after) {
        EXPECT_TRUE(c.after(*host, pictures.path())) << "after: " << c.line;
    }
}

// Worked numbers: `steps 30` leads to `now() == 0.25`, so one step is 1/120 s (30 / 120 = 0.25),
// while `wait 1.5` advances game time by seconds directly. The default replay has 4 cars, and the
// example scenario opens with 3600 frames.
const DirectiveCase DirectiveCases[] = {
    {"WaitLetsGameTimePass", {}, "wait 1.5", "", [](emu::Emulator& e, auto&) { return e.now() == 1.5; }},
    {"StepsRunPhysicsSteps", {}, "steps 30", "", [](emu::Emulator& e, auto&) { return e.now() == 0.25; }},
    {"TheBuiltInReplayOpensInTheViewer", {}, "open-default-replay", "",
     [](emu::Emulator& e, auto&) { return e.isInReplay() && e.game()->cars.size() == 4; }},
    {"AScenarioIsFoundBesideTheScript", {}, "open-scenario example.json", "",
     [](emu::Emulator& e, auto&) { return e.isInReplay() && e.viewer()->numFrames() == 3600; }},
    {"AMissingReplayFileFailsNamingIt", {}, "open-replay nowhere.replay", "could not open the replay:",
     [](emu::Emulator& e, auto&) { return !e.isInReplay(); }},
    {"AMissingScenarioFailsNamingIt", {}, "open-scenario nowhere.json", "nowhere.json", nullptr},
    {"FreePlayStarts", {}, "freeplay", "", [](emu::Emulator& e, auto&) { return e.isInFreeplay(); }},
    {"LeavingGoesBackToTheMenus", {"open-default-replay"}, "leave", "",
     [](emu::Emulator& e, auto&) { return e.game() == nullptr; }},
    {"PressingABoundKeyRunsItsBinding", {"takeOver_bindings 1"}, "press B", "",
     [](emu::Emulator& e, auto&) { return e.cvar("takeOver_pause") == "1"; }},
    {"PressingAnUnboundKeyFails", {}, "press V", "nothing is bound to it", nullptr},
    {"DrivingMovesTheUsersCarAndLetsGo", {"freeplay", "wait 3"}, "drive 1 0 boost 1", "",
     [](emu::Emulator& e, auto&) {
         // In free play the user's car is the first entry, and the only one, since the expectation
         // cases find 1 car there.
         const emu::Car& car = e.game()->cars.front();
         // A horizontal speed over 500 shows that the drive moved the car. Throttle back at 0
         // shows that the directive releases the input once its seconds are up.
         return std::hypot(car.body.velocity.X, car.body.velocity.Y) > 500 && e.game()->userInput.Throttle == 0;
     }},
    {"DrivingNeedsAGame", {}, "drive 1 0 1", "found the game in the menus", nullptr},
    {"AStandInIsLoadedByName", {}, "plugin-stand-in floorgauge", "",
     [](emu::Emulator& e, auto&) { return e.plugins().isLoaded("floorgauge"); }},
    {"ClickingInAWindowThatIsNotOpenFails", {}, "click \"Seatswap\" \"disable floorgauge\"",
     "expected the window \"Seatswap\" to show \"disable floorgauge\"; found no window open", nullptr},
    {"ClickingAButtonPressesIt",
     {"plugin-stand-in floorgauge", "open-default-replay", "takeOver_replaySave 1"},
     "click \"Seatswap\" \"do not disable floorgauge\"", "",
     [](emu::Emulator& e, auto&) { return e.cvar("takeOver_replaySave") == "0" && !e.isMenuOpen("Seatswap"); }},
    {"AButtonIsPickedByItsKindNotWhereItsLabelFirstShows",
     {"plugin-stand-in floorgauge", "open-default-replay", "takeOver_replaySave 1"},
     "click \"Seatswap\" button \"disable floorgauge\"", "",
     [](emu::Emulator& e, auto&) { return !e.plugins().isLoaded("floorgauge") && !e.isMenuOpen("Seatswap"); }},
    {"ACheckboxIsPickedByItsKind",
     {"plugin-stand-in floorgauge", "open-default-replay", "takeOver_replaySave 1"},
     "click \"Seatswap\" checkbox \"do not ask again for disabling incompatible plugins\"", "",
     [](emu::Emulator& e, auto&) { return e.cvar("takeOver_doNotAskForDisableOfIncompatiblePlugins") == "1"; }},
    {"ALabelOfAnotherKindIsNotClicked",
     {"plugin-stand-in floorgauge", "open-default-replay", "takeOver_replaySave 1"},
     "click \"Seatswap\" checkbox \"disable floorgauge\"",
     "expected the window \"Seatswap\" to show a checkbox \"disable floorgauge\"; found the open windows \"Seatswap\"",
     [](emu::Emulator& e, auto&) { return e.plugins().isLoaded("floorgauge"); }},
    {"AScreenshotGoesToThePictureFolder", {"open-default-replay"}, "screenshot shots/viewer.png", "",
     [](emu::Emulator&, const std::filesystem::path& pictures) {
         // A size over 1000 bytes shows a real picture was written, and the `shots` subfolder had
         // to be made for it.
         return std::filesystem::file_size(pictures / "shots/viewer.png") > 1000;
     }},
    {"AConsoleLineReachesThePlugin", {"open-default-replay"}, "takeOver_convert 1", "",
     [](emu::Emulator& e, auto&) { return e.cvar("takeOver_replaySave") == "1"; }},
    {"AnUnknownFirstWordIsNamed", {}, "wiat 3", "unknown directive, command or variable \"wiat\"", nullptr},
    {"AConsoleErrorFailsTheLine", {}, "toggle takeOver_pause", "the console reported: usage: toggle", nullptr},
};

// The last argument names each test after its case. The names must be unique and contain only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Directives, DirectiveTest, testing::ValuesIn(DirectiveCases),
                         [](const auto& info) { return info.param.name; });

// stb's writer does not check its writes: a picture cut short by a full disk
// (here a link to /dev/full, where every write fails) must fail its line.
TEST_F(InterpreterTest, AScreenshotOnAFullDiskFailsTheLine) {
    // Without that device there is no way here to make every write fail, so the test is skipped
    // rather than failed.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to stand for a full disk";
    RunAll({"open-default-replay"});
    // The picture's path is a symbolic link to the device, so opening it succeeds but every write
    // to it fails.
    std::filesystem::create_symlink("/dev/full", pictures.path() / "full.png");
    EXPECT_THAT(Run("screenshot full.png"), HasSubstr("could not write the picture"));
    // `symlink_status` does not follow the link. The check holds only if the path is not a regular
    // file, so the failed line must not leave a partial picture in the link's place.
    EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(pictures.path() / "full.png")));
}

// Expectations: what holds passes; what does not says what was expected and what was found.

struct ExpectationCase {
    std::string name;
    std::string line;
    std::string problem;  // empty: it holds
};

void PrintTo(const ExpectationCase& c, std::ostream* os) { *os << c.line; }

class ExpectationTest : public InterpreterTest, public testing::WithParamInterface<ExpectationCase> {
protected:
    // The base SetUp must run first to load the plugin. The three lines then give every
    // expectation a known state: one car, a run binding command and `takeOver_resolution` at 5.
    void SetUp() override {
        InterpreterTest::SetUp();
        // Free play: the user's car waits on its kickoff spot, the log has lines, a command has run.
        RunAll({"freeplay", "takeOver_bindings 1", "takeOver_resolution 5"});
    }
};

TEST_P(ExpectationTest, HoldsOrSaysWhatWasFound) {
    // Only held expectations raise the count. Comparing it before and after shows a failing
    // expectation does not count, and a passing one counts exactly once.
    const int heldBefore = interpreter.expectationsHeld();
    const std::string problem = Run(GetParam().line);
    if (GetParam().problem.empty()) {
        EXPECT_THAT(problem, IsEmpty());
        EXPECT_EQ(interpreter.expectationsHeld(), heldBefore + 1);
    } else {
        EXPECT_THAT(problem, HasSubstr(GetParam().problem));
        EXPECT_EQ(interpreter.expectationsHeld(), heldBefore);
    }
}

// Worked numbers: free play holds 1 car at (-2048, -2560, 17) and the ball at (0, 0, 91.25). So
// `ball near 0 0 91 1` holds (off by 0.25), and `near 0 3000 91 100` fails at about 3000 away.
// Variables compare as numbers, so 5.0 matches 5. The empty line point shows at (960, 540), the
// centre of the default canvas.
const ExpectationCase ExpectationCases[] = {
    {"LogLineContainingTheText", "expect log \"seatswap loaded\"", ""},
    {"LogLineMissing", "expect log \"goal!\"",
     "expected a log line containing \"goal!\"; found none (the last: \"Seatswap is a garage Plugin"},
    {"CommandThatRan", "expect command \"bind B 'toggle takeOver_pause 1 0'\"", ""},
    {"CommandThatDidNotRun", "expect command \"takeOver_skip 10\"",
     "expected the command \"takeOver_skip 10\" to have run; it did not (the last: "},
    {"VariableWithThatValue", "expect cvar takeOver_resolution 5", ""},
    {"VariableWithTheSameNumber", "expect cvar takeOver_resolution 5.0", ""},
    {"VariableWithAnotherValue", "expect cvar takeOver_showHud 0", "expected takeOver_showHud = \"0\"; found \"1\""},
    {"NoSuchVariable", "expect cvar takeOver_nothing 1", "there is no such variable"},
    {"CarNearWhereItStands", "expect car 0 near -2048 -2560 17 1", ""},
    {"CarElsewhere", "expect car 0 near 0 0 17 100",
     "expected car 0 within 100 of (0, 0, 17); found it at (-2048, -2560, 17)"},
    {"CarThatIsNotThere", "expect car 3 near 0 0 0 10", "found only 1 cars"},
    {"InAMatchWhileInFreePlay", "expect in-match", "expected to be in a match; found the game in free play"},
    {"InTheViewerWhileInFreePlay", "expect in-replay", "expected to be in the replay viewer; found the game in free play"},
    {"CarOnItsTeam", "expect car 0 team 0", ""},
    {"CarOnTheOtherTeam", "expect car 0 team 1", "expected car 0 on team 1; found it on team 0"},
    {"CarShown", "expect car 0 hidden", "expected car 0 hidden; found it shown"},
    {"HiddenCarThatIsNotThere", "expect car 2 hidden", "expected car 2 hidden; found only 1 cars"},
    {"CarCount", "expect cars 1", ""},
    {"AnotherCarCount", "expect cars 5", "expected 5 cars; found 1"},
    {"BallOnTheCentreSpot", "expect ball near 0 0 91 1", ""},
    {"BallElsewhere", "expect ball near 0 3000 91 100",
     "expected the ball within 100 of (0, 3000, 91); found it at (0, 0, 91.25), 3000 away"},
    {"Score", "expect score 0 0", ""},
    {"AnotherScore", "expect score 1 0", "expected score 1 0; found 0 0"},
    {"NoMessageShown", "expect message \"GO\"", "expected a message containing \"GO\"; found none"},
    {"NoHookHeld", "expect hooked \"Function TAGame.EngineShare_TA.EventPostPhysicsStep\"", "no plugin holds one"},
    {"SpeedOutsideTheViewer", "expect speed 1", "expected the replay viewer at speed 1; found the game in free play"},
    {"NoTextDrawn", "expect drawn \"TakeOver\"", "expected the last frame to draw \"TakeOver\"; found no such text"},
    {"NoLineDrawn", "expect drawn line 460 960 1460 960 1", "found no line"},
    {"NoLineNearAWorldPoint", "expect drawn line near 0 0 93 4", "ending within 4 of (960, 540), where (0, 0, 93) shows; found no line"},
    {"NoLineInAColour", "expect drawn line colour 255 255 255", "a line in colour (255, 255, 255); found no line"},
    {"NoWindowShown", "expect window \"Seatswap\"", "expected the window \"Seatswap\" to be shown; found no window open"},
    {"NegatedThatHolds", "expect not cars 5", ""},
    {"NegatedThatDoesNotHold", "expect not cars 1", "expected not cars 1; it holds"},
};

// Test names come from the case names, like the directive suite.
INSTANTIATE_TEST_SUITE_P(Expectations, ExpectationTest, testing::ValuesIn(ExpectationCases),
                         [](const auto& info) { return info.param.name; });

// The playback on a 1280x720 canvas: the checks of what the capture, the match and the HUD show.

class PlaybackChecksTest : public testing::Test {
protected:
    // Every playback test starts in the viewer with the capture started and one second played. A
    // failing line stops SetUp before the test body runs.
    void SetUp() override {
        ASSERT_TRUE(host.loadSeatswap());
        for (const char* line : {"open-default-replay", "takeOver_convert 1", "wait 1"})
            ASSERT_THAT(Run(line), IsEmpty()) << line;
    }
    std::string Run(const std::string& text) { return interpreter.run(Read(text)); }

    // The designated initializer sets the canvas size. Positions in `expect drawn` are in this
    // canvas's pixels.
    seatswap::test::SeatswapHost host{{.canvasSize = {1280, 720}}};
    seatswap::test::TempFolder pictures;
    std::ostringstream out;
    Interpreter interpreter{*host, {Scenarios, pictures.path()}, out};
};

TEST_F(PlaybackChecksTest, TheCaptureRunsTheViewerFastWithTheStepHooked) {
    // The capture runs the viewer at speed 3, so the speed-1 expectation fails and names the speed
    // it found.
    EXPECT_THAT(Run("expect speed 3"), IsEmpty());
    EXPECT_THAT(Run("expect speed 1"), HasSubstr("expected the replay viewer at speed 1; found speed 3"));
    EXPECT_THAT(Run("expect hooked \"Function TAGame.EngineShare_TA.EventPostPhysicsStep\""), IsEmpty());
}

TEST_F(PlaybackChecksTest, TheMatchAndTheHudAreCheckedWhereTheyStand) {
    // With the second from SetUp, the viewer now stands 40 seconds in.
    ASSERT_THAT(Run("wait 39"), IsEmpty());
    // The positions are the default-canvas ones scaled by 2/3 for 1280x720. The bar's 460..1460 at
    // height 960 becomes 307..973 at 640, and text at (1240, 920) becomes (827, 613), so the
    // unscaled positions fail below.
    for (const char* holds : {"expect cars 5", "expect car 1 hidden", "expect car 3 team 1", "expect message \"GO\"",
                              "expect drawn line 307 640 973 640 0", "expect drawn \"TakeOver\" at 827 613 0"})
        EXPECT_THAT(Run(holds), IsEmpty()) << holds;
    EXPECT_THAT(Run("expect drawn \"TakeOver\" at 1240 920 2"),
                HasSubstr("within 2 of (1240, 920); found it at (827, 613)"));
    // On a miss the message reports how many lines were drawn and the last one's endpoints, so the
    // two checks read the same failure for its count and its coordinates.
    EXPECT_THAT(Run("expect drawn line 460 960 1460 960 1"), HasSubstr("lines, the last: ")) << "the bar is drawn at (307, 640) to (973, 640)";
    EXPECT_THAT(Run("expect drawn line 460 960 1460 960 1"), HasSubstr("(307, 640) to (973, 640)"));
}

TEST_F(PlaybackChecksTest, WhileTheUserDrivesTheRecordedLinesAreChecked) {
    ASSERT_THAT(Run("wait 39"), IsEmpty());
    // Before the user takes over, only the timeline's two colours are drawn and no white line
    // exists, so the failure lists the colours found.
    EXPECT_THAT(Run("expect drawn line colour 255 255 255"), HasSubstr("(232, 232, 232), (0, 126, 255)"))
        << "watching: only the timeline";
    // Taking over, unpausing and two physics steps make the recorded lines draw.
    for (const char* line : {"takeOver_takeOver 1", "takeOver_pause 0", "steps 2"})
        ASSERT_THAT(Run(line), IsEmpty()) << line;
    // The ball's line starts at its record of the step the frame shows: where it was put a step ago, or near.
    const Vector ball = host->match()->balls.front().body.location;
    EXPECT_THAT(Run("expect drawn line near " + std::to_string(ball.X) + " " + std::to_string(ball.Y) + " " +
                    std::to_string(ball.Z) + " 4"),
                IsEmpty());
    EXPECT_THAT(Run("expect drawn line colour 255 255 255"), IsEmpty());
    EXPECT_THAT(Run("expect drawn line colour 12 136 252"), IsEmpty()) << "Ada's team, blue";
    // A point behind the camera has no screen position, so the expectation reports that instead of
    // a distance.
    EXPECT_THAT(Run("expect drawn line near 0 0 50000 4"), HasSubstr("(0, 0, 50000) is behind the camera"));
    // With `takeOver_ghostSeconds` at 0 and two more steps, the white line is no longer drawn, and
    // the negated expectation holds.
    for (const char* line : {"takeOver_ghostSeconds 0", "steps 2"}) ASSERT_THAT(Run(line), IsEmpty()) << line;
    EXPECT_THAT(Run("expect not drawn line colour 255 255 255"), IsEmpty());
}

TEST_F(PlaybackChecksTest, HelpOnAVariableTellsItsValueDefaultRangeAndMeaning) {
    // Help prints to the interpreter's output stream, not the message. The message stays empty and
    // the text lands in `out`.
    ASSERT_THAT(Run("help takeOver_skip"), IsEmpty());
    EXPECT_EQ(out.str(), "  takeOver_skip = \"0\" (default \"0\", from -2000 to 2000)\n      skips given amount of seconds\n");
    // An unknown name is a failure whose message quotes the name it was given.
    EXPECT_THAT(Run("help takeOver_nope"), HasSubstr("is called \"takeOver_nope\""));
}

// Whole scripts

class ScriptTest : public InterpreterTest {
protected:
    // `RunScript` reads the whole stream and uses the name in each failure's prefix. Echoed lines
    // go to a stream that is thrown away.
    garage_emu::script::ScriptOutcome RunText(const std::string& text) {
        std::istringstream script(text);
        std::ostringstream echo;
        return RunScript("test.script", script, interpreter, echo);
    }
};

TEST_F(ScriptTest, AFailingExpectationStopsTheScriptNamingTheLineAndWhatWasFound) {
    const auto outcome = RunText(
        "open-default-replay\n"
        "# the capture has not been asked for\n"
        "expect cvar takeOver_replaySave 1\n"
        "takeOver_convert 1\n");
    EXPECT_FALSE(outcome.passed);
    EXPECT_EQ(outcome.failure,
              "test.script line 3: expect cvar takeOver_replaySave 1: expected takeOver_replaySave = \"1\"; found "
              "\"0\"");
    // The comment line is not counted; the open line and the failing expectation are, for 2 in
    // all.
    EXPECT_EQ(outcome.linesRun, 2);
    EXPECT_EQ(host->cvar("takeOver_convert"), "0") << "nothing after the failing line ran";
}

TEST_F(ScriptTest, AnUnknownDirectiveIsNamedWithItsLine) {
    const auto outcome = RunText("open-default-replay\nwiat 3\n");
    EXPECT_FALSE(outcome.passed);
    // At script level the failure adds a suggestion close in spelling to the unknown word, here
    // "wait" for "wiat".
    EXPECT_EQ(outcome.failure,
              "test.script line 2: wiat 3: unknown directive, command or variable \"wiat\" (did you mean wait?)");
}

TEST_F(ScriptTest, AMalformedLineIsFoundBeforeAnythingRuns) {
    const auto outcome = RunText("open-default-replay\nwait 1\n\nclick \"Seatswap\n");
    EXPECT_FALSE(outcome.passed);
    EXPECT_EQ(outcome.failure, "test.script line 4: click \"Seatswap: a double quote is not closed");
    // Every line is read and checked before any runs, so a bad line anywhere means no line runs
    // and no game opens.
    EXPECT_EQ(outcome.linesRun, 0);
    EXPECT_EQ(host->game(), nullptr);

    // A line with the wrong number of words is also caught before running, and the message gives
    // the usage and the word count.
    const auto badWords = RunText("open-default-replay\nwait\n");
    EXPECT_EQ(badWords.failure, "test.script line 2: wait: wait SECONDS: takes 1 word, not 0");
    EXPECT_EQ(badWords.linesRun, 0);
}

TEST_F(ScriptTest, APassingScriptCountsItsLinesAndExpectations) {
    const auto outcome = RunText(
        "# conversion starts in the viewer\n"
        "open-default-replay\n"
        "takeOver_convert 1\n"
        "expect log \"OneTimeSaves got saved\"\n"
        "expect cvar takeOver_replaySave 1\n");
    EXPECT_TRUE(outcome.passed) << outcome.failure;
    // Four lines ran; the comment is not counted, and the two expectations that held are counted
    // separately.
    EXPECT_EQ(outcome.linesRun, 4);
    EXPECT_EQ(outcome.expectationsHeld, 2);
}

// Bytes no editor shows: a byte-order mark before line 1 is skipped; a NUL or an escape sequence
// in a failing line is shown escaped, the whole message on one line.
TEST_F(ScriptTest, BytesAScriptMayHoldUnseenNeitherBreakItNorReachTheTerminal) {
    struct Case {
        const char* what;
        std::string text;
        // An empty string matches any failure through `HasSubstr`, so those cases only check that
        // the script passed.
        std::string shown;  // in the failure; empty: the script passes
    };
    const Case cases[] = {
        {"a byte-order mark", "\xEF\xBB\xBFopen-default-replay\nexpect in-replay\n", ""},
        {"a NUL byte", std::string("wait 1\nwi") + '\0' + "at 3\n",
         "test.script line 2: wi\\x00at 3: unknown directive, command or variable \"wi\\x00at\""},
        {"an escape sequence", "expect log \"\x1b]0;owned\x07\x1b[2J\"\n",
         "test.script line 1: expect log \"\\x1b]0;owned\\x07\\x1b[2J\": expected a log line containing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto outcome = RunText(c.text);
        EXPECT_EQ(outcome.passed, c.shown.empty()) << outcome.failure;
        EXPECT_THAT(outcome.failure, HasSubstr(c.shown));
        // Checks every byte of the failure for control characters below 0x20 and for DEL, so the
        // message stays on one line and sends the terminal nothing to act on.
        EXPECT_TRUE(std::none_of(outcome.failure.begin(), outcome.failure.end(),
                                 [](char byte) { return static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f; }))
            << "no control character reaches the terminal";
    }
}

TEST_F(ScriptTest, HelpListsEveryDirectiveAndExpectation) {
    ASSERT_THAT(Run("help script"), IsEmpty());
    // Each listed directive's usage text must appear in the help output. Adding a directive to the
    // list without help for it fails here.
    for (const auto& directive : Interpreter::directives()) EXPECT_THAT(out.str(), HasSubstr(directive.usage));
    // The expectation forms are printed too; the `car ... near` form stands for them.
    EXPECT_THAT(out.str(), HasSubstr("expect car INDEX near X Y Z TOLERANCE"));
}

}  // namespace
