// garage-emu: the emulated host and game, with Seatswap loaded into it.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/subcommands.h"
#include "host/plugin.h"

namespace garage_emu {

// The order matters: main runs the first entry, the demo, when no subcommand is named, and the
// list order is the order --help shows.
std::vector<Subcommand> AllSubcommands() {
    return {{DemoUsage, RunDemo},
            {RunUsage, RunScriptCommand},
            {ConsoleUsage, RunConsoleCommand},
            {WindowUsage, RunWindowCommand},
            {ReplayInfoUsage, RunReplayInfoCommand},
            {ReplayFramesUsage, RunReplayFramesCommand}};
}

}  // namespace garage_emu

namespace {

constexpr const char* Version = "1.0";

// Prints one entry per subcommand: its usage line, then its summary indented beneath it.
void PrintUsage(std::FILE* to) {
    std::fprintf(to, "usage: garage-emu [SUBCOMMAND] [OPTIONS]\n\nsubcommands:\n");
    for (const garage_emu::Subcommand& subcommand : garage_emu::AllSubcommands())
        std::fprintf(to, "  %s\n      %s\n", garage_emu::UsageLine(subcommand.usage).c_str(),
                     subcommand.usage.summary.c_str());
    std::fprintf(to,
                 "\nWithout a subcommand the demo runs. Run 'garage-emu SUBCOMMAND --help' for a subcommand's\n"
                 "options and exit statuses.\n");
}

// Finds the subcommand by exact name and returns its own exit status. An unknown name gets a
// message on standard error and exit status 2.
int Dispatch(const std::string& name, const std::filesystem::path& self, const std::vector<std::string>& args) {
    for (const garage_emu::Subcommand& subcommand : garage_emu::AllSubcommands())
        if (subcommand.usage.name == name) return subcommand.run(self, args);
    std::fprintf(stderr, "garage-emu: unknown subcommand '%s' (see garage-emu --help)\n", name.c_str());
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
    // Only a first word of --help, -h or help prints the overall usage; a --help after a
    // subcommand name goes to that subcommand.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
        PrintUsage(stdout);
        return 0;
    }
    if (!args.empty() && args[0] == "--version") {
        std::printf("garage-emu %s (host interface %d)\n", Version, Garage::Plugin::ApiVersion);
        return 0;
    }
    // Without a subcommand (options only, or nothing) the demo runs; its messages then name none.
    const bool named = !args.empty() && !args[0].starts_with("-");
    const std::string subcommand = named ? args[0] : garage_emu::AllSubcommands().front().usage.name;
    if (named) args.erase(args.begin());
    // Used as the prefix of every error message; with no subcommand named, the bare program name
    // is used.
    const std::string who = named ? "garage-emu " + subcommand : std::string("garage-emu");
    try {
        return Dispatch(subcommand, ProgramFile(argv[0]), args);
    } catch (const garage_emu::UsageError& error) {
        std::fprintf(stderr, "%s: %s (see %s --help)\n", who.c_str(), error.what(), who.c_str());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", who.c_str(), error.what());
        return 2;
    } catch (...) {
        std::fprintf(stderr, "%s: stopped by an unexpected failure\n", who.c_str());
        return 2;
    }
}
