#pragma once
// The emulated host as garage-emu runs it: the words every session
// subcommand shares (--out, --replay, --size, --help), its folder under the
// output folder, plugin modules found beside the program, Seatswap loaded the
// way the host loads it, and the replay the user chose in the viewer.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "emulator/emulator.h"
#include "emulator/viewer/replay_sources.h"

namespace garage_emu {

inline const std::filesystem::path DefaultOutFolder = "garage-emu-out";

// One subcommand as its --help and garage-emu --help show it.
struct SubcommandUsage {
    std::string name;
    std::string arguments;  // its own words in the usage line, before the shared options
    std::string summary;    // one line in garage-emu --help
    std::string details;    // its --help after the usage line: what it does, its own options, exit statuses
    // What a session subcommand takes beyond --out, --replay and --size.
    std::vector<std::string> ownOptions;
    std::size_t positional = 0;
    Vector2 defaultSize{1920, 1080};
    bool session = true;  // takes the shared options and starts a host
    std::vector<std::string> ownFlags{};  // its options without a value
};

// "garage-emu NAME ARGUMENTS [shared options]", without "usage: ".
std::string UsageLine(const SubcommandUsage& usage);
// The whole --help text.
std::string HelpText(const SubcommandUsage& usage);

// What the user chose on the command line.
struct ReplayChoice {
    std::optional<std::filesystem::path> replayFile;
    std::optional<std::filesystem::path> scenarioFile;
    // The chosen file, read before the host starts (ReadSessionOptions).
    std::shared_ptr<const emu::ViewerReplay> read;
};
struct SessionOptions {
    CommandLine line;
    std::filesystem::path out = DefaultOutFolder;
    ReplayChoice choice;
    Vector2 size;
};

// Reads a session subcommand's words, and the replay or scenario file they name;
// nothing when --help asked for its help, which is printed. Throws UsageError
// naming the word that does not fit, std::runtime_error with the one line
// naming a file that cannot be used: a start-up error, told before anything loads.
std::optional<SessionOptions> ReadSessionOptions(const SubcommandUsage& usage, const std::vector<std::string>& args);

// "WIDTHxHEIGHT" within 320x240 to 7680x4320; throws UsageError naming the option.
Vector2 ParseSize(const std::string& option, const std::string& text);

// A host whose folder is OUT/garage, whose plugins are the program's
// neighbours and whose canvas has the chosen size, with its output echoed on
// standard output and Seatswap loaded. Throws std::runtime_error naming the
// module and why it did not load.
std::unique_ptr<emu::Emulator> StartSession(const std::filesystem::path& program, const SessionOptions& options);

// What the viewer shows first: the user's replay file, a scenario, or the built-in replay.
// Throws std::runtime_error with the host's one-line reason when the file cannot be used.
void OpenChosenReplay(emu::Emulator& emulator, const ReplayChoice& choice);

// What to print of a transcript entry: log lines, errors and the lines
// plugins execute; nothing for the user's own lines (whoever typed them shows
// them) and for the single commands a line is cut into.
std::optional<std::string> HostOutputLine(const emu::TranscriptEntry& entry);

// Prints every such line as it happens.
void EchoHostOutput(emu::Emulator& emulator, std::FILE* to);

}  // namespace garage_emu
