/*
 * Turns a subcommand's argument words into a CommandLine holding the help request, flags, options
 * with their values and positional words, and throws UsageError for any word that fits none of
 * them. ParseCommandLine tests each word against an ordered chain of cases, so a word listed as a
 * flag is never read as an option or a positional word. ParseCount then turns an option's text
 * into a whole number with a lower bound.
 */
#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace garage_emu {

// Gives a copy of the option's value, or nullopt when the option was not given at all.
std::optional<std::string> CommandLine::option(const std::string& name) const {
    const auto found = options.find(name);
    if (found == options.end()) return std::nullopt;
    return found->second;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::vector<std::string>& optionsWithValue,
                             std::size_t maxPositional, const std::vector<std::string>& flags) {
    const auto isFlag = [&flags](std::string_view word) {
        return std::find(flags.begin(), flags.end(), word) != flags.end();
    };
    const auto takesValue = [&optionsWithValue](std::string_view word) {
        return std::find(optionsWithValue.begin(), optionsWithValue.end(), word) != optionsWithValue.end();
    };
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        const std::size_t equals = word.find('=');
        // Help is checked before everything else, so it wins even over a listed flag, and giving
        // it twice is not an error.
        if (word == "--help" || word == "-h") {
            line.help = true;
        } else if (isFlag(word)) {
            // The set's insert reports false for a repeat, so "--from-file --from-file" is
            // refused.
            if (!line.flags.insert(word).second) throw UsageError(word + " is given twice");
        } else if (equals != std::string::npos && isFlag(std::string_view(word).substr(0, equals))) {
            // For example, "--from-file=1" is refused here rather than being read as an unknown
            // option.
            throw UsageError(word.substr(0, equals) + " takes no value");
        } else if (equals != std::string::npos && takesValue(std::string_view(word).substr(0, equals))) {
            // --name=value, as most programs take it.
            const std::string name = word.substr(0, equals);
            // "--out=" has nothing after the '=', so it counts as a missing value.
            if (equals + 1 == word.size()) throw UsageError(name + " needs a value");
            if (line.options.contains(name)) throw UsageError(name + " is given twice");
            line.options[name] = word.substr(equals + 1);
        } else if (takesValue(word)) {
            // An option where the value should be means the value was left out.
            const bool valueMissing = i + 1 >= args.size() || takesValue(args[i + 1]) ||
                                      (args[i + 1].find('=') != std::string::npos &&
                                       takesValue(std::string_view(args[i + 1]).substr(0, args[i + 1].find('='))));
            // "--out --replay x" and "--out --replay=x" both fail on --out, but "--out -v" takes
            // "-v" as the value.
            if (valueMissing) throw UsageError(word + " needs a value");
            if (line.options.contains(word)) throw UsageError(word + " is given twice");
            // Advancing i consumes the value word, so the loop does not read it again as a
            // positional word.
            line.options[word] = args[++i];
        } else if (word.starts_with("-") && word.size() > 1) {
            // A lone "-" is only one character long, so it falls through to the positional cases.
            throw UsageError("unknown option '" + word + "'");
        } else if (line.positional.size() < maxPositional) {
            line.positional.push_back(word);
        } else {
            throw UsageError("unexpected '" + word + "'");
        }
    }
    return line;
}

int ParseCount(const std::string& option, const std::string& text, int least) {
    int value = 0;
    // from_chars accepts no leading '+' or whitespace, and it reports an error when the number is
    // out of int's range. "12x" is refused because end stops before the 'x'. ParseCount("--n",
    // "0", 1) is refused by the bound.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least)
        throw UsageError(option + " takes a whole number of at least " + std::to_string(least) + ", not '" + text +
                         "'");
    return value;
}

}  // namespace garage_emu
