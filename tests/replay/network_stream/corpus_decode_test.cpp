// Every real replay file decodes to its NumFrames frames, and what the frames tell agrees with the
// header; damaged files end in one clear error. (Where cars and ball stand is held to each replay's
// own arena in tests/emulator/viewer/replay_arena_test.cpp.)

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "replay/network_stream/network_stream_decoder.h"
#include "replay/network_stream/replay_file_input.h"
#include "replay/file/reader.h"
#include "replay/file/replay_facts.h"
#include "tests/support/corpus.h"

namespace {

using emu::DecodedReplay;
using ::testing::AllOf;
using ::testing::AnyOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using emu::replay_file::ReplayFacts;
using emu::replay_file::ReplayFile;

struct DecodedFile {
    std::string name;
    ReplayFile replay;
    ReplayFacts facts;
    DecodedReplay decoded;
};

// The corpus's good files, listed in expected.json or not, decoded once for all tests.
const std::vector<DecodedFile>& Corpus() {
    static const std::vector<DecodedFile> corpus = [] {
        std::vector<DecodedFile> files;
        for (const auto& path : seatswap::test::ReplayFilesIn(seatswap::test::ReplayCorpus())) {
            emu::replay_file::ReplayRead read = emu::replay_file::ReadReplayFile(path);
            EXPECT_TRUE(read.ok()) << read.error;
            if (!read.replay) continue;
            DecodedFile& file = files.emplace_back();
            file.name = path.filename().string();
            file.replay = std::move(*read.replay);
            file.facts = emu::replay_file::FactsOf(file.replay);
            file.decoded = emu::DecodeNetworkStream(emu::FromReplayFile(file.replay));
        }
        return files;
    }();
    return corpus;
}

// Skips the current test, saying why, when the corpus has no good replay file.
#define SKIP_WITHOUT_GOOD_FILES()                                                                           \
    do {                                                                                                    \
        SKIP_WITHOUT_REPLAY_CORPUS();                                                                       \
        if (Corpus().empty())                                                                               \
            GTEST_SKIP() << "no good replay file in " << seatswap::test::ReplayCorpus().string();          \
    } while (false)

// The frames within one replay second either side of a frame, cut to the replay's frames.
std::pair<std::size_t, std::size_t> SecondAround(const DecodedFile& file, std::int32_t frame) {
    const auto second = static_cast<std::int32_t>(file.facts.recordFps.value_or(30.0f));
    const auto last = static_cast<std::int32_t>(file.decoded.frames.size()) - 1;
    return {static_cast<std::size_t>(std::clamp(frame - second, 0, std::max(last, 0))),
            static_cast<std::size_t>(std::clamp(frame + second, 0, std::max(last, 0)))};
}

TEST(CorpusDecode, EveryFileDecodesExactlyItsFrames) {
    SKIP_WITHOUT_GOOD_FILES();
    for (const DecodedFile& file : Corpus()) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(file.decoded.error, "");
        EXPECT_EQ(file.decoded.frames.size(), static_cast<std::size_t>(file.replay.numFrames().value_or(0)));
        for (std::size_t i = 1; i < file.decoded.frames.size(); ++i)
            ASSERT_GE(file.decoded.frames[i].time, file.decoded.frames[i - 1].time) << "frame " << i;
    }
}

// A reader that needs no motion (the conversion's first pass) is told the same frames: times, scores,
// clock, countdown and who drives which car, and the same players.
TEST(CorpusDecode, ADecodeWithoutMotionTellsTheSameFramesAndDrivers) {
    SKIP_WITHOUT_GOOD_FILES();
    struct Cast final : emu::FrameSink {
        std::vector<emu::FrameState> frames;
        std::vector<emu::CarState> cars;
        void onFrame(const emu::FrameState& frame, std::span<const emu::CarState> frameCars,
                     std::span<const emu::BallState>, std::span<const emu::DecodedPlayer>) override {
            frames.push_back(frame);
            cars.insert(cars.end(), frameCars.begin(), frameCars.end());
        }
    };
    for (const DecodedFile& file : Corpus()) {
        SCOPED_TRACE(file.name);
        Cast sink;
        const emu::StreamCast cast =
            emu::DecodeNetworkStream(emu::FromReplayFile(file.replay), sink, emu::FrameDetail::WithoutMotion);
        EXPECT_EQ(cast.error, file.decoded.error);
        ASSERT_EQ(sink.frames.size(), file.decoded.frames.size());
        ASSERT_EQ(sink.cars.size(), file.decoded.cars.size());
        for (std::size_t f = 0; f < sink.frames.size(); ++f) {
            const emu::FrameState& a = sink.frames[f];
            const emu::FrameState& b = file.decoded.frames[f];
            ASSERT_TRUE(a.time == b.time && a.carCount == b.carCount && a.team0Score == b.team0Score &&
                        a.team1Score == b.team1Score && a.secondsRemaining == b.secondsRemaining &&
                        a.roundCountdown == b.roundCountdown)
                << "frame " << f;
        }
        for (std::size_t c = 0; c < sink.cars.size(); ++c)
            ASSERT_TRUE(sink.cars[c].actor == file.decoded.cars[c].actor && sink.cars[c].player == file.decoded.cars[c].player &&
                        sink.cars[c].team == file.decoded.cars[c].team)
                << "car record " << c;
        ASSERT_EQ(cast.players.size(), file.decoded.players.size());
        for (std::size_t p = 0; p < cast.players.size(); ++p)
            EXPECT_TRUE(cast.players[p].name == file.decoded.players[p].name && cast.players[p].team == file.decoded.players[p].team)
                << "player " << p;
    }
}

