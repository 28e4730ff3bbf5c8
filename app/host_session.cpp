#include "app/host_session.h"

#include <cstdio>
#include <stdexcept>

namespace garage_emu {

std::unique_ptr<emu::Emulator> StartHost(const std::filesystem::path& program, const std::filesystem::path& outFolder) {
    emu::EmulatorOptions options;
    options.garageFolder = std::filesystem::absolute(outFolder / "garage");
    options.pluginFolder = program.parent_path();
    return std::make_unique<emu::Emulator>(options);
}

namespace {
// The last error the host reported since `from` entries of the transcript; empty for none.
std::string LastErrorSince(emu::Emulator& emulator, std::size_t from) {
    const auto& transcript = emulator.consoleState().transcript();
    for (std::size_t i = transcript.size(); i > from; --i)
        if (transcript[i - 1].kind == emu::TranscriptEntry::Kind::Error) return transcript[i - 1].text;
    return {};
}
}  // namespace

void LoadSeatswap(emu::Emulator& emulator) {
    const std::size_t before = emulator.consoleState().transcript().size();
    if (emulator.loadPlugin("seatswap")) return;
    const std::string reason = LastErrorSince(emulator, before);
    throw std::runtime_error("cannot load the plugin module " +
                             emulator.plugins().moduleFileFor("seatswap").string() +
                             (reason.empty() ? std::string() : ": " + reason));
}

void OpenChosenReplay(emu::Emulator& emulator, const ReplayChoice& choice) {
    const std::size_t before = emulator.consoleState().transcript().size();
    if (choice.replayFile) {
        if (!emulator.openReplayFile(*choice.replayFile)) throw std::runtime_error(LastErrorSince(emulator, before));
    } else if (choice.scenarioFile) {
        if (!emulator.openScenarioFile(*choice.scenarioFile))
            throw std::runtime_error(LastErrorSince(emulator, before));
    } else {
        emulator.openDefaultReplay();
    }
}

std::optional<std::string> HostOutputLine(const emu::TranscriptEntry& entry) {
    switch (entry.kind) {
        case emu::TranscriptEntry::Kind::Line:
            if (entry.owner == 0) return std::nullopt;
            return "  plugin> " + entry.text;
        case emu::TranscriptEntry::Kind::Command: return std::nullopt;
        case emu::TranscriptEntry::Kind::Log: return "  " + entry.text;
        case emu::TranscriptEntry::Kind::Error: return "  error: " + entry.text;
    }
    return std::nullopt;
}

void EchoHostOutput(emu::Emulator& emulator, std::FILE* to) {
    emulator.consoleState().onEntry = [to](const emu::TranscriptEntry& entry) {
        if (auto line = HostOutputLine(entry)) {
            std::fprintf(to, "%s\n", line->c_str());
            std::fflush(to);
        }
    };
}

}  // namespace garage_emu
