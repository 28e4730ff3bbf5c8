#pragma once
// One line of a garage-emu script as read: an emulator directive with its
// words, or a host console line passed on as typed. Blank lines and lines
// starting with '#' are nothing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace garage_emu::script {

struct ScriptLine {
    enum class Kind { Nothing, Directive, ConsoleLine };
    Kind kind = Kind::Nothing;
    int number = 0;     // 1-based line number in its script
    std::string text;   // the line, without surrounding blanks
    std::string name;   // the directive's name
    std::vector<std::string> words;  // the directive's words after its name, quotes removed
};

// Cuts a directive into words: blanks separate them, "double quotes" keep a
// word whole (\" and \\ inside stand for " and \). Nothing when a quote is not closed.
std::optional<std::vector<std::string>> SplitDirectiveWords(std::string_view text);

// Reads a line; `isDirective` tells which first words are directives. A
// directive whose quotes do not close yields nothing and sets `error`.
std::optional<ScriptLine> ReadScriptLine(std::string_view text, int number, bool (*isDirective)(std::string_view),
                                         std::string& error);

}  // namespace garage_emu::script
