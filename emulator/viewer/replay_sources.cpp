/*
 * Turns scenario files and real replay files into ViewerReplay values, each with a recording and
 * an exporter. A scenario is generated into a recording, which is then composed into a replay file
 * with a network stream and encoded once for export. A real replay is decoded into a recording
 * when its stream allows. Otherwise a recording is generated from the file's facts with the given
 * seed, and exporting writes the file's original bytes back unchanged. Failures return nullopt
 * with a message in error, mostly prefixed by the file path.
 */
#include "emulator/viewer/replay_sources.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "emulator/recording/recording_generator.h"
#include "emulator/recording/scenario.h"
#include "replay/file/playlist_inference.h"
#include "replay/file/reader.h"
#include "replay/file/replay_composer.h"
#include "replay/file/writer.h"
#include "replay/network_stream/replay_frames.h"
#include "replay/network_stream/stream_encoder.h"

namespace emu {

// Generated replays as files

replay::file::ReplayFacts FactsOfRecording(const Recording& recording) {
    replay::file::ReplayFacts facts;
    facts.mapName = recording.mapName;
    facts.numFrames = recording.frameCount();
    facts.recordFps = static_cast<float>(recording.fps);
    int perTeam[2] = {0, 0};
    // The players are the cars in the last frame. Cars that left earlier are not listed.
    if (!recording.frames.empty()) {
        for (const CarSample& sample : recording.frames.back().cars) {
            const RecordedCar& car = recording.cars[static_cast<std::size_t>(sample.actorId)];
            facts.players.push_back({car.ownerName, car.team});
            // Cars on a team other than 0 or 1 are listed but not counted toward the team size.
            if (car.team == 0 || car.team == 1) ++perTeam[car.team];
        }
    }
    // Example: two blue cars and one orange car give a team size of 2. No cars at all still give
    // 1.
    facts.teamSize = std::max({perTeam[0], perTeam[1], 1});
    for (const RecordedGoal& goal : recording.goals) {
        facts.goals.push_back({goal.frame, goal.scorerName, goal.team});
        // Each goal also becomes a tick mark named after the scoring team, at the goal's frame.
        facts.tickMarks.push_back({goal.team == 0 ? "Team0Goal" : "Team1Goal", static_cast<std::uint32_t>(goal.frame)});
    }
    for (const std::uint32_t frame : recording.userKeyframes) facts.tickMarks.push_back({"User", frame});
    return facts;
}

namespace {

replay::stream::StreamBody StreamBodyOf(const RigidBodyState& body) {
    return replay::stream::StreamBody{body.location, body.rotation, body.velocity, body.angularVelocity};
}

// The recording's frames as the network stream carries them: one driver per recorded car.
void WriteRecordingStream(const Recording& recording, replay::file::ReplayFile& file) {
    // Drivers are added in recording.cars order, so a sample's actorId is the index of its driver.
    std::vector<replay::stream::StreamDriver> drivers;
    drivers.reserve(recording.cars.size());
    for (const RecordedCar& car : recording.cars) drivers.push_back({car.ownerName, car.team});
    replay::stream::MatchStreamEncoder encoder(std::move(drivers));
    std::vector<replay::stream::StreamCar> cars;
    for (const RecordedFrame& recorded : recording.frames) {
        cars.clear();
        for (const CarSample& sample : recorded.cars) {
            replay::stream::StreamCar& car = cars.emplace_back();
            car.driver = static_cast<std::size_t>(sample.actorId);
            car.body = StreamBodyOf(sample.body);
            car.steer = sample.steer;
            car.throttle = sample.throttle;
            car.handbrake = sample.handbrake;
            car.boost = replay::stream::BoostByteOf(sample.boostAmount);
        }
        // The local copy must stay alive until addFrame, because frame.ball points at it. It is
        // null for frames without a ball.
        const replay::stream::StreamBody ball =
            recorded.ball ? StreamBodyOf(*recorded.ball) : replay::stream::StreamBody{};
        replay::stream::StreamFrame frame;
        frame.time = recorded.time;
        frame.cars = cars;
        frame.ball = recorded.ball ? &ball : nullptr;
        frame.team0Score = recorded.team0Score;
        frame.team1Score = recorded.team1Score;
        frame.secondsRemaining = recorded.secondsRemaining;
        frame.roundCountdown = recorded.roundCountdown;
        encoder.addFrame(frame);
    }
    encoder.writeInto(file);
}

}  // namespace

ReplayViewer::Exporter ComposedFileExporter(const Recording& recording) {
    // The file is composed and encoded once here. The lambda shares the bytes through shared_ptr,
    // so every export writes the same bytes, and an empty error string means success.
    replay::file::ReplayFile file = replay::file::ComposeReplay(FactsOfRecording(recording));
    WriteRecordingStream(recording, file);
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(replay::file::EncodeReplay(file));
    return [bytes](const std::filesystem::path& file, std::string& error) {
        error = replay::file::SaveReplayBytes(*bytes, file);
        return error.empty();
    };
}

// Real replay files

std::optional<ViewerReplay> LoadScenarioFile(const std::filesystem::path& file, std::uint64_t seed, std::string& error) {
    try {
        // Any std::exception from loading, validation or generation becomes an error message
        // beginning with the file path.
        auto recording = std::make_shared<const Recording>(generateRecording(loadScenario(file), seed));
        return ViewerReplay{recording, ComposedFileExporter(*recording), {}};
    } catch (const std::exception& problem) {
        error = file.string() + ": " + problem.what();
        return std::nullopt;
    }
}

Recording GeneratedRecordingFor(const replay::file::ReplayFacts& facts, std::uint64_t seed) {
    Scenario scenario;
    scenario.mapName = facts.mapName.value_or("Stadium_P");
    scenario.playlistId = replay::file::InferPlaylistId(scenario.mapName, facts.teamSize);
    // The fps is rounded and clamped to the range validateScenario accepts. Example: 29.97 becomes
    // 30.
    scenario.fps = std::clamp(static_cast<int>(std::lround(facts.recordFps.value_or(30.0f))), 1, 120);
    // At least 1 frame, so the division below is never zero and the truncation further down never
    // empties the recording.
    const int frames = std::max(1, facts.numFrames.value_or(1));
    // The generator plays at least a second; a shorter replay keeps its first frames.
    scenario.lengthSeconds = std::clamp(static_cast<double>(frames) / scenario.fps, 1.0, 3600.0);
    for (const auto& player : facts.players)
        scenario.players.push_back({player.name, 23, player.team == 1 ? 1 : 0});
    if (scenario.players.empty()) {
        // No player records in the file: the team size's worth of unnamed players on each side.
        const int perTeam = std::clamp(facts.teamSize.value_or(1), 1, 4);
        for (int team = 0; team < 2; ++team)
            for (int i = 0; i < perTeam; ++i)
                scenario.players.push_back(
                    {(team == 0 ? "Blue " : "Orange ") + std::to_string(i + 1), 23, team});
    }
    for (const auto& goal : facts.goals) {
        // Example: frame 750 at 30 fps is a goal at 25 s. Goals at 0 s, or at or after the end,
        // are dropped.
        const double at = static_cast<double>(goal.frame) / scenario.fps;
        if (at > 0 && at < scenario.lengthSeconds) scenario.goals.push_back({at, goal.team == 1 ? 1 : 0});
    }
    std::sort(scenario.goals.begin(), scenario.goals.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    // These keyframes are given by frame number, so their time of 0 is never checked.
    for (const std::uint32_t frame : replay::file::UserTickFrames(facts.tickMarks))
        scenario.userKeyframes.push_back({0, frame});

    Recording recording = generateRecording(scenario, seed);
    // The generated recording is cut back to the file's frame count, since the generator played at
    // least a second.
    if (recording.frameCount() > frames) recording.frames.resize(static_cast<std::size_t>(frames));
    recording.mapName = scenario.mapName;
    return recording;
}

std::optional<ViewerReplay> LoadReplayFile(const std::filesystem::path& file, std::uint64_t seed, std::string& error) {
    // The reader sets error itself, so it is passed on without a path prefix.
    auto fileBytes = replay::file::ReadReplayFileBytes(file, error);
    if (!fileBytes) return std::nullopt;
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*fileBytes));
    if (!replay::file::BeginsLikeAReplay(*bytes)) {
        error = file.string() + ": not a replay file";
        return std::nullopt;
    }
    const replay::file::ReplayRead read = replay::file::ReadReplay(*bytes, file.string());
    if (!read.ok()) {
        error = read.error;
        return std::nullopt;
    }
    ViewerReplay replay;
    // A stream that cannot be decoded is not an error. The reason is kept in
    // generatedMotionReason, and a generated recording takes its place.
    if (auto decoded = DecodedRecordingFor(*read.replay, replay.generatedMotionReason)) {
        replay.recording = std::make_shared<const Recording>(std::move(*decoded));
    } else {
        try {
            replay.recording =
                std::make_shared<const Recording>(GeneratedRecordingFor(replay::file::FactsOf(*read.replay), seed));
        } catch (const std::exception& problem) {
            error = file.string() + ": " + problem.what();
            return std::nullopt;
        }
    }
    // The export writes the file's original bytes, not a re-encoding of the recording being
    // viewed.
    replay.exporter = [bytes](const std::filesystem::path& target, std::string& why) {
        why = replay::file::SaveReplayBytes(*bytes, target);
        return why.empty();
    };
    return replay;
}

}  // namespace emu
