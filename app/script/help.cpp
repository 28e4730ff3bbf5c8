/*
 * Answers the console's help. With no name it prints a first-steps screen, and the topics keys,
 * vars and script print lists drawn live from the emulator's key bindings, listed variables and
 * the interpreter's directives. Any other name is looked up in turn among variables, directives,
 * the fixed command table and the host's command names. When nothing matches, the returned text
 * names the failure and may add a suggestion found by a case-insensitive edit distance over every
 * known first word and topic. An empty return means something was printed.
 */
#include "app/script/help.h"

#include <algorithm>
#include <sstream>

#include "app/script/interpreter.h"
#include "app/script/script_words.h"

namespace garage_emu::script {

namespace {

// name is matched exactly by help NAME; usage is printed as typed, with what on the line below.
struct CommandHelp {
    const char* name;
    const char* usage;
    const char* what;
};

// The console's own words and the host's and game's commands, as `help NAME` tells them.
const CommandHelp Commands[] = {
    {"quit", "quit (or exit)", "leaves the console, or closes the window (Ctrl-D at the console too)"},
    {"clear", "clear", "wipes the console's screen (in the window: the lines above the console line)"},
    {"toggle", "toggle NAME VALUE1 VALUE2", "sets the variable to VALUE2 when it holds VALUE1, else to VALUE1"},
    {"bind", "bind KEY 'COMMANDS'", "runs COMMANDS (';' between them) whenever KEY is pressed"},
    {"unbind", "unbind KEY", "forgets what is bound to KEY"},
    {"plugin", "plugin load NAME | plugin unload NAME | plugin list",
     "loads a plugin module found beside the program, unloads one, or lists those loaded"},
    {"togglemenu", "togglemenu NAME", "shows or hides a plugin's menu window (togglemenu Seatswap; F2 in the window)"},
    {"unreal_command", "unreal_command 'open MAP?Game=...'", "the game's open command: a match on MAP loads a second later"},
    {"boost", "boost set limited | boost set unlimited", "the boost of the match being played"},
    {"sv_soccar_enablegoal", "sv_soccar_enablegoal 0 | sv_soccar_enablegoal 1", "whether a goal counts in the match"},
};

// The topic names are the words TellHelp answers with a list, and HelpTopics returns them.
const CommandHelp Topics[] = {
    {"keys", "help keys", "the keys Seatswap binds, what is bound now, and the window's keys"},
    {"vars", "help vars", "Seatswap's variables with their values"},
    {"script", "help script", "the directives (wait, press, drive, screenshot, expect ...) and every check"},
};

// Default stream formatting: 0.5f shows as 0.5 and 1.0f as 1.
std::string ValueText(float value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// With no space, find returns npos and substr keeps the whole text, so a usage of one word gives
// that word.
std::string FirstWordOf(const std::string& form) { return form.substr(0, form.find(' ')); }

void TellFirstScreen(std::ostream& out) {
    out << "  First steps, with a replay in the viewer:\n"
           "    takeOver_bindings 1    bind the default keys (arrows skip and switch cars, V takes over, B pauses)\n"
           "    takeOver_convert 1     capture the replay; the match with its bots follows on its own\n"
           "    press V                once the playback runs: drive the spectated car (V again hands it back)\n"
           "  More:\n";
    for (const CommandHelp& topic : Topics) {
        std::string usage = topic.usage;
        // Padded to 22 columns so the descriptions line up; a longer usage is left whole and
        // pushes its description right.
        usage.resize(std::max<std::size_t>(usage.size(), 22), ' ');
        out << "    " << usage << " " << topic.what << "\n";
    }
    out << "    help NAME              a variable, directive or command (help takeOver_resolution, help bind)\n"
           "  Tab completes, 'clear' wipes the screen, 'quit' leaves. Any other line goes to the host\n"
           "  console as typed (variables, bind, toggle, plugin load NAME, ...).\n";
}

void TellKeys(emu::Emulator& emulator, std::ostream& out) {
    out << "  Seatswap's keys, once takeOver_bindings 1 has bound them (keyboard, gamepad):\n"
           "    Right, D-pad right     skip 10 s of replay forward\n"
           "    Left, D-pad left       skip 5 s of replay back\n"
           "    Up, D-pad up           play the next car's part\n"
           "    Down, D-pad down       back to the car played before\n"
           "    V, Back                take the car over / hand it back\n"
           "    B, left stick click    pause / resume the playback\n"
           "    PageDown, right bumper jump to the next goal or keyframe (takeOver_jumpLead s before it)\n"
           "    PageUp, left bumper    jump back to the goal or keyframe before\n"
           "    R, right stick click   while you drive: back to the take-over moment, to try again\n"
           "  In the window: W/A/S/D drive, Shift boost, Space jump, Ctrl powerslide, F1 or ` the console\n"
           "  line, F2 the Seatswap menu, Esc quits. 'press KEY' presses a key from the console.\n";
    // What is bound at this moment, in the order the console keeps its bindings.
    const auto& bindings = emulator.consoleState().bindings();
    if (bindings.empty()) {
        out << "  Nothing is bound now.\n";
        return;
    }
    out << "  Bound now:\n";
    for (const auto& [key, commands] : bindings) out << "    " << key << ": " << commands << "\n";
}

void TellVariables(emu::Emulator& emulator, std::ostream& out) {
    out << "  Seatswap's variables ('help NAME' for one; 'NAME VALUE' sets it):\n";
    for (const emu::Cvar* cvar : emulator.cvars().all()) {
        // Unlisted variables are skipped here, yet help NAME still finds them through
        // cvars().find.
        if (!cvar->definition.listed) continue;
        std::string name = cvar->definition.name + " = " + Quoted(cvar->value);
        // Padded to 40 columns, as the topic lines are padded to 22.
        name.resize(std::max<std::size_t>(name.size(), 40), ' ');
        out << "    " << name << " " << cvar->definition.description << "\n";
    }
}

void TellDirectives(std::ostream& out) {
    out << "  Directives (a line whose first word is none of them goes to the host console):\n";
    for (const DirectiveHelp& d : Interpreter::directives()) out << "  " << d.usage << "\n      " << d.what << "\n";
}

// One variable: its value, default, range and description.
void TellVariable(emu::Emulator& emulator, const emu::Cvar& cvar, std::ostream& out) {
    const emu::CvarDefinition& d = cvar.definition;
    out << "  " << d.name << " = " << Quoted(emulator.cvar(d.name)) << " (default " << Quoted(d.defaultValue);
    // The range shows only when both bounds are set; a single bound is not shown.
    if (d.hasMin && d.hasMax) out << ", from " << ValueText(d.min) << " to " << ValueText(d.max);
    out << (d.persistent ? ", kept between sessions" : "") << ")\n      " << d.description << "\n";
}

// A letter added, dropped or changed counts one, and so do two neighbours swapped.
std::size_t Distance(const std::string& a, const std::string& b) {
    // d[i][j] is the cost of turning the first i letters of a into the first j letters of b, so
    // the answer sits at the last row and column.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // This is the swap case: bnid to bind costs 1 here, where plain edits would take 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

}  // namespace

const std::vector<std::string>& HelpTopics() {
    // Built on the first call and kept for every later one.
    static const std::vector<std::string> topics = [] {
        std::vector<std::string> names;
        for (const CommandHelp& topic : Topics) names.push_back(topic.name);
        return names;
    }();
    return topics;
}

std::string NearestName(const std::string& word, const std::vector<std::string>& names) {
    // Case aside, short names may be a letter off, longer ones two.
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return text;
    };
    // Words of up to four letters may be one edit off, longer ones two. best starts one past the
    // allowance, so farther names never win.
    const std::size_t allowed = word.size() <= 4 ? 1 : 2;
    std::string nearest;
    std::size_t best = allowed + 1;
    for (const std::string& name : names) {
        const std::size_t distance = Distance(lower(word), lower(name));
        // Strict less keeps the earliest of equally close names. A name spelled exactly as the
        // word is skipped, but one differing only in case, at distance 0, is offered.
        if (distance < best && name != word) {
            best = distance;
            nearest = name;
        }
    }
    return nearest;
}

std::string DidYouMean(const std::string& word, const std::vector<std::string>& names) {
    const std::string nearest = NearestName(word, names);
    // Empty when no name is close enough, so callers can append the result unconditionally.
    return nearest.empty() ? std::string() : " (did you mean " + nearest + "?)";
}

std::vector<std::string> FirstWords(emu::Emulator& emulator) {
    // quit, exit and clear are the console's own words. Every variable is included, listed or not.
    std::vector<std::string> names{"quit", "exit", "clear"};
    for (const DirectiveHelp& d : Interpreter::directives()) names.push_back(FirstWordOf(d.usage));
    for (const std::string& name : emulator.consoleState().commandNames()) names.push_back(name);
    for (const emu::Cvar* cvar : emulator.cvars().all()) names.push_back(cvar->definition.name);
    return names;
}

std::string TellHelp(emu::Emulator& emulator, const std::string& name, std::ostream& out) {
    if (name.empty()) {
        TellFirstScreen(out);
        return {};
    }
    if (name == "keys") TellKeys(emulator, out);
    else if (name == "vars") TellVariables(emulator, out);
    else if (name == "script") TellDirectives(out);
    // A topic name returns here after its list, so it shadows any variable or command of that
    // name.
    if (std::find(HelpTopics().begin(), HelpTopics().end(), name) != HelpTopics().end()) return {};

    // find returns 0 when no variable has that name.
    if (const emu::CvarId id = emulator.cvars().find(name); id != 0) {
        TellVariable(emulator, *emulator.cvars().get(id), out);
        return {};
    }
    bool told = false;
    // Every directive and table command with that name is printed, so one name can show several
    // entries; exit shows the quit entry.
    for (const DirectiveHelp& d : Interpreter::directives())
        if (FirstWordOf(d.usage) == name) {
            out << "  " << d.usage << "\n      " << d.what << "\n";
            told = true;
        }
    for (const CommandHelp& command : Commands)
        if (name == command.name || (name == "exit" && std::string_view(command.name) == "quit")) {
            out << "  " << command.usage << "\n      " << command.what << "\n";
            told = true;
        }
    if (told) return {};
    const auto names = emulator.consoleState().commandNames();
    // A host command without a table entry still counts as found, with a generic line.
    if (std::find(names.begin(), names.end(), name) != names.end()) {
        out << "  " << name << "\n      a command of the host or the game\n";
        return {};
    }
    std::vector<std::string> known = FirstWords(emulator);
    // Topics join the suggestion pool, so vras suggests vars.
    known.insert(known.end(), HelpTopics().begin(), HelpTopics().end());
    // The non-empty text is the caller's error message.
    return "no variable, directive, command or topic is called " + Quoted(name) + DidYouMean(name, known);
}

}  // namespace garage_emu::script
