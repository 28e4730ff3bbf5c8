/*
 * Runs typed lines and key bindings. execute records the line, splits it into commands and hands
 * each to runCommand. runCommand looks up the first word in this order: console variables, then
 * the built-in toggle, bind and unbind, then registered handlers. If none matches, it reports the
 * command as unknown. Every entry goes through add, which appends it to the transcript and passes
 * it to onEntry. A depth counter tracks nested execute calls, so onLineDone fires only when the
 * outermost line ends.
 */
#include "emulator/console/console.h"

#include "emulator/console/command_line.h"
#include "host/outside_text.h"

namespace emu {

Console::Console(CvarRegistry& cvars) : cvars_(cvars) {}

void Console::registerCommand(const std::string& name, CommandHandler handler) {
    // Registering a name again replaces the earlier handler.
    commands_[name] = std::move(handler);
}

std::vector<std::string> Console::commandNames() const {
    // The built-ins are listed first, then the registered names in the map's alphabetical order.
    std::vector<std::string> names{"toggle", "bind", "unbind"};
    for (const auto& [name, handler] : commands_) names.push_back(name);
    return names;
}

void Console::execute(const std::string& line, Owner caller) {
    add(TranscriptEntry::Kind::Line, caller, line);
    {
        // Left also when a handler throws: a console stuck "running" would hold its output back.
        struct Running {
            int& depth;
            // The depth is raised on entry, so a handler that calls execute sees running() true
            // and leaves onLineDone to the outer call.
            explicit Running(int& d) : depth(++d) {}
            ~Running() { --depth; }
        } running(depth_);
        for (const std::string& command : SplitCommands(line)) {
            const std::size_t before = transcript_.size();
            runCommand(command, caller);
            // before is the transcript size ahead of this command, so entries from that index on
            // are what this command added (e.g. 5 entries before, the hook reads from index 5).
            if (caller == 0 && afterUserCommand) afterUserCommand(SplitWords(command), before);
        }
    }
    // Only the outermost execute reaches here with depth 0.
    if (depth_ == 0 && onLineDone) onLineDone();
}

void Console::log(const std::string& text, Owner caller) { add(TranscriptEntry::Kind::Log, caller, text); }

void Console::error(const std::string& text) { add(TranscriptEntry::Kind::Error, 0, text); }

bool Console::pressKey(const std::string& key) {
    auto binding = bindings_.find(key);
    if (binding == bindings_.end()) return false;
    const std::string commands = binding->second;  // a bound command may rebind the key
    // A binding runs as owner 0, so afterUserCommand also follows bound commands.
    execute(commands, 0);
    return true;
}

std::vector<std::string> Console::logLines() const {
    std::vector<std::string> lines;
    for (const auto& entry : transcript_)
        if (entry.kind == TranscriptEntry::Kind::Log) lines.push_back(entry.text);
    return lines;
}

std::vector<std::string> Console::commandsRun() const {
    std::vector<std::string> commands;
    for (const auto& entry : transcript_)
        if (entry.kind == TranscriptEntry::Kind::Command) commands.push_back(entry.text);
    return commands;
}

void Console::runCommand(const std::string& command, Owner caller) {
    add(TranscriptEntry::Kind::Command, caller, command);
    const std::vector<std::string> words = SplitWords(command);
    // A blank command still leaves its Command entry but does nothing more.
    if (words.empty()) return;
    const std::string& name = words[0];

    // Variables: `NAME` shows the value, `NAME VALUE` sets it.
    if (const CvarId id = cvars_.find(name); id != 0) {
        // Variables come before the built-ins, so a variable's name wins over a command of the
        // same name.
        if (words.size() == 1) {
            log(name + " = \"" + cvars_.get(id)->value + "\"");
        } else if (cvars_.set(id, words[1]) && caller == 0) {
            // The user is told what became of a number the range did not take as typed.
            if (auto note = cvars_.clampNote(id, words[1])) log(*note);
        }
        return;
    }

    if (name == "toggle") {
        // Exactly four words are needed; any other count leaves id at 0 and gives the usage error.
        const CvarId id = words.size() == 4 ? cvars_.find(words[1]) : 0;
        if (id == 0) {
            error(words.size() == 4 ? "toggle: unknown variable " + words[1] : "usage: toggle NAME VALUE1 VALUE2");
            return;
        }
        const std::string& current = cvars_.get(id)->value;
        // Values are compared as text and then as numbers, so a value of "1" with `toggle x 1.0 0`
        // counts as the first value and becomes "0".
        const bool atFirst = current == words[2] || CvarFloat(current) == CvarFloat(words[2]);
        cvars_.set(id, atFirst ? words[3] : words[2]);
        return;
    }
    if (name == "bind") {
        if (words.size() != 3) {
            error("usage: bind KEY 'COMMANDS'");
            return;
        }
        // SplitWords has removed the quotes, so the stored text may hold several ';'-separated
        // commands for execute.
        bindings_[words[1]] = words[2];
        return;
    }
    if (name == "unbind") {
        if (words.size() != 2) {
            error("usage: unbind KEY");
            return;
        }
        // Unbinding a key that has no binding is no error.
        bindings_.erase(words[1]);
        return;
    }
    if (auto handler = commands_.find(name); handler != commands_.end()) {
        // A copy: the handler may register commands while it runs.
        const CommandHandler run = handler->second;
        run(caller, words);
        return;
    }
    error("Unknown command: " + name);
}

void Console::add(TranscriptEntry::Kind kind, Owner owner, std::string text) {
    // The host's own messages carry names from files and typed lines: one line each, whatever they hold.
    if (owner == 0 && (kind == TranscriptEntry::Kind::Log || kind == TranscriptEntry::Kind::Error))
        text = Garage::OneLine(text);
    transcript_.push_back({kind, owner, std::move(text)});
    // The entry is passed after it is stored, so onEntry may read the full transcript.
    if (onEntry) onEntry(transcript_.back());
}

}  // namespace emu
