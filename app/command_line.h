#pragma once
// How each subcommand reads its words: `--name VALUE` options and `--name`
// flags from fixed lists, `--help`, and positional words. A word it does not know is a usage
// error, which main turns into one line and exit status 2.

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace garage_emu {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CommandLine {
    bool help = false;
    std::map<std::string, std::string> options;  // "--out" → "DIR"
    std::set<std::string> flags;                 // "--from-file"
    std::vector<std::string> positional;

    std::optional<std::string> option(const std::string& name) const;
    bool flag(const std::string& name) const { return flags.contains(name); }
};

// Throws UsageError naming the word that does not fit.
CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::vector<std::string>& optionsWithValue,
                             std::size_t maxPositional, const std::vector<std::string>& flags = {});

// A whole number of at least `least`; throws UsageError naming the option.
int ParseCount(const std::string& option, const std::string& text, int least);

}  // namespace garage_emu
