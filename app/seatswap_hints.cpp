#include "app/seatswap_hints.h"

#include <algorithm>

#include "emulator/console/cvar_registry.h"

namespace garage_emu {

namespace {

bool InTheViewer(emu::Emulator& emulator, std::size_t) { return emulator.viewer() != nullptr; }

// Whether there is a capture to open again only the plugin knows: with one it runs its next step at once.
bool ThePluginActed(emu::Emulator& emulator, std::size_t entriesBefore);

bool DuringAPlayback(emu::Emulator& emulator, std::size_t) {
    return emulator.match() != nullptr && emulator.cvar("takeOver_controllGame") == "1";
}

bool WhileDriving(emu::Emulator& emulator, std::size_t entriesBefore) {
    return DuringAPlayback(emulator, entriesBefore) && emulator.cvar("takeOver_takeOver") == "1";
}

// Whether there is a capture to open again only the plugin knows: with one it runs its next step at once.
bool ThePluginActed(emu::Emulator& emulator, std::size_t entriesBefore) {
    const auto& transcript = emulator.consoleState().transcript();
    return std::any_of(transcript.begin() + static_cast<std::ptrdiff_t>(std::min(entriesBefore, transcript.size())),
                       transcript.end(), [](const emu::TranscriptEntry& entry) { return entry.owner != 0; });
}

struct CommandNeed {
    const char* variable;
    const char* actsWhen;  // the hint after the variable's name
    bool (*canAct)(emu::Emulator&, std::size_t entriesBefore);
};

// A conversion from the file leaves the viewer for the match inside the command: what the plugin did says it acted.
bool InTheViewerOrActed(emu::Emulator& emulator, std::size_t entriesBefore) {
    return InTheViewer(emulator, entriesBefore) || ThePluginActed(emulator, entriesBefore);
}

const CommandNeed Needs[] = {
    {"takeOver_convert", "acts in the replay viewer", InTheViewerOrActed},
    {"takeOver_replaySave", "acts in the replay viewer", InTheViewerOrActed},
    {"takeOver_openReplay", "acts after a capture (takeOver_convert 1 in the replay viewer)", ThePluginActed},
    {"takeOver_skip", "acts during a playback", DuringAPlayback},
    {"takeOver_jump", "acts during a playback", DuringAPlayback},
    {"takeOver_switchPlayer", "acts during a playback", DuringAPlayback},
    {"takeOver_switchBack", "acts during a playback", DuringAPlayback},
    {"takeOver_takeOver", "acts during a playback", DuringAPlayback},
    {"takeOver_retry", "acts while you drive a car taken over (takeOver_takeOver 1)", WhileDriving},
    {"takeOver_pause", "acts during a playback", DuringAPlayback},
};

}  // namespace

std::optional<std::string> SeatswapHint(emu::Emulator& emulator, const std::vector<std::string>& words,
                                        std::size_t entriesBefore) {
    // Only a request: reading a value, or setting it to 0, asks nothing of the plugin.
    if (words.size() < 2 || emu::CvarFloat(words[1]) == 0.0f) return std::nullopt;
    for (const CommandNeed& need : Needs)
        if (words[0] == need.variable && emulator.cvars().find(need.variable) != 0 &&
            !need.canAct(emulator, entriesBefore))
            return std::string(need.variable) + " " + need.actsWhen;
    return std::nullopt;
}

void GiveSeatswapHints(emu::Emulator& emulator) {
    emulator.consoleState().afterUserCommand = [&emulator](const std::vector<std::string>& words, std::size_t before) {
        if (auto hint = SeatswapHint(emulator, words, before)) emulator.consoleState().log(*hint);
    };
}

}  // namespace garage_emu
