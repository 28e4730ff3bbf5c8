// A real replay's recording, from its decoded network stream.

#include <algorithm>
#include <cmath>
#include <map>

#include "replay/network_stream/car_teams.h"
#include "replay/network_stream/frame_clock.h"
#include "replay/network_stream/network_stream_decoder.h"
#include "replay/network_stream/replay_file_input.h"
#include "replay/file/playlist_inference.h"
#include "emulator/viewer/replay_sources.h"

namespace emu {

// On failure this returns nullopt and sets reason to a short clause that begins with "it" or
// "its". reason is left untouched on success.
std::optional<Recording> DecodedRecordingFor(const replay::file::ReplayFile& file, std::string& reason) {
    const replay::stream::DecodedReplay decoded =
        replay::stream::DecodeNetworkStream(replay::stream::FromReplayFile(file));
    if (!decoded.ok()) {
        reason = "its network stream cannot be decoded (" + decoded.error + ")";
        return std::nullopt;
    }
    if (decoded.frames.empty()) {
        reason = "it has no recorded frames";
        return std::nullopt;
    }
    // The map, fps, playlist, user keyframes and goals come from the file's facts. Motion, scores
    // and the clock come from the stream.
    const replay::file::ReplayFacts facts = replay::file::FactsOf(file);

    Recording recording;
    recording.fps = replay::file::FramesPerSecondOf(facts);
    recording.mapName = facts.mapName.value_or("");
    recording.playlistId = replay::file::InferPlaylistId(recording.mapName, facts.teamSize);
    recording.userKeyframes = replay::file::UserTickFrames(facts.tickMarks);
    for (const auto& goal : facts.goals) recording.goals.push_back({goal.frame, goal.team, goal.playerName});

    // Cars in order of arrival; only cars that carry a player are the replay's cars.
    const std::vector<std::int32_t> teams = replay::stream::CarTeamOfActor(decoded);
    // Maps a stream actor id to its index in recording.cars, assigned in the order the cars are
    // first seen. Example: actors 37, 12 and 40 become 0, 1 and 2.
    std::map<int, int> recordedIndex;
    replay::stream::FrameClock clock;
    recording.frames.reserve(decoded.frames.size());
    for (const replay::stream::FrameState& state : decoded.frames) {
        RecordedFrame frame;
        frame.time = clock.timeOf(state.time);
        for (const replay::stream::CarState& car : decoded.carsOf(state)) {
            // A car actor with no player is left out of both the frames and recording.cars.
            if (car.player < 0) continue;
            auto [known, isNew] = recordedIndex.try_emplace(car.actor, static_cast<int>(recording.cars.size()));
            if (isNew) {
                RecordedCar actor;
                actor.ownerName = decoded.players[static_cast<std::size_t>(car.player)].name;
                // The team list is indexed by the stream's actor id, not by the recorded index.
                actor.team = teams[static_cast<std::size_t>(car.actor)];
                recording.cars.push_back(actor);
            }
            CarSample sample;
            sample.actorId = known->second;
            sample.body = {car.location, car.velocity, car.rotation, car.angularVelocity};
            sample.steer = car.steer;
            sample.throttle = car.throttle;
            sample.handbrake = car.handbrake;
            sample.boostAmount = replay::stream::BoostFractionOf(car.boost);
            sample.ballTouches = car.ballTouches;
            frame.cars.push_back(sample);
        }
        // Sorted by recorded index so that ReplayTimeline can find the same car in the next frame
        // with a binary search.
        std::sort(frame.cars.begin(), frame.cars.end(),
                  [](const CarSample& a, const CarSample& b) { return a.actorId < b.actorId; });
        // When the stream has more than one ball, only the first is kept. A frame with no ball
        // keeps frame.ball empty.
        if (const auto balls = decoded.ballsOf(state); !balls.empty())
            frame.ball = RigidBodyState{balls[0].location, balls[0].velocity, balls[0].rotation, balls[0].angularVelocity};
        frame.team0Score = state.team0Score;
        frame.team1Score = state.team1Score;
        frame.secondsRemaining = state.secondsRemaining;
        frame.roundCountdown = state.roundCountdown;
        recording.frames.push_back(std::move(frame));
    }
    // One frame time far beyond the others (or a first one far before) would stretch the replay
    // past any end the viewer or a capture could reach.
    if (!(recording.frames.back().time <= replay::stream::LongestPlayedSeconds)) {
        reason = "its frame times span more than two hours";
        return std::nullopt;
    }
    return recording;
}

}  // namespace emu
