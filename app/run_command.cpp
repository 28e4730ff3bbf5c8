// `garage-emu run SCRIPT`: a script of host console lines and emulator
// directives, run against the host with Seatswap loaded (docs/scripting.md).

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "app/command_line.h"
#include "app/host_session.h"
#include "app/script/script_file.h"
#include "app/subcommands.h"

namespace garage_emu {

// Unlike the replay commands, session is left at its default, and this usage is read through
// ReadSessionOptions rather than ParseCommandLine.
const SubcommandUsage RunUsage{
    .name = "run",
    .arguments = "SCRIPT [--scenario FILE]",
    .summary = "run a script of console lines and directives (docs/scripting.md)",
    .details =
        "  Runs a script of host console lines and emulator directives (docs/scripting.md) with Seatswap\n"
        "  loaded. Each line is printed as it starts, then what the host printed; at the end one line\n"
        "  counts the lines run and the expectations that held.\n"
        "  Exit status 0 when every line did what it says, 1 when a line failed (one line on standard\n"
        "  error names the line, what was expected and what was found), 2 when the words do not fit or\n"
        "  the script, a replay or a scenario cannot be read.\n"
        "  --scenario FILE      show a replay generated from this scenario before the first line\n",
    .ownOptions = {"--scenario"},
    .positional = 1,
};

int RunScriptCommand(const std::filesystem::path& self, const std::vector<std::string>& args) {
    const auto session = ReadSessionOptions(RunUsage, args);
    // An empty result ends the command with status 0 before the script is looked at.
    if (!session) return 0;
    if (session->line.positional.empty()) throw UsageError("which script? usage: " + UsageLine(RunUsage));

    const std::filesystem::path scriptFile = session->line.positional.front();
    // The script is checked and opened before the session starts, so a missing or unreadable
    // script fails without starting the host. A folder gets its own message.
    if (std::filesystem::is_directory(scriptFile))
        throw std::runtime_error("cannot read the script " + scriptFile.string() + ": it is a folder");
    std::ifstream script(scriptFile);
    // errno is read right after the failed open, so strerror names that failure.
    if (!script) throw std::runtime_error("cannot read the script " + scriptFile.string() + ": " + std::strerror(errno));
    const ReplayChoice& choice = session->choice;

    auto emulator = StartSession(self, *session);
    // A replay is opened only when a replay file or scenario was chosen. It is opened before the
    // interpreter exists, so the script's first line already sees it.
    if (choice.replayFile || choice.scenarioFile) OpenChosenReplay(*emulator, choice);

    // The interpreter gets the script's folder and the session's out setting, and it echoes to
    // stdout.
    script::Interpreter interpreter(*emulator, {scriptFile.parent_path(), session->out}, std::cout);
    const script::ScriptOutcome outcome =
        script::RunScript(scriptFile.string(), script, interpreter, std::cout);
    // Flushing stdout first keeps the failure line on stderr after the lines already echoed when
    // both reach one terminal.
    std::cout.flush();
    if (!outcome.passed) {
        std::fprintf(stderr, "garage-emu run: %s\n", outcome.failure.c_str());
        return 1;
    }
    std::printf("script passed: %d lines run, %d expectations held\n", outcome.linesRun, outcome.expectationsHeld);
    return 0;
}

}  // namespace garage_emu
