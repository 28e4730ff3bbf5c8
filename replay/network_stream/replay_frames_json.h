#pragma once
// garage-emu's "replay-frames": the decoded match, one JSON object per frame.

#include <cstddef>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "replay/network_stream/replay_frames.h"

namespace replay::stream {

// frame, time, cars (id, name, team, location, rotation, velocity, angularVelocity, sleeping, steer,
// throttle, handbrake, boost, ballTouches), balls (id, location, rotation, velocity, angularVelocity),
// team0Score, team1Score, secondsRemaining, roundCountdown. Vectors are {x, y, z}, rotations
// {pitch, yaw, roll}; a car without a player has name and team null.
nlohmann::ordered_json FrameJson(const DecodedReplay& replay, std::size_t frameIndex);

// Prints frames [from, to] of the replay at `path`, one compact JSON object per line; the range is
// cut to the frames the replay has (an empty range prints nothing). Returns 0 for a sound file;
// 1 when the file decodes but a checksum does not match (the frames are printed, the mismatch goes
// to `err`); 2 when the file cannot be read or its stream cannot be decoded: one line on `err`,
// nothing on `out`.
int RunReplayFrames(const std::string& path, int from, int to, std::ostream& out, std::ostream& err);

}  // namespace replay::stream
