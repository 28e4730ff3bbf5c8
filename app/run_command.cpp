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

int RunScriptCommand(const std::filesystem::path& self, const std::vector<std::string>& args) {
    const CommandLine line = ParseCommandLine(args, {"--replay", "--scenario", "--out"}, 1);
    if (line.help) {
        std::printf(
            "usage: garage-emu run SCRIPT [--replay FILE | --scenario FILE] [--out DIR]\n"
            "  Runs a script of host console lines and emulator directives (docs/scripting.md) with Seatswap\n"
            "  loaded. Exit status 0 when every line did what it says, 1 when a line failed (the message names\n"
            "  the line, what was expected and what was found), 2 when the script or a file cannot be read.\n"
            "  --replay FILE    show this replay file in the viewer before the first line\n"
            "  --scenario FILE  show a replay generated from this scenario before the first line\n"
            "  --out DIR        where screenshots and the host folder go (default ./garage-emu-out)\n");
        return 0;
    }
    if (line.positional.empty()) throw UsageError("which script? usage: garage-emu run SCRIPT");
    if (line.options.contains("--replay") && line.options.contains("--scenario"))
        throw UsageError("--replay and --scenario cannot both be given");

    const std::filesystem::path scriptFile = line.positional.front();
    if (std::filesystem::is_directory(scriptFile))
        throw std::runtime_error("cannot read the script " + scriptFile.string() + ": it is a folder");
    std::ifstream script(scriptFile);
    if (!script) throw std::runtime_error("cannot read the script " + scriptFile.string() + ": " + std::strerror(errno));
    const std::filesystem::path out = line.option("--out").value_or(DefaultOutFolder.string());
    ReplayChoice choice;
    if (auto replay = line.option("--replay")) choice.replayFile = *replay;
    if (auto scenario = line.option("--scenario")) choice.scenarioFile = *scenario;

    auto emulator = StartHost(self, out);
    EchoHostOutput(*emulator, stdout);
    LoadSeatswap(*emulator);
    if (choice.replayFile || choice.scenarioFile) OpenChosenReplay(*emulator, choice);

    script::Interpreter interpreter(*emulator, {scriptFile.parent_path(), out}, std::cout);
    const script::ScriptOutcome outcome =
        script::RunScript(scriptFile.string(), script, interpreter, std::cout);
    std::cout.flush();
    if (!outcome.passed) {
        std::fprintf(stderr, "garage-emu run: %s\n", outcome.failure.c_str());
        return 1;
    }
    std::printf("script passed: %d lines run, %d expectations held\n", outcome.linesRun, outcome.expectationsHeld);
    return 0;
}

}  // namespace garage_emu
