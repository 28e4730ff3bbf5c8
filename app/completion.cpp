/*
 * Works out the names Tab can offer for the word being typed. Candidates picks a pool from the
 * words already before that word, and CompletionsFor keeps the names that start with the typed
 * prefix, sorted and without duplicates. CompleteTyped then extends the line to the prefix all
 * these names share. When only one name fits, it completes the word and adds a space; when several
 * fit, it also returns them for a list.
 */
#include "app/completion.h"

#include <algorithm>
#include <set>

#include "app/script/expectations.h"
#include "app/script/help.h"
#include "app/script/interpreter.h"
#include "app/script/script_line.h"

namespace garage_emu {

namespace {

// "expect X Y" gives "expect"; a form with no space is returned whole, because find gives npos.
std::string FirstWordOf(const std::string& form) { return form.substr(0, form.find(' ')); }

std::vector<std::string> VariableNames(emu::Emulator& emulator) {
    std::vector<std::string> names;
    for (const emu::Cvar* cvar : emulator.cvars().all()) names.push_back(cvar->definition.name);
    return names;
}

// The keys a user presses: whatever is bound now, and the arrows and letters Seatswap's bindings use.
std::vector<std::string> KeyNames(emu::Emulator& emulator) {
    // These fixed keys are offered even when nothing is bound to them, and any repeats are dropped
    // later by the set.
    std::vector<std::string> keys{"Left", "Right", "Up", "Down", "V", "B"};
    for (const auto& [key, commands] : emulator.consoleState().bindings()) keys.push_back(key);
    return keys;
}

// Past the first word, only "expect" (or "expect not"), "press" and "help" have pools of their
// own. Every other position, including later words after press or help, is offered variable names.
std::vector<std::string> Candidates(emu::Emulator& emulator, const std::vector<std::string>& words) {
    if (words.empty()) return script::FirstWords(emulator);
    const std::string& first = words.front();
    if (first == "expect" && (words.size() == 1 || (words.size() == 2 && words[1] == "not"))) {
        std::vector<std::string> kinds;
        for (const auto& form : script::ExpectationForms()) kinds.push_back(FirstWordOf(form.form));
        return kinds;
    }
    if (first == "press" && words.size() == 1) return KeyNames(emulator);
    if (first == "help" && words.size() == 1) {
        std::vector<std::string> names = script::FirstWords(emulator);
        names.insert(names.end(), script::HelpTopics().begin(), script::HelpTopics().end());
        return names;
    }
    return VariableNames(emulator);
}

}  // namespace

std::vector<std::string> CompletionsFor(emu::Emulator& emulator, const std::string& before, const std::string& word) {
    // A line that cannot be split counts as having no words, so the first-word pool is offered.
    const auto words = script::SplitDirectiveWords(before).value_or(std::vector<std::string>{});
    std::set<std::string> fitting;
    for (const std::string& name : Candidates(emulator, words))
        if (name.starts_with(word) && name != "...") fitting.insert(name);
    return {fitting.begin(), fitting.end()};
}

Completion CompleteTyped(emu::Emulator& emulator, const std::string& line) {
    const std::size_t start = line.find_last_of(" \t") == std::string::npos ? 0 : line.find_last_of(" \t") + 1;
    const std::string before = line.substr(0, start);
    const std::string word = line.substr(start);
    const std::vector<std::string> names = CompletionsFor(emulator, before, word);
    // With no match, the line is left as typed and no list is returned.
    if (names.empty()) return {line, {}};
    if (names.size() == 1) return {before + names.front() + " ", {}};
    std::string common = names.front();
    // Each name cuts common down to where they first differ: "takeOver_convert" and
    // "takeOver_convertFromFile" keep "takeOver_convert".
    for (const std::string& name : names)
        common.erase(static_cast<std::size_t>(std::mismatch(common.begin(), common.end(), name.begin(), name.end()).first -
                                              common.begin()));
    return {before + common, names};
}

std::string CompleteLine(emu::Emulator& emulator, const std::string& line) { return CompleteTyped(emulator, line).line; }

}  // namespace garage_emu
