#pragma once
// The subcommands of garage-emu; each returns the program's exit status.
// `self` is the program's own path: plugin modules are found beside it.
// Usage mistakes throw UsageError, other failures std::runtime_error; main
// turns both into one line and exit status 2.

#include <filesystem>
#include <string>
#include <vector>

namespace garage_emu {

int RunDemo(const std::filesystem::path& self, const std::vector<std::string>& args);
int RunScriptCommand(const std::filesystem::path& self, const std::vector<std::string>& args);
int RunConsoleCommand(const std::filesystem::path& self, const std::vector<std::string>& args);
int RunWindowCommand(const std::filesystem::path& self, const std::vector<std::string>& args);
int RunReplayInfoCommand(const std::vector<std::string>& args);
int RunReplayFramesCommand(const std::vector<std::string>& args);

}  // namespace garage_emu
