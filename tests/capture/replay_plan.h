#pragma once
// Replays made to order for the capture tests: who is in them from which frame
// to which, where the ball is missing, where the "User" keyframes are; every
// recorded value follows from the frame and the car, so a test can tell what
// a captured step must hold. The export writes a real replay file.

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "emulator/emulator.h"
#include "replay/file/replay_composer.h"
#include "replay/file/writer.h"
#include "emulator/viewer/replay_viewer.h"

namespace seatswap::test {

struct PlannedCar {
    std::string name;
    int body = 23;
    int team = 0;
    int fromFrame = 0;
    int toFrame = INT_MAX;  // last frame it is shown in
};

struct ReplayPlan {
    std::string map = "Stadium_P";
    int playlistId = 11;
    int frames = 300;
    int fps = 30;
    std::vector<PlannedCar> cars;
    int noBallFrom = -1;  // frames [noBallFrom, noBallTo] have no ball
    int noBallTo = -1;
    std::vector<std::uint32_t> keyframes;
    bool exportFails = false;
    // When set, the export is a copy of this replay file instead.
    std::filesystem::path exportedFile;
};

// A plain replay of two cars, one on each team.
inline ReplayPlan TwoCars() {
    ReplayPlan plan;
    plan.cars = {{"Blue One", 4284, 0}, {"Orange One", 23, 1}};
    return plan;
}

// What the replay records for car `actor` at frame f.
inline emu::CarSample PlannedSample(int actor, int f) {
    emu::CarSample sample;
    sample.actorId = actor;
    sample.body.location = Vector{static_cast<float>(f), 100.0f * static_cast<float>(actor), 17};
    sample.body.velocity = Vector{1, 2, 3};
    sample.body.rotation = Rotator{actor, f, 0};
    sample.body.angularVelocity = Vector{0, 0, static_cast<float>(actor)};
    sample.steer = static_cast<std::uint8_t>((f + actor) % 256);
    sample.throttle = 200;
    sample.handbrake = f % 2 == 1;
    sample.boostAmount = 0.25f * static_cast<float>(actor % 4);
    sample.boostCheap = actor == 1;
    sample.ballTouches = f / 100 + actor;
    return sample;
}

inline int PlannedTeam0Score(int f) { return f / 100; }
inline int PlannedTeam1Score(int f) { return f / 150; }
inline int PlannedSecondsRemaining(int f, int fps) { return 300 - f / fps; }
inline int PlannedCountdown(int f) { return f < 90 ? 3 - f / 30 : 0; }

inline std::shared_ptr<const emu::Recording> Record(const ReplayPlan& plan) {
    auto recording = std::make_shared<emu::Recording>();
    recording->fps = plan.fps;
    recording->mapName = plan.map;
    recording->playlistId = plan.playlistId;
    for (const PlannedCar& car : plan.cars) recording->cars.push_back({car.name, car.body, car.team});
    recording->userKeyframes = plan.keyframes;
    for (int f = 0; f < plan.frames; ++f) {
        emu::RecordedFrame frame;
        frame.time = static_cast<float>(f) / static_cast<float>(plan.fps);
        for (int a = 0; a < static_cast<int>(plan.cars.size()); ++a) {
            const PlannedCar& car = plan.cars[static_cast<std::size_t>(a)];
            if (f >= car.fromFrame && f <= car.toFrame) frame.cars.push_back(PlannedSample(a, f));
        }
        if (f < plan.noBallFrom || f > plan.noBallTo)
            frame.ball = emu::RigidBodyState{{static_cast<float>(f), 0, 93}, {0, 0, 1}, {0, 0, f}, {1, 0, 0}};
        frame.team0Score = PlannedTeam0Score(f);
        frame.team1Score = PlannedTeam1Score(f);
        frame.secondsRemaining = PlannedSecondsRemaining(f, plan.fps);
        frame.roundCountdown = PlannedCountdown(f);
        recording->frames.push_back(std::move(frame));
    }
    return recording;
}

// Writes the replay as the game does: header facts and its tick marks, the
// "User" ones being the keyframes. Missing folders are made, as the host's export does.
inline emu::ReplayViewer::Exporter ExportOf(const ReplayPlan& plan) {
    if (plan.exportFails)
        return [](const std::filesystem::path&, std::string& error) {
            error = "the game could not write the replay";
            return false;
        };
    if (!plan.exportedFile.empty())
        return [source = plan.exportedFile](const std::filesystem::path& file, std::string& error) {
            std::error_code failed;
            std::filesystem::create_directories(file.parent_path(), failed);
            std::filesystem::copy_file(source, file, std::filesystem::copy_options::overwrite_existing, failed);
            error = failed.message();
            return !failed;
        };
    replay::file::ReplayFacts facts;
    facts.mapName = plan.map;
    facts.numFrames = plan.frames;
    facts.recordFps = static_cast<float>(plan.fps);
    for (const PlannedCar& car : plan.cars) facts.players.push_back({car.name, car.team});
    for (std::uint32_t frame : plan.keyframes) facts.tickMarks.push_back({"User", frame});
    return [facts](const std::filesystem::path& file, std::string& error) {
        error = replay::file::SaveReplayFile(replay::file::ComposeReplay(facts), file);
        return error.empty();
    };
}

inline void OpenReplay(emu::Emulator& host, const ReplayPlan& plan) { host.openRecording(Record(plan), ExportOf(plan)); }

// The viewer, noting the highest game speed any of its steps ran at.
class SteppingViewer : public emu::ReplayViewer {
public:
    using emu::ReplayViewer::ReplayViewer;
    void step(double seconds) override {
        highestSpeed = std::max(highestSpeed, gameSpeed);
        emu::ReplayViewer::step(seconds);
    }
    float highestSpeed = 0;
};

inline SteppingViewer& OpenSteppingReplay(emu::Emulator& host, const ReplayPlan& plan) {
    auto viewer = std::make_unique<SteppingViewer>(host.newSerial(), Record(plan), ExportOf(plan));
    SteppingViewer& shown = *viewer;
    host.enterGame(std::move(viewer), emu::ReplayStartEvent);
    return shown;
}

// Steps until the capture command is back at 0; the steps taken, or -1 when it never is.
inline int StepUntilCaptureEnds(emu::Emulator& host, int maxSteps = 200000) {
    for (int i = 0; i < maxSteps; ++i) {
        if (host.cvar("takeOver_replaySave") == "0") return i;
        host.steps(1);
    }
    return -1;
}

}  // namespace seatswap::test
