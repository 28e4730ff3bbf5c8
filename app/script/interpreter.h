#pragma once
// Runs garage-emu script lines against the emulated host: directives that
// act as the emulator (time, replays, keys, input, plugins, clicks, pictures,
// expectations) and host console lines passed on as typed. The console
// subcommand runs the same lines one at a time.

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/script/script_line.h"
#include "emulator/emulator.h"

namespace garage_emu::script {

// Where relative paths lead: files to open, and pictures to write.
struct ScriptPlace {
    std::filesystem::path fileFolder;
    std::filesystem::path pictureFolder;
};

struct DirectiveHelp {
    std::string usage;
    std::string what;
};

class Interpreter {
public:
    Interpreter(emu::Emulator& emulator, ScriptPlace place, std::ostream& out);

    static bool isDirective(std::string_view name);
    // Every directive, as `help` lists them.
    static std::vector<DirectiveHelp> directives();

    // Whether a directive's words fit it, before anything runs: empty when
    // they do, else what is wrong. Console lines are checked when they run.
    static std::string check(const ScriptLine& line);

    // Runs a line: empty when it did what it says (an expectation held),
    // else what went wrong, saying what was expected and what was found.
    std::string run(const ScriptLine& line);

    int expectationsHeld() const { return expectationsHeld_; }

private:
    std::string runConsoleLine(const std::string& text);

    emu::Emulator& emulator_;
    ScriptPlace place_;
    std::ostream& out_;
    int expectationsHeld_ = 0;
};

}  // namespace garage_emu::script
