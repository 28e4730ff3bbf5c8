// The match launcher: opens an offline match on the captured replay's map and
// game mode, and schedules the bots once the match has started.

#include <algorithm>
#include <string>
#include <string_view>

#include "host/outside_text.h"
#include "plugin/names.h"
#include "plugin/seatswap.h"
#include "plugin/variables.h"

namespace {

constexpr float BotSpawnDelay = 3.0f;
// How long an open command may keep the match loading before the plugin no longer waits on it.
constexpr float MatchLoadingLimit = 10.0f;

const char* GameModeOfPlaylist(std::int32_t playlistId) {
    switch (playlistId) {
        case 15:
        case 30: return "Hockey";
        case 17:
        case 27: return "Basketball";
        case 29:
        case 37: return "Breakout";
        case 38:
        case 43: return "GodBall";
        case 46: return "Football";
        default: return "Soccar";
    }
}

// The map name comes from the replay file and goes into a console line inside
// single quotes: a quote would end the argument, a ';' would start a command of
// its own, a '?' would add options. Map names are plain words, so anything else
// is refused.
bool IsPlainMapName(std::string_view name) {
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
}

}  // namespace

void Seatswap::StartPrivateMatch(std::string /*oldValue*/, CVarWrapper variable) {
    if (!variable.getBoolValue()) return;
    if (headerCaptured) {
        gameModeName = GameModeOfPlaylist(playlistId);
        extraGametags.clear();
        if (cvars->getCvar(DisableGoalVariable).getBoolValue()) extraGametags = ",DisableGoalDelay";
        if (IsPlainMapName(mapName)) {
            cvars->executeCommand("unreal_command 'open " + mapName + "?Game=TAGame.GameInfo_" + gameModeName +
                                      "_TA?Offline?Gametags=noDemolish,UnlimitedTime" + extraGametags + "'",
                                  true);
            // Until the match starts it would cut a capture in the viewer off (ReplaySave refuses one);
            // a match the game never starts holds nothing up for long.
            matchOpening = true;
            matchOpeningForRequest = cvars->getCvar(ConvertVariable).getBoolValue() ||
                                     cvars->getCvar(OpenReplayVariable).getBoolValue();
            const std::int32_t opening = ++matchOpenings;
            game->SetTimeout(
                [this, opening](GameWrapper*) {
                    if (opening == matchOpenings) matchOpening = false;
                },
                MatchLoadingLimit);
        } else {
            Log("private match not opened: the map name holds characters a map name cannot have: " +
                Garage::OneLine(mapName));
            // No match will start: the conversion or reopening that asked for it is over.
            game->UnhookEvent(GameStartEvent);
            EndRequest(*cvars, ConvertVariable);
            EndRequest(*cvars, OpenReplayVariable);
        }
    }
    cvars->getCvar(PrivateMatchVariable).setValue(0);
}

void Seatswap::OpenReplay(std::string /*oldValue*/, CVarWrapper variable) {
    if (!variable.getBoolValue()) return;
    // Nothing to open: left at 1, the request after the next capture would be no change, lost.
    if (!headerCaptured) {
        variable.setValue(0);
        return;
    }
    // Stops a running playback at its next physics step.
    cvars->getCvar(ControllGameVariable).setValue(0);
    cvars->executeCommand(SetLine(PrivateMatchVariable, "1"), true);
    // The launcher refused to open the match and ended the request: nothing to wait for.
    if (!variable.getBoolValue()) return;
    game->HookEvent(GameStartEvent, [this](std::string eventName) { JoinedFreeplay(std::move(eventName)); });
    // takeOver_openReplay stays 1: the bot spawner reads it, then resets it.
}

void Seatswap::JoinedFreeplay(std::string /*eventName*/) {
    matchOpening = false;
    game->SetTimeout([this](GameWrapper*) { cvars->executeCommand(SetLine(BotSpawnVariable, "1"), true); }, BotSpawnDelay);
    // Only the first game start after the hook schedules bots.
    game->UnhookEvent(GameStartEvent);
}
