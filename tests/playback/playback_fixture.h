#pragma once
// A capture made by hand and a scripted match to play it in: every record
// carries its step and car in its numbers, so a test can tell which step a car
// or the ball was forced to.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "plugin/seatswap.h"
#include "tests/playback/scripted_match.h"
#include "tests/support/seatswap_host.h"

// Exact comparison of the host's values, as the plugin set them.
inline bool operator==(const Vector& a, const Vector& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }
inline bool operator==(const Rotator& a, const Rotator& b) {
    return a.Pitch == b.Pitch && a.Yaw == b.Yaw && a.Roll == b.Roll;
}
inline std::ostream& operator<<(std::ostream& out, const Vector& v) {
    return out << "(" << v.X << ", " << v.Y << ", " << v.Z << ")";
}

namespace seatswap::test {

struct CaptureShape {
    int steps = 200;
    std::vector<std::string> names{"Ann", "Bob", "Cid"};
    std::vector<int> teams{0, 1, 1};
    std::vector<int> bodies{23, 4284, 403};
    // Replay frames: step s was captured at frame s, recorded evenly at replayFps; the replay is as long
    // as the capture.
    int replayFps = 30;
};

inline CarFrame RecordFor(int step, int car, int team) {
    CarFrame record;
    record.location = Vector{static_cast<float>(step * 10 + car), static_cast<float>(car * 1000), 17};
    record.velocity = Vector{static_cast<float>(car), static_cast<float>(step), 0};
    record.rotation = Rotator{step, car, -step};
    record.angularVelocity = Vector{0, 0, static_cast<float>(car) + 0.5f};
    record.steer = 128;
    record.throttle = 255;
    record.handbrake = car % 2 == 1;
    record.boostAmount = 0.1f * static_cast<float>(car + 1);
    record.boostCheap = step % 2 == 1;
    record.team = team;
    record.valid = true;
    return record;
}

inline BallFrame BallFor(int step) {
    BallFrame ball;
    ball.location = Vector{static_cast<float>(step), -static_cast<float>(step), 93};
    ball.velocity = Vector{1, 2, static_cast<float>(step)};
    ball.rotation = Rotator{step, 0, 0};
    ball.angularVelocity = Vector{0, 1, 0};
    return ball;
}

// The replay time of frame `frame` of a replay recorded evenly at `fps` frames a second.
inline float EvenReplayTime(int frame, int fps) { return static_cast<float>(frame) / static_cast<float>(fps); }

// Fills the plugin's store as a finished capture would have left it.
inline void FillCapture(Seatswap& plugin, const CaptureShape& shape) {
    const int cars = static_cast<int>(shape.names.size());
    plugin.headerCaptured = true;
    plugin.carCount = cars;
    plugin.carNames = shape.names;
    plugin.carTeams = shape.teams;
    plugin.carBodies = shape.bodies;
    plugin.mapName = "Stadium_P";
    plugin.replayFps = shape.replayFps;
    plugin.replayFrameCount = shape.steps;
    plugin.replayLength = EvenReplayTime(shape.steps, shape.replayFps);
    plugin.carFrames.clear();
    plugin.ballFrames.clear();
    plugin.scoreFrames.clear();
    for (int s = 0; s < shape.steps; ++s) {
        for (int c = 0; c < cars; ++c)
            plugin.carFrames.push_back(RecordFor(s, c, shape.teams[static_cast<std::size_t>(c)]));
        plugin.ballFrames.push_back(BallFor(s));
        plugin.scoreFrames.push_back(ScoreFrame{300 - s / 120, 0, 0, 0, s, EvenReplayTime(s, shape.replayFps)});
    }
    plugin.captureCount = shape.steps;
    plugin.keyframeCaptureIndices.clear();
}

// True when the body stands exactly where the record puts it.
template <typename Record>
bool BodyAt(const emu::RigidBody& body, const Record& record) {
    return body.location == record.location && body.velocity == record.velocity && body.rotation == record.rotation &&
           body.angularVelocity == record.angularVelocity;
}

class PlaybackTest : public testing::Test {
protected:
    Seatswap& plugin() { return host.seatswap(); }

    void LoadCapture(const CaptureShape& shape = {}) {
        ASSERT_TRUE(host.loadSeatswap());
        FillCapture(plugin(), shape);
    }

    // The match is running, the bots are in it, and playback has started.
    void StartPlayback() {
        EnterMatch();
        host->console("takeOver_botSpawn 1");
        host->console("takeOver_controllGame 1");
    }
    void EnterMatch(emu::GameEvent::Kind kind = emu::GameEvent::Kind::Match) {
        match = &EnterScriptedMatch(*host, kind);
    }

    const CarFrame& Record(int step, int car) {
        return plugin().carFrames.at(plugin().CarFrameIndex(step, car));
    }
    // Match car of captured car c; the user's car is 0.
    emu::Car& BotOf(int capturedCar) { return match->car(capturedCar + 1); }
    emu::Car& UserCar() { return match->car(0); }

    // Runs one physics step and tells which capture step the bots were put on
    // (-1 when they did not move onto any record this step).
    int StepApplied(int probeCar = 1) {
        for (auto& car : match->cars) car.body = {};
        host->steps(1);
        for (int s = 0; s < plugin().captureCount; ++s)
            if (BodyAt(BotOf(probeCar).body, Record(s, probeCar))) return s;
        return -1;
    }

    SeatswapHost host;
    ScriptedMatch* match = nullptr;
};

}  // namespace seatswap::test
