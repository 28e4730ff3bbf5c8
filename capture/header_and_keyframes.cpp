// The capture header: what describes the replay as a whole, and its keyframes
// read back from the copy the host exports.

#include <fstream>
#include <string>

#include "capture/keyframe_search.h"
#include "plugin/host_folder.h"
#include "plugin/seatswap.h"

void Seatswap::OneTimeSaves() {
    if (!game->IsInReplay()) return;
    ReplayServerWrapper replay = game->GetGameEventAsReplay();
    carCount = replay.GetCars().Count();
    mapName = game->GetCurrentMap();
    playlistId = replay.GetPlaylist().GetPlaylistId();
    replayFilePath = HostFolderText(GameWrapper::GetGaragePath()) + "/data/seatswap/current.replay";
    Log("temporary replay saved to: " + replayFilePath);
    replay.GetReplay().ExportReplay(replayFilePath);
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
    // No file here (the export failed and none was left by an earlier one): no keyframes.
    std::ifstream file(replayFilePath, std::ios::binary);
    if (!file.is_open()) {
        Log("can't find temp file");
        return;
    }
    // Streamed in chunks: the file is never held whole, nor as text.
    std::vector<std::int32_t> found = FindKeyframes(file);
    Log("no more keyframes found");
    keyframes = std::move(found);
}
