// The plugin object's life: construction, load, unload, and its console log.

#include "plugin/seatswap.h"

#include <filesystem>
#include <string>

#include "plugin/host_folder.h"
#include "plugin/names.h"

// Built once from the garage folder as narrow text in the file-name code page, so the narrow file
// calls reach the same folder.
Seatswap::Seatswap() : replayFilePath(HostFolderText(GameWrapper::GetGaragePath()) + "/data/seatswap/") {}

void Seatswap::onLoad() {
    globalCvars = cvars;
    guard.game = game;
    Log("Seatswap is a garage Plugin which allows you to record your replays and open them in Freeplay so you can "
        "take controll over a car at any time");
    // Registered before the auto-convert setting is read below, so that variable exists and holds
    // its persistent value.
    RegisterVariables();
    if (cvars->getCvar(AutoConvertVariable).getBoolValue()) {
        game->HookEvent(ReplayStartEvent,
                        [this](std::string eventName) { IsInReplay(std::move(eventName)); });
    } else {
        game->UnhookEvent(ReplayStartEvent);
    }
    game->RegisterDrawable([this](CanvasWrapper canvas) { DrawHud(canvas); });
}

// The time-skip event is the only hook this unhooks.
void Seatswap::onUnload() { game->UnhookEvent(TimeSkipEvent); }

void Seatswap::Log(const std::string& text) { cvars->log(text); }
