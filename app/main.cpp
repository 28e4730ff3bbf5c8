// garage-emu: the emulated host and game, with Seatswap loaded into it.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/subcommands.h"

namespace {

void PrintUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: garage-emu [SUBCOMMAND] [OPTIONS]\n"
                 "\n"
                 "subcommands:\n"
                 "  demo [--out DIR] [--replay FILE]\n"
                 "                          Seatswap at work: convert, play back, take over, drive, hand back,\n"
                 "                          skip, switch cars; pictures of the key moments (the default)\n"
                 "  run SCRIPT [--replay FILE | --scenario FILE] [--out DIR]\n"
                 "                          run a script of console lines and directives (docs/scripting.md)\n"
                 "  console [--replay FILE] [--out DIR]\n"
                 "                          the host console, typed at, with the game running in real time\n"
                 "  window [--replay FILE] [--out DIR] [--screenshot FILE --frames N]\n"
                 "                          the game in a window: keyboard, gamepad and mouse\n"
                 "  replay-info FILE        print what the emulator reads from a replay file, as JSON\n"
                 "  replay-frames FILE [--from N] [--to M]\n"
                 "                          print the replay's decoded frames, one JSON object per line\n"
                 "\n"
                 "Run 'garage-emu SUBCOMMAND --help' for a subcommand's options.\n");
}

int Dispatch(const std::string& subcommand, const std::filesystem::path& self, const std::vector<std::string>& args) {
    if (subcommand == "demo") return garage_emu::RunDemo(self, args);
    if (subcommand == "run") return garage_emu::RunScriptCommand(self, args);
    if (subcommand == "console") return garage_emu::RunConsoleCommand(self, args);
    if (subcommand == "window") return garage_emu::RunWindowCommand(self, args);
    if (subcommand == "replay-info") return garage_emu::RunReplayInfoCommand(args);
    if (subcommand == "replay-frames") return garage_emu::RunReplayFramesCommand(args);
    std::fprintf(stderr, "garage-emu: unknown subcommand '%s' (see garage-emu --help)\n", subcommand.c_str());
    return 2;
}

// The program's own file, wherever it was started from (plugin modules lie beside it).
std::filesystem::path ProgramFile(const char* argv0) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::absolute(argv0) : self;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
        PrintUsage(stdout);
        return 0;
    }
    // Without a subcommand (options only, or nothing) the demo runs.
    const bool named = !args.empty() && !args[0].starts_with("-");
    const std::string subcommand = named ? args[0] : "demo";
    if (named) args.erase(args.begin());
    try {
        return Dispatch(subcommand, ProgramFile(argv[0]), args);
    } catch (const garage_emu::UsageError& error) {
        std::fprintf(stderr, "garage-emu %s: %s (see garage-emu %s --help)\n", subcommand.c_str(), error.what(),
                     subcommand.c_str());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "garage-emu %s: %s\n", subcommand.c_str(), error.what());
        return 2;
    } catch (...) {
        std::fprintf(stderr, "garage-emu %s: stopped by an unexpected failure\n", subcommand.c_str());
        return 2;
    }
}
