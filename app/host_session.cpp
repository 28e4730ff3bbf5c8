/*
 * Turns a session subcommand's words into SessionOptions and then starts an emulator from them.
 * ReadSessionOptions parses the shared and own options, rejects --replay together with --scenario,
 * and parses the size. It then reads the chosen file, so a bad file stops the program before the
 * host exists. StartSession builds the emulator and installs the output echo before loading
 * Seatswap, so messages from the load are printed. OpenChosenReplay shows the file read earlier,
 * or else opens a file or the built-in replay. Load and open failures take their reason from the
 * transcript through LastErrorSince.
 */
#include "app/host_session.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "app/host_output.h"
#include "app/seatswap_hints.h"

namespace garage_emu {

namespace {

// Inclusive bounds on both axes, used by ParseSize and in the help and error texts.
constexpr Vector2 SmallestSize{320, 240};
constexpr Vector2 LargestSize{7680, 4320};

std::string SizeText(Vector2 size) { return std::to_string(size.X) + "x" + std::to_string(size.Y); }

std::string SharedOptionsHelp(const SubcommandUsage& usage) {
    return "  --replay FILE        show this replay file in the viewer\n"
           "  --out DIR            where pictures, the host folder and the console history go\n"
           "                       (default ./" +
           DefaultOutFolder.string() +
           ", relative to the working folder)\n"
           "  --size WIDTHxHEIGHT  the canvas the HUD is drawn on, the pictures' and the window's size\n"
           "                       (default " +
           SizeText(usage.defaultSize) + ", from " + SizeText(SmallestSize) + " to " + SizeText(LargestSize) + ")\n";
}

// The last error the host reported since `from` entries of the transcript; empty for none.
std::string LastErrorSince(emu::Emulator& emulator, std::size_t from) {
    // Walks back from the newest entry down to index `from`, so the most recent error wins. For
    // example, size 10 and from 7 checks entries 9, 8 and 7.
    const auto& transcript = emulator.consoleState().transcript();
    for (std::size_t i = transcript.size(); i > from; --i)
        if (transcript[i - 1].kind == emu::TranscriptEntry::Kind::Error) return transcript[i - 1].text;
    return {};
}

void LoadSeatswap(emu::Emulator& emulator) {
    // The transcript size before the load limits the reported reason to errors this load added.
    const std::size_t before = emulator.consoleState().transcript().size();
    if (emulator.loadPlugin("seatswap")) return;
    const std::string reason = LastErrorSince(emulator, before);
    // The message ends ": REASON" only when the load logged an error; otherwise it names the
    // module file alone.
    throw std::runtime_error("cannot load the plugin module " +
                             emulator.plugins().moduleFileFor("seatswap").string() +
                             (reason.empty() ? std::string() : ": " + reason));
}

// The file the viewer is to show, read now: one that cannot be used stops the program before anything loads.
void ReadChosenReplay(ReplayChoice& choice) {
    std::string error;
    std::optional<emu::ViewerReplay> read;
    // The replay file takes precedence over the scenario file; ReadSessionOptions has already
    // rejected having both.
    if (choice.replayFile) read = emu::LoadReplayFile(*choice.replayFile, 1, error);
    else if (choice.scenarioFile) read = emu::LoadScenarioFile(*choice.scenarioFile, 1, error);
    else return;
    if (!read) throw std::runtime_error(error);
    // A pointer to const lets copies of the choice share one read file, which OpenChosenReplay
    // later shows.
    choice.read = std::make_shared<const emu::ViewerReplay>(std::move(*read));
}

}  // namespace

std::string UsageLine(const SubcommandUsage& usage) {
    std::string line = "garage-emu " + usage.name;
    if (!usage.arguments.empty()) line += " " + usage.arguments;
    // The shared options appear only for subcommands that start a host.
    if (usage.session) line += " [--replay FILE] [--out DIR] [--size WIDTHxHEIGHT]";
    return line;
}

std::string HelpText(const SubcommandUsage& usage) {
    return "usage: " + UsageLine(usage) + "\n" + usage.details + (usage.session ? SharedOptionsHelp(usage) : "");
}

// Accepts only digits, one 'x', then digits up to the end. "1280x720" passes; "1280x", "1280x720 "
// and "319x240" all throw the same UsageError.
Vector2 ParseSize(const std::string& option, const std::string& text) {
    const auto fail = [&] {
        return UsageError(option + " takes WIDTHxHEIGHT from " + SizeText(SmallestSize) + " to " +
                          SizeText(LargestSize) + ", not '" + text + "'");
    };
    Vector2 size{};
    const char* end = text.data() + text.size();
    const auto width = std::from_chars(text.data(), end, size.X);
    if (width.ec != std::errc() || width.ptr == end || *width.ptr != 'x') throw fail();
    const auto height = std::from_chars(width.ptr + 1, end, size.Y);
    if (height.ec != std::errc() || height.ptr != end) throw fail();
    if (size.X < SmallestSize.X || size.Y < SmallestSize.Y || size.X > LargestSize.X || size.Y > LargestSize.Y)
        throw fail();
    return size;
}

std::optional<SessionOptions> ReadSessionOptions(const SubcommandUsage& usage, const std::vector<std::string>& args) {
    // The shared options come first, followed by the subcommand's own options, as the value-taking
    // words given to ParseCommandLine.
    std::vector<std::string> options{"--replay", "--out", "--size"};
    options.insert(options.end(), usage.ownOptions.begin(), usage.ownOptions.end());
    SessionOptions session;
    session.line = ParseCommandLine(args, options, usage.positional, usage.ownFlags);
    // With --help, the help is printed and nothing else is checked or read.
    if (session.line.help) {
        std::printf("%s", HelpText(usage).c_str());
        return std::nullopt;
    }
    if (auto out = session.line.option("--out")) session.out = *out;
    if (auto replay = session.line.option("--replay")) session.choice.replayFile = *replay;
    if (auto scenario = session.line.option("--scenario")) session.choice.scenarioFile = *scenario;
    if (session.choice.replayFile && session.choice.scenarioFile)
        throw UsageError("--replay and --scenario cannot both be given");
    const auto size = session.line.option("--size");
    session.size = size ? ParseSize("--size", *size) : usage.defaultSize;
    // The file is read last, so a wrong word is reported before a file that cannot be used.
    ReadChosenReplay(session.choice);
    return session;
}

std::unique_ptr<emu::Emulator> StartSession(const std::filesystem::path& program, const SessionOptions& session) {
    emu::EmulatorOptions options;
    // Made absolute now, against the current working folder.
    options.garageFolder = std::filesystem::absolute(session.out / "garage");
    options.pluginFolder = program.parent_path();
    options.canvasSize = session.size;
    auto emulator = std::make_unique<emu::Emulator>(options);
    // The echo is hooked before the plugin loads, so the load's log and error lines are printed.
    EchoHostOutput(*emulator, stdout);
    GiveSeatswapHints(*emulator);
    LoadSeatswap(*emulator);
    return emulator;
}

void OpenChosenReplay(emu::Emulator& emulator, const ReplayChoice& choice) {
    if (choice.read) {
        // `read` is set only when one of the two paths was given, so one of the dereferences is
        // valid; its path names the shown replay.
        emulator.showReplay(*choice.read, choice.replayFile ? *choice.replayFile : *choice.scenarioFile);
        return;
    }
    // Counted before opening, so only errors from this open become the exception's text.
    const std::size_t before = emulator.consoleState().transcript().size();
    if (choice.replayFile) {
        if (!emulator.openReplayFile(*choice.replayFile)) throw std::runtime_error(LastErrorSince(emulator, before));
    } else if (choice.scenarioFile) {
        if (!emulator.openScenarioFile(*choice.scenarioFile))
            throw std::runtime_error(LastErrorSince(emulator, before));
    } else {
        // With neither file chosen, the built-in replay is shown.
        emulator.openDefaultReplay();
    }
}

std::optional<std::string> HostOutputLine(const emu::TranscriptEntry& entry) {
    switch (entry.kind) {
        case emu::TranscriptEntry::Kind::Line:
            // Lines with owner 0 are dropped; lines from any other owner are prefixed as plugin
            // output.
            if (entry.owner == 0) return std::nullopt;
            return "  plugin> " + entry.text;
        case emu::TranscriptEntry::Kind::Command: return std::nullopt;
        case emu::TranscriptEntry::Kind::Log: return "  " + entry.text;
        case emu::TranscriptEntry::Kind::Error: return "  error: " + entry.text;
    }
    // Reached only for a kind value outside the four listed.
    return std::nullopt;
}

void EchoHostOutput(emu::Emulator& emulator, std::FILE* to) {
    PrintHostOutput(emulator, [to](const std::string& line) {
        std::fprintf(to, "%s\n", line.c_str());
        // Flushing after each line makes it appear at once even when `to` is buffered, such as a
        // pipe.
        std::fflush(to);
    });
}

}  // namespace garage_emu
