// The emulated game's world: opening replays in the viewer, offline matches
// and free play, and the game's console commands that act on them.

#include <fstream>

#include "emulator/emulator.h"
#include "emulator/match/open_command.h"
#include "emulator/recording/recording_generator.h"
#include "emulator/recording/scenario.h"
#include "emulator/viewer/replay_sources.h"

namespace emu {

// Replays in the viewer

void Emulator::openRecording(std::shared_ptr<const Recording> recording, ReplayViewer::Exporter exporter) {
    // The viewer gets a fresh serial.
    auto viewer = std::make_unique<ReplayViewer>(newSerial(), std::move(recording), std::move(exporter));
    // The map and arena are read before enterGame takes the viewer, since the moved-from pointer
    // is empty afterwards; arenaOfMatch reuses them for matches on that map.
    lastReplayArena_ = {viewer->mapName, viewer->arena};
    enterGame(std::move(viewer), ReplayStartEvent);
}

void Emulator::openDefaultReplay(std::uint64_t seed) {
    auto recording = std::make_shared<const Recording>(generateRecording(defaultScenario(), seed));
    openRecording(recording, ComposedFileExporter(*recording));
}

bool Emulator::openScenarioFile(const std::filesystem::path& file, std::uint64_t seed) {
    std::string error;
    auto replay = LoadScenarioFile(file, seed, error);
    // On failure the error goes to the console and the current game is left as it is.
    if (!replay) {
        console_.error(error);
        return false;
    }
    showReplay(*replay, file);
    return true;
}

bool Emulator::openReplayFile(const std::filesystem::path& file, std::uint64_t seed) {
    std::string error;
    auto replay = LoadReplayFile(file, seed, error);
    if (!replay) {
        console_.error(error);
        return false;
    }
    showReplay(*replay, file);
    return true;
}

void Emulator::showReplay(const ViewerReplay& replay, const std::filesystem::path& file) {
    openRecording(replay.recording, replay.exporter);
    // A non-empty reason means the replay's motion is generated; it is logged with the file's name
    // only.
    if (!replay.generatedMotionReason.empty())
        console_.log("replay " + file.filename().string() + " plays with generated motion: " +
                     replay.generatedMotionReason);
}

// This is null whenever the current game is not a replay viewer.
ReplayViewer* Emulator::viewer() { return dynamic_cast<ReplayViewer*>(game_.get()); }

// Matches and free play

// A map the emulator does not know is played on the arena the last replay shown on it needed.
Arena Emulator::arenaOfMatch(const std::string& map) const {
    // Lookup order: the known table first, then the last replay's arena if SameMap matches its
    // map, and ArenaOfMap otherwise.
    if (const Arena* known = KnownArenaOf(map)) return *known;
    if (lastReplayArena_ && SameMap(lastReplayArena_->first, map)) return lastReplayArena_->second;
    return ArenaOfMap(map);
}

void Emulator::startMatch(const MatchRequest& request) {
    // The flag is false here and true in startFreeplay; each game event the match reports is
    // raised through hooks_ to the plugins' hooks.
    auto match = std::make_unique<Match>(newSerial(), request, arenaOfMatch(request.map), false,
                                         [this](const std::string& event) { hooks_.raise(event); });
    // Settings made by the boost and sv_soccar_enablegoal commands carry over into each new match.
    match->setLimitedBoost(limitedBoost_);
    match->setGoalsEnabled(goalsEnabled_);
    enterGame(std::move(match), GameStartEvent);
}

void Emulator::startFreeplay(const std::string& map) {
    // Free play is a Soccar request tagged UnlimitedTime, and unlike startMatch it does not apply
    // the boost or goal settings.
    MatchRequest request;
    request.map = map;
    request.mode = "Soccar";
    request.gameTags = {"UnlimitedTime"};
    enterGame(std::make_unique<Match>(newSerial(), request, arenaOfMatch(map), true,
                                      [this](const std::string& event) { hooks_.raise(event); }),
              GameStartEvent);
}

Match* Emulator::match() { return dynamic_cast<Match*>(game_.get()); }

// The game's commands

void Emulator::registerWorldCommands() {
    // Leaves what is shown at once; the match starts after its loading delay.
    registerGameCommand("unreal_command", [this](Owner, const std::vector<std::string>& words) {
        std::string error;
        // Only one argument is accepted, the whole open URL.
        const auto request = words.size() == 2 ? ParseOpenCommand(words[1], error) : std::nullopt;
        if (!request) {
            console_.error("unreal_command: " + (words.size() == 2 ? error : "usage: unreal_command 'open URL'"));
            return;
        }
        leaveGame();
        // The request is copied into the timeout, which is given owner 0.
        clock_.setTimeout(0, MatchLoadingSeconds, [this, request = *request] { startMatch(request); });
    });
    registerGameCommand("boost", [this](Owner, const std::vector<std::string>& words) {
        if (words.size() != 3 || words[1] != "set" || (words[2] != "limited" && words[2] != "unlimited")) {
            console_.error("usage: boost set limited | boost set unlimited");
            return;
        }
        // The setting is kept even with no match open, so the next startMatch applies it.
        limitedBoost_ = words[2] == "limited";
        if (Match* m = match()) m->setLimitedBoost(limitedBoost_);
    });
    registerGameCommand("sv_soccar_enablegoal", [this](Owner, const std::vector<std::string>& words) {
        if (words.size() != 2 || (words[1] != "0" && words[1] != "1")) {
            console_.error("usage: sv_soccar_enablegoal 0 | sv_soccar_enablegoal 1");
            return;
        }
        goalsEnabled_ = words[1] == "1";
        if (Match* m = match()) m->setGoalsEnabled(goalsEnabled_);
    });
}

}  // namespace emu
