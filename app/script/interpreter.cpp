#include "app/script/interpreter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "emulator/console/command_line.h"
#include "emulator/match/match.h"

namespace garage_emu::script {

namespace {

using Words = std::vector<std::string>;

// What a directive acts on while it runs.
struct Context {
    emu::Emulator& emulator;
    const ScriptPlace& place;
    std::ostream& out;
};

// Reading words

bool ReadNumber(const std::string& text, double& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool ReadWhole(const std::string& text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Checks shared by the directives: each returns what is wrong, or nothing.
std::string NeedWords(const Words& words, std::size_t count) {
    if (words.size() == count) return {};
    return "takes " + std::to_string(count) + (count == 1 ? " word" : " words") + ", not " +
           std::to_string(words.size());
}

std::string NeedNumber(const std::string& text, const std::string& what, double least, double most) {
    double value = 0;
    if (!ReadNumber(text, value)) return what + " must be a number, not " + Quoted(text);
    if (value < least || value > most) {
        std::ostringstream range;
        range << what << " must lie between " << least << " and " << most << ", not " << text;
        return range.str();
    }
    return {};
}

std::string NeedWhole(const std::string& text, const std::string& what, int least) {
    int value = 0;
    if (!ReadWhole(text, value) || value < least)
        return what + " must be a whole number of at least " + std::to_string(least) + ", not " + Quoted(text);
    return {};
}

double Number(const std::string& text) {
    double value = 0;
    ReadNumber(text, value);
    return value;
}

int Whole(const std::string& text) {
    int value = 0;
    ReadWhole(text, value);
    return value;
}

// Time a directive may let pass at once: an hour.
constexpr double MostSeconds = 3600;

std::filesystem::path Resolved(const std::filesystem::path& folder, const std::string& file) {
    const std::filesystem::path path(file);
    return path.is_absolute() || folder.empty() ? path : folder / path;
}

// The last error the host reported after `from` transcript entries; empty for none.
std::string ErrorSince(emu::Emulator& emulator, std::size_t from) {
    const auto& transcript = emulator.consoleState().transcript();
    for (std::size_t i = from; i < transcript.size(); ++i)
        if (transcript[i].kind == emu::TranscriptEntry::Kind::Error) return transcript[i].text;
    return {};
}

std::string WhereTheGameIs(emu::Emulator& emulator) {
    if (emulator.isInReplay()) return "in the replay viewer";
    if (emulator.isInFreeplay()) return "in free play";
    if (emulator.isInGame()) return "in a match";
    return "in the menus (no game event)";
}

// The last few entries, for telling what was found instead.
std::string LastOf(const std::vector<std::string>& lines, std::size_t count) {
    if (lines.empty()) return "none at all";
    std::string text;
    for (std::size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        text += (text.empty() ? "" : ", ") + Quoted(lines[i]);
    return "the last: " + text;
}

// Expectations

struct Expectation {
    const char* form;   // the words after `expect`, as help shows them
    const char* what;
    std::size_t words;  // including the form's first word
    std::string (*check)(const Words&);
    std::string (*holds)(Context&, const Words&);
};

std::string CheckNothing(const Words&) { return {}; }

std::string CheckCarNear(const Words& w) {
    if (w[2] != "near") return "expect car INDEX near X Y Z TOLERANCE: the third word must be \"near\"";
    if (auto e = NeedWhole(w[1], "INDEX", 0); !e.empty()) return e;
    for (std::size_t i = 3; i < 6; ++i)
        if (auto e = NeedNumber(w[i], "X, Y and Z", -1e6, 1e6); !e.empty()) return e;
    return NeedNumber(w[6], "TOLERANCE", 0, 1e6);
}

std::string ExpectLog(Context& c, const Words& w) {
    const auto lines = c.emulator.log();
    for (const std::string& line : lines)
        if (line.find(w[1]) != std::string::npos) return {};
    return "expected a log line containing " + Quoted(w[1]) + "; found none (" + LastOf(lines, 3) + ")";
}

std::string ExpectCommand(Context& c, const Words& w) {
    const auto commands = c.emulator.commands();
    if (std::find(commands.begin(), commands.end(), w[1]) != commands.end()) return {};
    return "expected the command " + Quoted(w[1]) + " to have run; it did not (" + LastOf(commands, 3) + ")";
}

std::string ExpectCvar(Context& c, const Words& w) {
    if (c.emulator.cvars().find(w[1]) == 0) return "expected " + w[1] + " = " + Quoted(w[2]) + "; there is no such variable";
    const std::string value = c.emulator.cvar(w[1]);
    double want = 0, have = 0;
    const bool sameNumber = ReadNumber(w[2], want) && ReadNumber(value, have) && want == have;
    if (value == w[2] || sameNumber) return {};
    return "expected " + w[1] + " = " + Quoted(w[2]) + "; found " + Quoted(value);
}

std::string ExpectCarNear(Context& c, const Words& w) {
    const emu::GameEvent* game = c.emulator.game();
    const int index = Whole(w[1]);
    std::ostringstream wanted;
    wanted << "expected car " << index << " within " << w[6] << " of (" << w[3] << ", " << w[4] << ", " << w[5] << ")";
    if (game == nullptr) return wanted.str() + "; found no game being played";
    if (static_cast<std::size_t>(index) >= game->cars.size())
        return wanted.str() + "; found only " + std::to_string(game->cars.size()) + " cars";
    const Vector& at = game->cars[static_cast<std::size_t>(index)].body.location;
    const double distance =
        std::sqrt(std::pow(at.X - Number(w[3]), 2) + std::pow(at.Y - Number(w[4]), 2) + std::pow(at.Z - Number(w[5]), 2));
    if (distance <= Number(w[6])) return {};
    std::ostringstream found;
    found << "; found it at (" << at.X << ", " << at.Y << ", " << at.Z << "), " << distance << " away";
    return wanted.str() + found.str();
}

std::string ExpectInReplay(Context& c, const Words&) {
    if (c.emulator.isInReplay()) return {};
    return "expected to be in the replay viewer; found the game " + WhereTheGameIs(c.emulator);
}

std::string ExpectInMatch(Context& c, const Words&) {
    if (c.emulator.isInGame() && !c.emulator.isInFreeplay()) return {};
    return "expected to be in a match; found the game " + WhereTheGameIs(c.emulator);
}

const Expectation Expectations[] = {
    {"log \"TEXT\"", "a log line so far contains TEXT", 2, CheckNothing, ExpectLog},
    {"command \"TEXT\"", "a console command TEXT has run so far (typed, bound or a plugin's)", 2, CheckNothing,
     ExpectCommand},
    {"cvar NAME VALUE", "the variable's value is VALUE (as text or as the same number)", 3, CheckNothing, ExpectCvar},
    {"car INDEX near X Y Z TOLERANCE", "car INDEX of the game stands within TOLERANCE of X Y Z", 7, CheckCarNear,
     ExpectCarNear},
    {"in-replay", "the replay viewer is shown", 1, CheckNothing, ExpectInReplay},
    {"in-match", "a match is played (not free play)", 1, CheckNothing, ExpectInMatch},
};

const Expectation* FindExpectation(const Words& w) {
    if (w.empty()) return nullptr;
    for (const Expectation& e : Expectations) {
        const std::string_view form = e.form;
        if (form.substr(0, form.find(' ')) == w[0]) return &e;
    }
    return nullptr;
}

// Directives

struct Directive {
    const char* name;
    const char* usage;
    const char* what;
    std::string (*check)(const Words&);
    std::string (*run)(Context&, const Words&);
};

std::string CheckNoWords(const Words& w) { return NeedWords(w, 0); }
std::string CheckOneWord(const Words& w) { return NeedWords(w, 1); }
std::string CheckTwoWords(const Words& w) { return NeedWords(w, 2); }

std::string CheckWait(const Words& w) {
    if (auto e = NeedWords(w, 1); !e.empty()) return e;
    return NeedNumber(w[0], "SECONDS", 0, MostSeconds);
}

std::string RunWait(Context& c, const Words& w) {
    c.emulator.runFor(Number(w[0]));
    return {};
}

std::string CheckSteps(const Words& w) {
    if (auto e = NeedWords(w, 1); !e.empty()) return e;
    if (auto e = NeedWhole(w[0], "N", 0); !e.empty()) return e;
    return Whole(w[0]) <= MostSeconds * 120 ? std::string() : "N must be at most " + std::to_string(int(MostSeconds * 120));
}

std::string RunSteps(Context& c, const Words& w) {
    c.emulator.steps(Whole(w[0]));
    return {};
}

std::string RunOpenReplay(Context& c, const Words& w) {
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
    if (c.emulator.pressKey(w[0])) return {};
    return "expected a binding for the key " + w[0] + "; nothing is bound to it";
}

std::string CheckDrive(const Words& w) {
    if (w.size() != 3 && w.size() != 4) return "takes THROTTLE STEER [boost] SECONDS";
    if (w.size() == 4 && w[2] != "boost") return "the third of four words must be \"boost\", not " + Quoted(w[2]);
    if (auto e = NeedNumber(w[0], "THROTTLE", -1, 1); !e.empty()) return e;
    if (auto e = NeedNumber(w[1], "STEER", -1, 1); !e.empty()) return e;
    return NeedNumber(w.back(), "SECONDS", 0, MostSeconds);
}

// The input holds for every frame of the real time given, then the stick is let go.
std::string RunDrive(Context& c, const Words& w) {
    if (c.emulator.game() == nullptr) return "expected a game to drive in; found the game " + WhereTheGameIs(c.emulator);
    ControllerInput input;
    input.Throttle = static_cast<float>(Number(w[0]));
    input.Steer = static_cast<float>(Number(w[1]));
    if (w.size() == 4) input.ButtonFlags |= ControllerInput::HoldingBoost;
    const int frames = static_cast<int>(Number(w.back()) * emu::FramesPerSecond + 0.5);
    for (int i = 0; i < frames; ++i) {
        if (emu::GameEvent* game = c.emulator.game()) game->userInput = input;
        c.emulator.frames(1);
    }
    if (emu::GameEvent* game = c.emulator.game()) game->userInput = ControllerInput{};
    return {};
}

std::string RunStandIn(Context& c, const Words& w) {
    c.emulator.addStandInPlugin(w[0]);
    return {};
}

// The click lands two frames after it is made; a window opened just now shows from the next frame.
std::string RunClick(Context& c, const Words& w) {
    bool clicked = c.emulator.click(w[0], w[1]);
    if (!clicked) {
        c.emulator.frames(1);
        clicked = c.emulator.click(w[0], w[1]);
    }
    if (!clicked) {
        std::string open;
        for (auto* window : c.emulator.openWindows()) open += (open.empty() ? "" : ", ") + Quoted(window->windowTitle());
        return "expected the window " + Quoted(w[0]) + " to show " + Quoted(w[1]) + "; found " +
               (open.empty() ? std::string("no window open") : "the open windows " + open);
    }
    c.emulator.frames(3);
    return {};
}

// The picture shows the state now: a frame is drawn first, without time passing.
std::string RunScreenshot(Context& c, const Words& w) {
    const std::filesystem::path file = Resolved(c.place.pictureFolder, w[0]);
    c.emulator.renderFrame();
    if (!c.emulator.screenshot(file)) return "could not write the picture " + file.string();
    c.out << "picture: " << file.string() << "\n";
    return {};
}

std::string CheckExpect(const Words& w) {
    const Expectation* e = FindExpectation(w);
    if (e == nullptr)
        return "expects one of log, command, cvar, car, in-replay, in-match, not " +
               (w.empty() ? std::string("nothing") : Quoted(w[0]));
    if (w.size() != e->words) return std::string("expect ") + e->form + ": " + NeedWords(w, e->words);
    return e->check(w);
}

std::string RunExpect(Context& c, const Words& w) { return FindExpectation(w)->holds(c, w); }

std::string RunHelp(Context& c, const Words&);

const Directive Directives[] = {
    {"wait", "wait SECONDS", "lets real time pass (60 frames a second; the game speed makes steps of them)", CheckWait, RunWait},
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
    {"click", "click \"WINDOW\" \"TEXT\"", "clicks the first place the text shows in an open plugin window",
     CheckTwoWords, RunClick},
    {"screenshot", "screenshot FILE", "writes a PNG of the game as it stands", CheckOneWord, RunScreenshot},
    {"expect", "expect WHAT ...", "fails the script unless it holds; WHAT is one of the forms below", CheckExpect,
     RunExpect},
    {"help", "help", "lists the directives", CheckNoWords, RunHelp},
};

const Directive* FindDirective(std::string_view name) {
    for (const Directive& d : Directives)
        if (name == d.name) return &d;
    return nullptr;
}

std::string RunHelp(Context& c, const Words&) {
    for (const DirectiveHelp& d : Interpreter::directives()) c.out << "  " << d.usage << "\n      " << d.what << "\n";
    c.out << "  Any other line goes to the host console as typed (variables, bind, toggle, plugin load NAME, ...).\n";
    return {};
}

}  // namespace

Interpreter::Interpreter(emu::Emulator& emulator, ScriptPlace place, std::ostream& out)
    : emulator_(emulator), place_(std::move(place)), out_(out) {}

bool Interpreter::isDirective(std::string_view name) { return FindDirective(name) != nullptr; }

std::vector<DirectiveHelp> Interpreter::directives() {
    std::vector<DirectiveHelp> list;
    for (const Directive& d : Directives) {
        if (std::string_view(d.name) == "expect") {
            for (const Expectation& e : Expectations) list.push_back({std::string("expect ") + e.form, e.what});
            continue;
        }
        list.push_back({d.usage, d.what});
    }
    return list;
}

std::string Interpreter::check(const ScriptLine& line) {
    if (line.kind != ScriptLine::Kind::Directive) return {};
    const Directive* directive = FindDirective(line.name);
    if (directive == nullptr) return "unknown directive " + line.name;
    const std::string problem = directive->check(line.words);
    if (problem.empty()) return {};
    return std::string_view(line.name) == "expect" ? problem : std::string(directive->usage) + ": " + problem;
}

std::string Interpreter::run(const ScriptLine& line) {
    switch (line.kind) {
        case ScriptLine::Kind::Nothing: return {};
        case ScriptLine::Kind::ConsoleLine: return runConsoleLine(line.text);
        case ScriptLine::Kind::Directive: break;
    }
    if (std::string problem = check(line); !problem.empty()) return problem;
    Context context{emulator_, place_, out_};
    std::string problem = FindDirective(line.name)->run(context, line.words);
    if (problem.empty() && line.name == "expect") ++expectationsHeld_;
    return problem;
}

// A line for the host console. A first word the console does not know is
// most likely a misspelt directive: it is named before anything runs.
std::string Interpreter::runConsoleLine(const std::string& text) {
    const std::vector<std::string> known = emulator_.consoleState().commandNames();
    for (const std::string& command : emu::SplitCommands(text)) {
        const std::vector<std::string> words = emu::SplitWords(command);
        if (words.empty()) continue;
        const std::string& name = words.front();
        if (emulator_.cvars().find(name) == 0 && std::find(known.begin(), known.end(), name) == known.end())
            return "unknown directive, command or variable " + Quoted(name);
    }
    const std::size_t before = emulator_.consoleState().transcript().size();
    emulator_.console(text);
    if (std::string error = ErrorSince(emulator_, before); !error.empty()) return "the console reported: " + error;
    return {};
}

}  // namespace garage_emu::script
