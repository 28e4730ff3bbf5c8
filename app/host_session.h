#pragma once
// The emulated host as garage-emu runs it: its folder under the output
// folder, plugin modules found beside the program, Seatswap loaded the way
// the host loads it, and the replay the user chose in the viewer.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "emulator/emulator.h"

namespace garage_emu {

inline const std::filesystem::path DefaultOutFolder = "garage-emu-out";

// A host whose folder is OUT/garage and whose plugins are the program's neighbours.
std::unique_ptr<emu::Emulator> StartHost(const std::filesystem::path& program, const std::filesystem::path& outFolder);

// Throws std::runtime_error naming the module and why it did not load.
void LoadSeatswap(emu::Emulator& emulator);

// What the viewer shows first: the user's replay file, a scenario, or the built-in replay.
struct ReplayChoice {
    std::optional<std::filesystem::path> replayFile;
    std::optional<std::filesystem::path> scenarioFile;
};
// Throws std::runtime_error with the host's one-line reason when the file cannot be used.
void OpenChosenReplay(emu::Emulator& emulator, const ReplayChoice& choice);

// What to print of a transcript entry: log lines, errors and the lines
// plugins execute; nothing for the user's own lines (whoever typed them shows
// them) and for the single commands a line is cut into.
std::optional<std::string> HostOutputLine(const emu::TranscriptEntry& entry);

// Prints every such line as it happens.
void EchoHostOutput(emu::Emulator& emulator, std::FILE* to);

}  // namespace garage_emu
