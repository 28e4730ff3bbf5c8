#pragma once
// How the host console reads a typed line: commands separated by ';', words
// separated by blanks, and quoted words ('like this' or "like this") kept whole.

#include <string>
#include <string_view>
#include <vector>

namespace emu {

// A line cut into its commands, quotes kept, so a quoted ';' stays inside its command.
std::vector<std::string> SplitCommands(std::string_view line);

// One command cut into words, quotes removed.
std::vector<std::string> SplitWords(std::string_view command);

}  // namespace emu
