// The capture header: what describes the replay as a whole, and its keyframes
// read back from the copy the host exports.

#include <filesystem>
#include <fstream>
#include <system_error>
#include <string>

#include "capture/keyframe_search.h"
#include "host/outside_text.h"
#include "plugin/host_folder.h"
#include "plugin/seatswap.h"

void Seatswap::OneTimeSaves() {
    if (!game->IsInReplay()) return;
    ReplayServerWrapper replay = game->GetGameEventAsReplay();
    carCount = replay.GetCars().Count();
    mapName = game->GetCurrentMap();
    playlistId = replay.GetPlaylist().GetPlaylistId();
    replayFilePath = HostFolderText(GameWrapper::GetGaragePath()) + "/data/seatswap/current.replay";
    Log("temporary replay saved to: " + Garage::OneLine(replayFilePath));
    // Only a file this export wrote is read: one left by an earlier capture would pass for this
    // replay. The export says nothing of its outcome, so the old file goes first, and a file there
    // afterwards is this export's.
    replayFileExported = false;
    std::error_code ignored;
    std::error_code removal;
    if (!std::filesystem::is_directory(replayFilePath, ignored)) {
        // The export copies a read-only replay's attribute on Windows, where such a file cannot be
        // deleted: the old export is our own file, so it is made writable first.
        std::filesystem::permissions(replayFilePath, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove(replayFilePath, removal);
    }
    if (std::filesystem::is_regular_file(replayFilePath, ignored)) {
        Log("the replay is not exported: the earlier export cannot be removed (" + removal.message() + ")");
    } else {
        replay.GetReplay().ExportReplay(replayFilePath);
        replayFileExported = std::filesystem::is_regular_file(replayFilePath, ignored);
    }
    ReadKeyframes();
    replayFps = replay.GetReplayFPS();
    for (std::int32_t i = 0; i < carCount; ++i) {
        carNames.push_back(replay.GetCars().Get(i).GetOwnerName());
        carBodies.push_back(replay.GetCars().Get(i).GetLoadoutBody());
        carTeams.push_back(replay.GetCars().Get(i).GetTeamNum2());
    }
    headerCaptured = true;
    Log("OneTimeSaves got saved");
}

void Seatswap::ReadKeyframes() {
    keyframes.clear();
    keyframeCaptureIndices.clear();
    keyframeWindowCursor = 0;
    nextKeyframeCursor = 0;
    // No file of this export (it failed, or a folder stands there): no keyframes.
    std::ifstream file;
    if (replayFileExported) file.open(replayFilePath, std::ios::binary);
    if (!file.is_open()) {
        Log("can't find temp file");
        return;
    }
    // Streamed in chunks: the file is never held whole, nor as text.
    std::vector<std::int32_t> found = FindKeyframes(file);
    Log("no more keyframes found");
    keyframes = std::move(found);
}
