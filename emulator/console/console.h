#pragma once
// The host console: runs typed lines (variables, toggle, bind, host and game
// commands), runs key bindings, and keeps a transcript of everything.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "emulator/console/cvar_registry.h"

namespace emu {

struct TranscriptEntry {
    enum class Kind { Line, Command, Log, Error };
    Kind kind;
    Owner owner;  // 0: the host or the user
    std::string text;
};

class Console {
public:
    using CommandHandler = std::function<void(Owner caller, const std::vector<std::string>& words)>;

    explicit Console(CvarRegistry& cvars);

    // A command of the host or the game, by its first word.
    void registerCommand(const std::string& name, CommandHandler handler);
    std::vector<std::string> commandNames() const;

    // Runs a line as if typed: each ';'-separated command in order.
    void execute(const std::string& line, Owner caller = 0);
    void log(const std::string& text, Owner caller = 0);
    void error(const std::string& text);

    // Runs the commands bound to a key; false when nothing is bound.
    bool pressKey(const std::string& key);
    const std::map<std::string, std::string>& bindings() const { return bindings_; }

    // Everything in order: lines executed, each command run, log lines, errors.
    const std::vector<TranscriptEntry>& transcript() const { return transcript_; }
    std::vector<std::string> logLines() const;
    std::vector<std::string> commandsRun() const;
    void clearTranscript() { transcript_.clear(); }

    // Called with every transcript entry as it is added, to print it.
    std::function<void(const TranscriptEntry&)> onEntry;
    // Called when a line run from outside any other (typed, a key's binding, a plugin's own) is done.
    std::function<void()> onLineDone;
    // Called after each command the user ran (typed or bound to a key), with the transcript's size
    // before it: the host may add a word on what it did.
    std::function<void(const std::vector<std::string>& words, std::size_t entriesBefore)> afterUserCommand;
    // True while a line runs (a line run from a plugin's handler runs inside it).
    bool running() const { return depth_ > 0; }

private:
    void runCommand(const std::string& command, Owner caller);
    void add(TranscriptEntry::Kind kind, Owner owner, std::string text);

    CvarRegistry& cvars_;
    std::map<std::string, CommandHandler> commands_;
    std::map<std::string, std::string> bindings_;
    std::vector<TranscriptEntry> transcript_;
    int depth_ = 0;
};

}  // namespace emu
