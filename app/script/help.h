#pragma once
// What `help` tells at the console, in the window's console line and in a
// script: the first steps and the topics on one screen, a topic (`help keys`,
// `help vars`, `help script`), or one name (a variable, directive or command),
// with a near name offered for one that is misspelt.

#include <ostream>
#include <string>
#include <vector>

#include "emulator/emulator.h"

namespace garage_emu::script {

// Prints the help asked for (`name` empty: the first screen); empty when it
// was told, else what is wrong (no such name, with a near one when there is).
std::string TellHelp(emu::Emulator& emulator, const std::string& name, std::ostream& out);

// The words `help` takes besides names: its topics.
const std::vector<std::string>& HelpTopics();

// The known name nearest to `word` (a letter or two off, or two swapped), or empty.
std::string NearestName(const std::string& word, const std::vector<std::string>& names);
// " (did you mean NAME?)", or empty when no name is near.
std::string DidYouMean(const std::string& word, const std::vector<std::string>& names);

// Every name a line may start with at the console: directives, console commands, variables and the
// console's own words (quit, clear).
std::vector<std::string> FirstWords(emu::Emulator& emulator);

}  // namespace garage_emu::script
