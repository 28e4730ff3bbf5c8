// garage-emu: the emulated host and game, with Seatswap loaded into it.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/subcommands.h"

namespace {

void PrintUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: garage-emu [SUBCOMMAND] [OPTIONS]\n"
                 "\n"
                 "subcommands:\n"
                 "  demo [--out DIR]        load Seatswap like the host does and show it at work (default)\n"
                 "  replay-info FILE        print what the emulator reads from a replay file, as JSON\n"
                 "  replay-frames FILE [--from N] [--to M]\n"
                 "                          print the replay's decoded frames, one JSON object per line\n"
                 "\n"
                 "Run 'garage-emu SUBCOMMAND --help' for a subcommand's options.\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::filesystem::path self = std::filesystem::absolute(argv[0]);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        PrintUsage(stdout);
        return 0;
    }
    const std::string subcommand = args.empty() || args[0].starts_with("--") ? "demo" : args[0];
    if (!args.empty() && !args[0].starts_with("--")) args.erase(args.begin());
    try {
        if (subcommand == "demo") return garage_emu::RunDemo(self, args);
        if (subcommand == "replay-info") return garage_emu::RunReplayInfoCommand(args);
        if (subcommand == "replay-frames") return garage_emu::RunReplayFramesCommand(args);
        std::fprintf(stderr, "garage-emu: unknown subcommand '%s'\n", subcommand.c_str());
        PrintUsage(stderr);
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "garage-emu: %s\n", error.what());
        return 2;
    }
}
