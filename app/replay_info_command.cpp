// `garage-emu replay-info FILE`: what the emulator reads from a replay file, as JSON.

#include <cstdio>
#include <iostream>

#include "app/subcommands.h"
#include "emulator/replay_file/replay_info.h"

namespace garage_emu {

int RunReplayInfoCommand(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "--help") {
        std::printf("usage: garage-emu replay-info FILE\n"
                    "  prints, as JSON, the versions, map, frames, frame rate, team size, players and tick marks\n"
                    "  the emulator reads from the replay file. Exit status 0: the file is sound; 1: it reads, but a\n"
                    "  checksum does not match (read as far as readable, the damage named on stderr); 2: it cannot\n"
                    "  be read\n");
        return 0;
    }
    if (args.size() != 1 || args[0].starts_with("--")) {
        std::fprintf(stderr, "usage: garage-emu replay-info FILE\n");
        return 2;
    }
    return emu::replay_file::RunReplayInfo(args[0], std::cout, std::cerr);
}

}  // namespace garage_emu
