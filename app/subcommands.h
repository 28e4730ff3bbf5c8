#pragma once
// The subcommands of garage-emu; each returns the program's exit status.
// `self` is the program's own path: plugin modules are found beside it.
// Usage mistakes throw UsageError, other failures std::runtime_error; main
// turns both into one line and exit status 2.

#include <filesystem>
#include <string>
#include <vector>

#include "app/host_session.h"

namespace garage_emu {

using SubcommandRun = int (*)(const std::filesystem::path& self, const std::vector<std::string>& args);

struct Subcommand {
    const SubcommandUsage& usage;
    SubcommandRun run;
};

// In the order garage-emu --help lists them; the first runs when none is named.
std::vector<Subcommand> AllSubcommands();

extern const SubcommandUsage DemoUsage;
extern const SubcommandUsage RunUsage;
extern const SubcommandUsage ConsoleUsage;
extern const SubcommandUsage WindowUsage;
extern const SubcommandUsage ReplayInfoUsage;
extern const SubcommandUsage ReplayFramesUsage;

int RunDemo(const std::filesystem::path& self, const std::vector<std::string>& args);
int RunScriptCommand(const std::filesystem::path& self, const std::vector<std::string>& args);
int RunConsoleCommand(const std::filesystem::path& self, const std::vector<std::string>& args);
int RunWindowCommand(const std::filesystem::path& self, const std::vector<std::string>& args);
int RunReplayInfoCommand(const std::filesystem::path& self, const std::vector<std::string>& args);
int RunReplayFramesCommand(const std::filesystem::path& self, const std::vector<std::string>& args);

}  // namespace garage_emu
