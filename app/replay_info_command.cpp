// `garage-emu replay-info FILE`: what the emulator reads from a replay file, as JSON.

#include <cstdio>
#include <iostream>

#include "app/command_line.h"
#include "app/subcommands.h"
#include "replay/file/replay_info.h"

namespace garage_emu {

// This command has no options of its own: the only word it takes is the replay file, and session
// is false, as for replay-frames.
const SubcommandUsage ReplayInfoUsage{
    .name = "replay-info",
    .arguments = "FILE",
    .summary = "print what the emulator reads from a replay file, as JSON",
    .details = "  Prints, as JSON, the versions, map, frames, frame rate, team size, players and tick marks\n"
               "  the emulator reads from the replay file.\n"
               "  Exit status 0: the file is sound; 1: it reads, but a checksum does not match (read as far as\n"
               "  readable, the damage named on stderr); 2: it cannot be read, or the words do not fit.\n",
    .ownOptions = {},
    .positional = 1,
    .session = false,
};

int RunReplayInfoCommand(const std::filesystem::path&, const std::vector<std::string>& args) {
    // Passing {} is the same as the usage's empty option list. Help is answered before the file is
    // asked for.
    const CommandLine line = ParseCommandLine(args, {}, ReplayInfoUsage.positional);
    if (line.help) {
        std::printf("%s", HelpText(ReplayInfoUsage).c_str());
        return 0;
    }
    if (line.positional.empty()) throw UsageError("which replay file?");
    // The exit status is whatever RunReplayInfo returns, the 0, 1 or 2 the details describe; the
    // JSON goes to stdout and the damage to stderr.
    return replay::file::RunReplayInfo(line.positional.front(), std::cout, std::cerr);
}

}  // namespace garage_emu
