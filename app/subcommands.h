#pragma once
// The subcommands of garage-emu; each returns the program's exit status.

#include <filesystem>
#include <string>
#include <vector>

namespace garage_emu {

int RunDemo(const std::filesystem::path& self, const std::vector<std::string>& args);
int RunReplayInfoCommand(const std::vector<std::string>& args);
int RunReplayFramesCommand(const std::vector<std::string>& args);

}  // namespace garage_emu