// A player of the header's stats who drove a car ends on the header's team. One name may drive on
// both teams in a local match; a referee, a spectator or one who left before spawning drives none.
TEST(CorpusDecode, DriversAtTheEndMatchTheHeadersPlayerStats) {
    SKIP_WITHOUT_GOOD_FILES();
    for (const DecodedFile& file : Corpus()) {
        SCOPED_TRACE(file.name);
        std::map<std::string, std::set<std::int32_t>> teamsOfDriver;
        for (const emu::CarState& car : file.decoded.cars) {
            if (car.player < 0) continue;
            const emu::DecodedPlayer& player = file.decoded.players[static_cast<std::size_t>(car.player)];
            teamsOfDriver[player.name].insert(player.team);
        }
        for (const auto& expected : file.facts.players) {
            const auto drove = teamsOfDriver.find(expected.name);
            if (drove == teamsOfDriver.end()) continue;
            EXPECT_TRUE(drove->second.contains(expected.team)) << expected.name;
        }
    }
}

// Short clips that end before any goal is counted never send a score: then only the header has it.
TEST(CorpusDecode, FinalScoresMatchTheHeaderWhereTheStreamSentThem) {
    SKIP_WITHOUT_GOOD_FILES();
    int compared = 0;
    for (const DecodedFile& file : Corpus()) {
        SCOPED_TRACE(file.name);
        const auto& frames = file.decoded.frames;
        if (frames.empty()) continue;
        const std::optional<std::int32_t> header[2] = {file.replay.team0Score(), file.replay.team1Score()};
        for (int team = 0; team < 2; ++team) {
            const auto score = [team](const emu::FrameState& f) { return team == 0 ? f.team0Score : f.team1Score; };
            const bool sent = std::any_of(frames.begin(), frames.end(), [&](const auto& f) { return score(f) != 0; });
            if (!header[team] || (*header[team] != 0 && !sent)) continue;
            EXPECT_EQ(score(frames.back()), *header[team]) << "team " << team;
            ++compared;
        }
    }
    if (compared == 0) GTEST_SKIP() << "no file in the corpus has a final score in both header and stream";
}

// Team 0 attacks the goal at +y in every arena. Goal lines differ between arenas, and old files
// replicate the ball only every second or so: within a second of the goal it has been seen there.
TEST(CorpusDecode, BallIsInTheHalfTheScorersAttackAtEveryGoal) {
    SKIP_WITHOUT_GOOD_FILES();
    for (const DecodedFile& file : Corpus()) {
        SCOPED_TRACE(file.name);
        const auto& frames = file.decoded.frames;
        if (frames.empty()) continue;
        for (const auto& goal : file.facts.goals) {
            const float attacked = goal.team == 0 ? 1.0f : -1.0f;
            bool seenThere = false;
            const auto [from, to] = SecondAround(file, goal.frame);
            for (std::size_t f = from; f <= to; ++f)
                for (const emu::BallState& ball : file.decoded.ballsOf(frames[f]))
                    seenThere = seenThere || ball.location.Y * attacked > 0;
            EXPECT_TRUE(seenThere) << "goal of team " << goal.team << " at frame " << goal.frame;
        }
    }
}

// Keyframes create every actor again; a car that is not deleted there stays the same car.
TEST(CorpusDecode, CarsKeepTheirIdentityAcrossKeyframes) {
    SKIP_WITHOUT_GOOD_FILES();
    int carsKept = 0;
    for (const DecodedFile& file : Corpus()) {
        SCOPED_TRACE(file.name);
        const auto& frames = file.decoded.frames;
        for (const auto& keyframe : file.replay.keyframes) {
            if (keyframe.frame == 0 || keyframe.frame >= frames.size()) continue;
            std::set<std::int32_t> after;
            for (const emu::CarState& car : file.decoded.carsOf(frames[keyframe.frame])) after.insert(car.actor);
            for (const emu::CarState& car : file.decoded.carsOf(frames[keyframe.frame - 1])) {
                const emu::ActorLife& life = file.decoded.actors[static_cast<std::size_t>(car.actor)];
                if (life.deletedFrame == static_cast<std::int32_t>(keyframe.frame)) continue;  // reset after a goal
                EXPECT_TRUE(after.contains(car.actor)) << "keyframe at frame " << keyframe.frame;
                ++carsKept;
            }
        }
        for (const emu::FrameState& frame : frames) {
            std::set<std::int32_t> ids;
            for (const emu::CarState& car : file.decoded.carsOf(frame)) ASSERT_TRUE(ids.insert(car.actor).second);
        }
    }
    if (carsKept == 0) GTEST_SKIP() << "no car in the corpus lives across a keyframe";
}

