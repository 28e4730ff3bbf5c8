/*
 * Splits console text in two stages: SplitCommands cuts a line at semicolons outside single or
 * double quotes, trims each piece, drops empty ones and keeps the quote characters, and SplitWords
 * cuts one command at blanks outside quotes and strips the quotes.
 */
#include "emulator/console/command_line.h"

namespace emu {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}
}  // namespace

std::vector<std::string> SplitCommands(std::string_view line) {
    std::vector<std::string> commands;
    char quote = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Inside a quote only the same character closes it, so 'say "hi;"' stays one command.
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            if (auto command = Trimmed(line.substr(start, i - start)); !command.empty()) commands.push_back(command);
            start = i + 1;
        }
    }
    // The text after the last semicolon; an unclosed quote runs to the end.
    if (auto command = Trimmed(line.substr(start)); !command.empty()) commands.push_back(command);
    return commands;
}

std::vector<std::string> SplitWords(std::string_view command) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (const char c : command) {
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            } else {
                word += c;
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
            // A quote starts a word even when empty, so '' yields one empty word.
            inWord = true;
        } else if (IsBlank(c)) {
            // Runs of blanks add nothing: "a  b" gives "a" and "b".
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

}  // namespace emu
