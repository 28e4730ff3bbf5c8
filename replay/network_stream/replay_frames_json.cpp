/*
 * Turns a decoded replay into JSON and prints a range of its frames. RunReplayFrames reads the
 * file, decodes its network stream, then writes FrameJson of each frame in the range as one line.
 * FrameJson builds one object per car and per ball through CarJson and BallJson, which share
 * VectorJson and RotatorJson. A read that yields a replay and also reports an error still prints
 * its frames, and then returns 1.
 */
#include "replay/network_stream/replay_frames_json.h"

#include <algorithm>
#include <charconv>

#include "replay/network_stream/network_stream_decoder.h"
#include "replay/network_stream/replay_file_input.h"
#include "replay/file/json_numbers.h"
#include "replay/file/reader.h"

namespace replay::stream {

namespace {

using Json = nlohmann::ordered_json;


// Float components go through file::ShortestDecimal, as does the frame time in FrameJson.
Json VectorJson(const Vector& v) {
    return Json{
        {"x", file::ShortestDecimal(v.X)}, {"y", file::ShortestDecimal(v.Y)}, {"z", file::ShortestDecimal(v.Z)}};
}

Json RotatorJson(const Rotator& r) { return Json{{"pitch", r.Pitch}, {"yaw", r.Yaw}, {"roll", r.Roll}}; }

Json CarJson(const DecodedReplay& replay, const CarState& car) {
    Json json;
    json["id"] = car.actor;
    // A negative player or team index means none and gives null. A non-negative player index is
    // used unchecked, so it must lie within replay.players.
    json["name"] = car.player >= 0 ? Json(replay.players[static_cast<std::size_t>(car.player)].name) : Json(nullptr);
    json["team"] = car.team >= 0 ? Json(car.team) : Json(nullptr);
    json["location"] = VectorJson(car.location);
    json["rotation"] = RotatorJson(car.rotation);
    json["velocity"] = VectorJson(car.velocity);
    json["angularVelocity"] = VectorJson(car.angularVelocity);
    json["sleeping"] = car.sleeping;
    json["steer"] = car.steer;
    json["throttle"] = car.throttle;
    json["handbrake"] = car.handbrake;
    json["boost"] = car.boost;
    json["ballTouches"] = car.ballTouches;
    return json;
}

Json BallJson(const BallState& ball) {
    Json json;
    json["id"] = ball.actor;
    json["location"] = VectorJson(ball.location);
    json["rotation"] = RotatorJson(ball.rotation);
    json["velocity"] = VectorJson(ball.velocity);
    json["angularVelocity"] = VectorJson(ball.angularVelocity);
    return json;
}

}  // namespace

Json FrameJson(const DecodedReplay& replay, std::size_t frameIndex) {
    // frameIndex is not checked here; callers must keep it below frames.size(), as RunReplayFrames
    // does.
    const FrameState& frame = replay.frames[frameIndex];
    Json cars = Json::array();
    for (const CarState& car : replay.carsOf(frame)) cars.push_back(CarJson(replay, car));
    Json balls = Json::array();
    for (const BallState& ball : replay.ballsOf(frame)) balls.push_back(BallJson(ball));
    Json json;
    json["frame"] = frameIndex;
    json["time"] = file::ShortestDecimal(frame.time);
    json["cars"] = std::move(cars);
    json["balls"] = std::move(balls);
    json["team0Score"] = frame.team0Score;
    json["team1Score"] = frame.team1Score;
    json["secondsRemaining"] = frame.secondsRemaining;
    json["roundCountdown"] = frame.roundCountdown;
    return json;
}

int RunReplayFrames(const std::string& path, int from, int to, std::ostream& out, std::ostream& err) {
    const file::ReplayRead read = file::ReadReplayFile(path);
    if (!read.replay) {
        err << read.error << '\n';
        return 2;
    }
    const DecodedReplay decoded = DecodeNetworkStream(FromReplayFile(*read.replay));
    if (!decoded.ok()) {
        err << path << ": network stream: " << decoded.error << '\n';
        return 2;
    }
    // This is signed, so a replay with no frames gives -1 and the loop below prints nothing.
    const long long last = static_cast<long long>(decoded.frames.size()) - 1;
    // The range is clamped at both ends. With 300 frames, from = -5 and to = 1000 print frames 0
    // through 299; from = 10 and to = 3 print nothing.
    for (long long frame = std::max(from, 0); frame <= std::min<long long>(to, last); ++frame)
        out << FrameJson(decoded, static_cast<std::size_t>(frame)).dump() << '\n';
    // The frames are already printed when the read error is reported, so a partial failure still
    // fills `out`.
    if (read.ok()) return 0;
    err << read.error << '\n';
    return 1;
}

}  // namespace replay::stream