// The goal's scorer is the last player the inference credited before it, or, for an own goal, the
// last credit went to the other team. Touches are inferred, so one goal in ten may disagree, and
// one more in a corpus of few goals.
TEST(CorpusDecode, InferredTouchesAgreeWithTheGoalScorers) {
    SKIP_WITHOUT_GOOD_FILES();
    int goals = 0, agreeing = 0;
    for (const DecodedFile& file : Corpus()) {
        const DecodedReplay& decoded = file.decoded;
        std::map<std::int32_t, std::int32_t> counts;
        std::vector<std::pair<int, std::int32_t>> credits;  // frame, player
        for (std::size_t f = 0; f < decoded.frames.size(); ++f)
            for (const emu::CarState& car : decoded.carsOf(decoded.frames[f]))
                if (car.player >= 0 && car.ballTouches > std::exchange(counts[car.player], car.ballTouches))
                    credits.emplace_back(static_cast<int>(f), car.player);
        for (const auto& goal : file.facts.goals) {
            ++goals;
            const auto last = std::find_if(credits.rbegin(), credits.rend(), [&](const auto& c) { return c.first <= goal.frame; });
            if (last == credits.rend()) continue;
            const emu::DecodedPlayer& toucher = decoded.players[static_cast<std::size_t>(last->second)];
            if (toucher.name == goal.playerName || toucher.team != goal.team) ++agreeing;
        }
    }
    if (goals == 0) GTEST_SKIP() << "no goal in the corpus";
    EXPECT_LE(goals - agreeing, goals / 10 + 1) << agreeing << " of " << goals;
}

TEST(CorpusDecode, DamagedFilesEndInOneClearError) {
    const std::vector<std::filesystem::path> damaged = seatswap::test::DamagedCopies();
    SKIP_WITHOUT_DAMAGED_COPIES(damaged);
    for (const auto& path : damaged) {
        SCOPED_TRACE(path.filename().string());
        const emu::replay_file::ReplayRead read = emu::replay_file::ReadReplayFile(path);
        std::string error = read.error;
        if (read.replay) {
            const DecodedReplay decoded = emu::DecodeNetworkStream(emu::FromReplayFile(*read.replay));
            if (!decoded.ok()) error = decoded.error;
        }
        EXPECT_NE(error, "");
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// Real streams cut short or with a byte flipped end in an error or decode; never crash or hang.
TEST(CorpusDecode, DamagedRealStreamsNeverCrash) {
    SKIP_WITHOUT_GOOD_FILES();
    const DecodedFile* largest = &Corpus().front();
    for (const DecodedFile& file : Corpus())
        if (file.replay.networkStream.size() > largest->replay.networkStream.size()) largest = &file;
    if (largest->decoded.frames.empty()) GTEST_SKIP() << "no file in the corpus has frames";
    const std::vector<std::uint8_t>& stream = largest->replay.networkStream;

    emu::NetworkStreamInput input = emu::FromReplayFile(largest->replay);
    input.stream = std::span(stream).first(stream.size() / 2);
    const DecodedReplay cut = emu::DecodeNetworkStream(input);
    // Half of a short stream may not hold its frames at all; a longer one runs out within a frame.
    const std::string inTheFrameItEnds = "frame " + std::to_string(cut.frames.size()) + ": ";
    EXPECT_THAT(cut.error, AnyOf(HasSubstr("cannot fit in a network stream of"),
                                 AllOf(StartsWith(inTheFrameItEnds), HasSubstr("ends in the middle of a value"))));

    for (std::size_t at = 1000; at < stream.size(); at += stream.size() / 7) {
        std::vector<std::uint8_t> flipped = stream;
        flipped[at] ^= 0x5A;
        input.stream = flipped;
        const DecodedReplay decoded = emu::DecodeNetworkStream(input);
        EXPECT_EQ(decoded.error.find('\n'), std::string::npos);
        if (decoded.ok()) {
            EXPECT_EQ(decoded.frames.size(), static_cast<std::size_t>(*input.numFrames));
        }
    }
}

}  // namespace

