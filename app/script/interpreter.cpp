/*
 * Turns checked script lines into actions on the emulator. A table of directives pairs each name
 * with a usage text, a word check that runs before anything changes, and a run step that acts
 * through a Context. Interpreter::check and run look names up in that table, and directives()
 * flattens it for help, listing expect once per form. Lines that are not directives go to the host
 * console once every first word is found among the variables and commands. Results come back as
 * text: empty means the line did what it says, and failed opens quote the error the host added to
 * its transcript.
 */
#include "app/script/interpreter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "app/script/expectations.h"
#include "app/script/help.h"
#include "app/script/script_words.h"
#include "emulator/console/command_line.h"
#include "emulator/match/match.h"
#include "replay/viewing/viewer_time.h"

namespace garage_emu::script {

namespace {

// What a directive acts on while it runs.
struct Context {
    emu::Emulator& emulator;
    // All three are references, so a Context lives only for one run call; place gives the folders
    // that Resolved joins relative file and picture names to.
    const ScriptPlace& place;
    std::ostream& out;
};

// Time a directive may let pass at once: an hour.
constexpr double MostSeconds = 3600;

// Absolute names are kept as given, and an empty folder leaves a relative name relative to the
// working directory; otherwise the name is joined to the folder, e.g. folder "scripts" and
// "a.replay" give "scripts/a.replay".
std::filesystem::path Resolved(const std::filesystem::path& folder, const std::string& file) {
    const std::filesystem::path path(file);
    return path.is_absolute() || folder.empty() ? path : folder / path;
}

// The last error the host reported after `from` transcript entries; empty for none.
std::string ErrorSince(emu::Emulator& emulator, std::size_t from) {
    // Scans forward from index from and returns the first Error entry found there; when from
    // equals the transcript size the loop does not run and the result is empty.
    const auto& transcript = emulator.consoleState().transcript();
    for (std::size_t i = from; i < transcript.size(); ++i)
        if (transcript[i].kind == emu::TranscriptEntry::Kind::Error) return transcript[i].text;
    return {};
}

// Directives

struct Directive {
    // One row of the Directives table: usage and what are shown by help, check judges the words
    // alone without touching the emulator so a whole script can be checked before it runs, and run
    // acts and returns the problem text, empty on success.
    const char* name;
    const char* usage;
    const char* what;
    std::string (*check)(const Words&);
    std::string (*run)(Context&, const Words&);
};

// NeedWords demands an exact count, so extra words are refused as well as missing ones.
std::string CheckNoWords(const Words& w) { return NeedWords(w, 0); }
std::string CheckOneWord(const Words& w) { return NeedWords(w, 1); }

std::string CheckWait(const Words& w) {
    if (auto e = NeedWords(w, 1); !e.empty()) return e;
    // SECONDS may lie from 0 to MostSeconds inclusive; NeedNumber also refuses text that is not a
    // finite number, so Number in RunWait only sees a word that reads.
    return NeedNumber(w[0], "SECONDS", 0, MostSeconds);
}

std::string RunWait(Context& c, const Words& w) {
    c.emulator.runFor(Number(w[0]));
    return {};
}

std::string CheckSteps(const Words& w) {
    if (auto e = NeedWords(w, 1); !e.empty()) return e;
    // The upper bound is an hour's worth of physics steps, MostSeconds times
    // PhysicsStepsPerSecond, cast to int so NeedWhole can compare against it.
    return NeedWhole(w[0], "N", 0, static_cast<int>(MostSeconds * replay::viewing::PhysicsStepsPerSecond));
}

std::string RunSteps(Context& c, const Words& w) {
    c.emulator.steps(Whole(w[0]));
    return {};
}

std::string RunOpenReplay(Context& c, const Words& w) {
    // The transcript size is taken before opening so ErrorSince only looks at entries the open
    // attempt added; the path is resolved against the script's file folder.
    const std::size_t before = c.emulator.consoleState().transcript().size();
    if (c.emulator.openReplayFile(Resolved(c.place.fileFolder, w[0]))) return {};
    return "could not open the replay: " + ErrorSince(c.emulator, before);
}

std::string RunOpenDefaultReplay(Context& c, const Words&) {
    c.emulator.openDefaultReplay();
    return {};
}

std::string RunOpenScenario(Context& c, const Words& w) {
    const std::size_t before = c.emulator.consoleState().transcript().size();
    if (c.emulator.openScenarioFile(Resolved(c.place.fileFolder, w[0]))) return {};
    return "could not open the scenario: " + ErrorSince(c.emulator, before);
}

std::string RunLeave(Context& c, const Words&) {
    c.emulator.leaveGame();
    return {};
}

std::string RunFreeplay(Context& c, const Words&) {
    c.emulator.startFreeplay();
    return {};
}

std::string RunPress(Context& c, const Words& w) {
    // pressKey returning false is taken to mean nothing is bound to the key, and that becomes the
    // failure text.
    if (c.emulator.pressKey(w[0])) return {};
    return "expected a binding for the key " + w[0] + "; nothing is bound to it";
}

std::string CheckDrive(const Words& w) {
    // Accepts THROTTLE STEER SECONDS or THROTTLE STEER boost SECONDS; SECONDS is the last word in
    // both forms, which is why w.back() is read here and in RunDrive.
    if (w.size() != 3 && w.size() != 4) return "takes THROTTLE STEER [boost] SECONDS";
    if (w.size() == 4 && w[2] != "boost") return "the third of four words must be \"boost\", not " + Quoted(w[2]);
    if (auto e = NeedNumber(w[0], "THROTTLE", -1, 1); !e.empty()) return e;
    if (auto e = NeedNumber(w[1], "STEER", -1, 1); !e.empty()) return e;
    return NeedNumber(w.back(), "SECONDS", 0, MostSeconds);
}

// The input holds for every frame of the real time given, then the stick is let go.
std::string RunDrive(Context& c, const Words& w) {
    // Without a game the line fails before any frame passes, saying where the game is instead.
    if (c.emulator.game() == nullptr) return "expected a game to drive in; found the game " + WhereTheGameIs(c.emulator);
    ControllerInput input;
    input.Throttle = static_cast<float>(Number(w[0]));
    input.Steer = static_cast<float>(Number(w[1]));
    if (w.size() == 4) input.ButtonFlags |= ControllerInput::HoldingBoost;
    // Seconds become frames rounded to the nearest whole by adding 0.5 before truncation; at 60
    // frames a second, 0.51 seconds gives 30.6 + 0.5 = 31.1, so 31 frames, and 0 seconds gives
    // none, though the input is still reset.
    const int frames = static_cast<int>(Number(w.back()) * replay::viewing::FramesPerSecond + 0.5);
    for (int i = 0; i < frames; ++i) {
        // The game is looked up again before each single frame because a frame may end or replace
        // it; writing the input every frame keeps it held for all of them.
        if (emu::GameEvent* game = c.emulator.game()) game->userInput = input;
        c.emulator.frames(1);
    }
    // The controller goes back to a default ControllerInput, if a game still exists, so the held
    // input does not carry into later lines.
    if (emu::GameEvent* game = c.emulator.game()) game->userInput = ControllerInput{};
    return {};
}

std::string RunStandIn(Context& c, const Words& w) {
    c.emulator.addStandInPlugin(w[0]);
    return {};
}

std::string CheckClick(const Words& w) {
    // Two words are WINDOW TEXT; three put the widget kind between them, which must be button or
    // checkbox.
    if (w.size() == 2) return {};
    if (w.size() != 3) return "takes 2 or 3 words, not " + std::to_string(w.size());
    if (w[1] != "button" && w[1] != "checkbox")
        return "the second of three words must be \"button\" or \"checkbox\", not " + Quoted(w[1]);
    return {};
}

// The click lands two frames after it is made; a window opened just now shows from the next frame.
std::string RunClick(Context& c, const Words& w) {
    const std::string& text = w.back();
    const emu::Widget widget =
        w.size() == 2 ? emu::Widget::AnyText : w[1] == "button" ? emu::Widget::Button : emu::Widget::Checkbox;
    bool clicked = c.emulator.click(w[0], text, widget);
    // One retry after a single frame covers a window opened by the previous line, which only shows
    // from the next frame.
    if (!clicked) {
        c.emulator.frames(1);
        clicked = c.emulator.click(w[0], text, widget);
    }
    if (!clicked) {
        std::string open;
        // The failure lists the title of every open window, comma separated, so the message shows
        // what was there instead.
        for (auto* window : c.emulator.openWindows()) open += (open.empty() ? "" : ", ") + Quoted(window->windowTitle());
        const std::string what = w.size() == 2 ? Quoted(text) : "a " + w[1] + " " + Quoted(text);
        return "expected the window " + Quoted(w[0]) + " to show " + what + "; found " +
               (open.empty() ? std::string("no window open") : "the open windows " + open);
    }
    // Three frames pass after a click that was made, so it has landed two frames later before the
    // next line runs.
    c.emulator.frames(3);
    return {};
}

// The picture shows the state now: a frame is drawn first, without time passing.
std::string RunScreenshot(Context& c, const Words& w) {
    const std::filesystem::path file = Resolved(c.place.pictureFolder, w[0]);
    c.emulator.renderFrame();
    if (!c.emulator.screenshot(file)) return "could not write the picture " + file.string();
    // The path written is printed on out so whoever reads the run can find the picture.
    c.out << "picture: " << file.string() << "\n";
    return {};
}

// Both delegate to the expectations code: the check sees only words, while the run tests them
// against the emulator and returns what was found when they do not hold.
std::string CheckExpect(const Words& w) { return CheckExpectation(w); }

std::string RunExpect(Context& c, const Words& w) { return HoldsExpectation(c.emulator, w); }

// Declared ahead so the table's help row can name them; their bodies follow FindDirective.
std::string CheckHelp(const Words& w);
std::string RunHelp(Context& c, const Words&);

// Rows appear in this order in directives() and help; a name must appear once, since FindDirective
// returns the first row that matches.
const Directive Directives[] = {
    {"wait", "wait SECONDS",
     "lets SECONDS of real time pass, 60 frames a second (the game speed makes steps of them): at the console on a "
     "terminal as the wall clock goes, in a script at once",
     CheckWait, RunWait},
    {"steps", "steps N", "runs N physics steps", CheckSteps, RunSteps},
    {"open-replay", "open-replay FILE", "shows a replay file in the viewer", CheckOneWord, RunOpenReplay},
    {"open-default-replay", "open-default-replay", "shows the built-in replay in the viewer", CheckNoWords,
     RunOpenDefaultReplay},
    {"open-scenario", "open-scenario FILE", "shows a replay generated from a scenario (JSON) in the viewer",
     CheckOneWord, RunOpenScenario},
    {"leave", "leave", "leaves the viewer, match or free play for the menus", CheckNoWords, RunLeave},
    {"freeplay", "freeplay", "starts free play on Stadium_P", CheckNoWords, RunFreeplay},
    {"press", "press KEY", "presses a key: runs what is bound to it (e.g. V, Right, XboxTypeS_Back)", CheckOneWord,
     RunPress},
    {"drive", "drive THROTTLE STEER [boost] SECONDS",
     "holds the controller (throttle and steer from -1 to 1, boost held) for that long, then lets go", CheckDrive,
     RunDrive},
    {"plugin-stand-in", "plugin-stand-in NAME", "loads a plugin record named NAME with no code (e.g. floorgauge)",
     CheckOneWord, RunStandIn},
    {"click", "click \"WINDOW\" [button|checkbox] \"TEXT\"",
     "clicks the button or checkbox with that label, or the first place the text shows, in an open plugin window",
     CheckClick, RunClick},
    {"screenshot", "screenshot FILE", "writes a PNG of the game as it stands", CheckOneWord, RunScreenshot},
    {"expect", "expect WHAT ...", "fails the script unless it holds; WHAT is one of the forms below", CheckExpect,
     RunExpect},
    {"help", "help [NAME]",
     "the first steps and the topics (help keys, help vars, help script); with a NAME, that variable, directive or "
     "command",
     CheckHelp, RunHelp},
};

// Linear, exact and case-sensitive search; nullptr means the name is no directive, which is how
// isDirective sends a line to the console instead.
const Directive* FindDirective(std::string_view name) {
    for (const Directive& d : Directives)
        if (name == d.name) return &d;
    return nullptr;
}

// help takes zero or one word; for two or more NeedWords gives the count, e.g. "help a b" gives
// "takes 1 word, not 2".
std::string CheckHelp(const Words& w) { return w.size() <= 1 ? std::string() : NeedWords(w, 1); }

// No word gives an empty name, which TellHelp answers with the first screen.
std::string RunHelp(Context& c, const Words& w) { return TellHelp(c.emulator, w.empty() ? "" : w[0], c.out); }

}  // namespace

Interpreter::Interpreter(emu::Emulator& emulator, ScriptPlace place, std::ostream& out)
    : emulator_(emulator), place_(std::move(place)), out_(out) {}

bool Interpreter::isDirective(std::string_view name) { return FindDirective(name) != nullptr; }

std::vector<DirectiveHelp> Interpreter::directives() {
    std::vector<DirectiveHelp> list;
    for (const Directive& d : Directives) {
        // expect gets one row per expectation form instead of its own usage, each starting with
        // "expect ", so help shows every form.
        if (std::string_view(d.name) == "expect") {
            for (const ExpectationForm& e : ExpectationForms()) list.push_back({"expect " + e.form, e.what});
            continue;
        }
        list.push_back({d.usage, d.what});
    }
    return list;
}

std::string Interpreter::check(const ScriptLine& line) {
    // Only directives are checked here; blank, comment and console lines pass.
    if (line.kind != ScriptLine::Kind::Directive) return {};
    const Directive* directive = FindDirective(line.name);
    if (directive == nullptr) return "unknown directive " + line.name;
    const std::string problem = directive->check(line.words);
    if (problem.empty()) return {};
    // Problems are prefixed with the directive's usage, e.g. "wait SECONDS: takes 1 word, not 0";
    // expect problems are returned without a prefix.
    return std::string_view(line.name) == "expect" ? problem : std::string(directive->usage) + ": " + problem;
}

std::string Interpreter::run(const ScriptLine& line) {
    switch (line.kind) {
        case ScriptLine::Kind::Nothing: return {};
        case ScriptLine::Kind::ConsoleLine: return runConsoleLine(line.text);
        case ScriptLine::Kind::Directive: break;
    }
    // The words are checked again here, so a line handed to run without a prior check still cannot
    // reach a run function with words it does not fit, which Number and Whole rely on.
    if (std::string problem = check(line); !problem.empty()) return problem;
    Context context{emulator_, place_, out_};
    // FindDirective cannot give nullptr here: check already returned a problem for an unknown
    // name.
    std::string problem = FindDirective(line.name)->run(context, line.words);
    // Only expect lines that held are counted, and that count is what expectationsHeld reports.
    if (problem.empty() && line.name == "expect") ++expectationsHeld_;
    return problem;
}

// A line for the host console. A first word the console does not know is
// most likely a misspelt directive: it is named before anything runs.
std::string Interpreter::runConsoleLine(const std::string& text) {
    // Every command of the line is checked before any runs, so in a line of two commands an
    // unknown second stops the first from running too.
    const std::vector<std::string> known = emulator_.consoleState().commandNames();
    for (const std::string& command : emu::SplitCommands(text)) {
        const std::vector<std::string> words = emu::SplitWords(command);
        if (words.empty()) continue;
        const std::string& name = words.front();
        // A name counts as unknown only when the variable lookup gives 0 and it is not among the
        // console's command names; the message then offers a near first word when there is one.
        if (emulator_.cvars().find(name) == 0 && std::find(known.begin(), known.end(), name) == known.end())
            return "unknown directive, command or variable " + Quoted(name) + DidYouMean(name, FirstWords(emulator_));
    }
    // Errors are taken only from entries the console adds, so earlier errors in the transcript are
    // not reported again.
    const std::size_t before = emulator_.consoleState().transcript().size();
    emulator_.console(text);
    if (std::string error = ErrorSince(emulator_, before); !error.empty()) return "the console reported: " + error;
    return {};
}

}  // namespace garage_emu::script
