/*
 * Turns one raw script line into a ScriptLine: it trims blanks, treats empty and '#' lines as
 * nothing, and splits a line into words only when its first word is a directive, leaving other
 * lines whole for the console.
 */
#include "app/script/script_line.h"

namespace garage_emu::script {

namespace {
// Carriage returns count as blanks, so lines of a file with CRLF endings trim cleanly.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}
}  // namespace

std::optional<std::vector<std::string>> SplitDirectiveWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        // Reaching the end after skipping blanks ends the split, so trailing blanks add no empty
        // word.
        if (i == text.size()) return words;
        std::string word;
        // A quoted word may be empty, and text right after its closing quote starts a new word, so
        // "a"b gives a and b.
        if (text[i] == '"') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                const char c = text[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < text.size() && (text[i] == '"' || text[i] == '\\')) {
                    word += text[i++];
                } else {
                    word += c;
                }
            }
            if (!closed) return std::nullopt;
        } else {
            while (i < text.size() && !IsBlank(text[i])) word += text[i++];
        }
        words.push_back(std::move(word));
    }
}

std::optional<ScriptLine> ReadScriptLine(std::string_view text, int number, bool (*isDirective)(std::string_view),
                                         std::string& error) {
    ScriptLine line;
    line.number = number;
    const std::string_view trimmed = Trimmed(text);
    line.text = std::string(trimmed);
    if (trimmed.empty() || trimmed.front() == '#') return line;

    // The first word is cut at a space or tab only; the whole trimmed line is split afterwards
    // only if that word names a directive.
    const std::string_view first = trimmed.substr(0, trimmed.find_first_of(" \t"));
    if (!isDirective(first)) {
        line.kind = ScriptLine::Kind::ConsoleLine;
        return line;
    }
    auto words = SplitDirectiveWords(trimmed);
    if (!words) {
        error = "a double quote is not closed";
        return std::nullopt;
    }
    line.kind = ScriptLine::Kind::Directive;
    // front() exists because the first word was found to be a directive name before splitting.
    line.name = words->front();
    words->erase(words->begin());
    line.words = std::move(*words);
    return line;
}

}  // namespace garage_emu::script
