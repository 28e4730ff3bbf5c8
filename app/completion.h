#pragma once
// What Tab offers at the console and the window's console line: the names
// that fit where the word being typed stands.

#include <string>
#include <vector>

#include "emulator/emulator.h"

namespace garage_emu {

// The names starting with `word`; `before` is the line up to that word.
std::vector<std::string> CompletionsFor(emu::Emulator& emulator, const std::string& before, const std::string& word);

// The line with its last word completed as far as every completion agrees (and a blank when only one fits).
std::string CompleteLine(emu::Emulator& emulator, const std::string& line);

// The same, with the names that fit when several do (for a list shown below the line).
struct Completion {
    std::string line;
    std::vector<std::string> candidates;  // empty when one name or none fits
};
Completion CompleteTyped(emu::Emulator& emulator, const std::string& line);

}  // namespace garage_emu
