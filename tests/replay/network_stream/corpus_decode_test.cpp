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

using replay::file::ReplayFacts;
using replay::file::ReplayFile;
using replay::stream::DecodedReplay;
using ::testing::AllOf;
using ::testing::AnyOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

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
            replay::file::ReplayRead read = replay::file::ReadReplayFile(path);
            EXPECT_TRUE(read.ok()) << read.error;
            if (!read.replay) continue;
            DecodedFile& file = files.emplace_back();
            file.name = path.filename().string();
            file.replay = std::move(*read.replay);
            file.facts = replay::file::FactsOf(file.replay);
            file.decoded = replay::stream::DecodeNetworkStream(replay::stream::FromReplayFile(file.replay));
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

// The frames recorded within one replay second either side of a frame (cut to the replay's frames),
// by their times: frames come unevenly, and the header's frame rate is only what the game aimed at.
std::pair<std::size_t, std::size_t> SecondAround(const DecodedFile& file, std::int32_t frame) {
    const auto& frames = file.decoded.frames;
    const std::size_t at = std::min(static_cast<std::size_t>(std::max(frame, 0)), frames.size() - 1);
    std::size_t from = at, to = at;
    while (from > 0 && frames[at].time - frames[from - 1].time <= 1.0f) --from;
    while (to + 1 < frames.size() && frames[to + 1].time - frames[at].time <= 1.0f) ++to;
    return {from, to};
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
    struct Cast final : replay::stream::FrameSink {
        std::vector<replay::stream::FrameState> frames;
        std::vector<replay::stream::CarState> cars;
        void onFrame(const replay::stream::FrameState& frame, std::span<const replay::stream::CarState> frameCars,
                     std::span<const replay::stream::BallState>,
                     std::span<const replay::stream::DecodedPlayer>) override {
            frames.push_back(frame);
            cars.insert(cars.end(), frameCars.begin(), frameCars.end());
        }
    };
    for (const DecodedFile& file : Corpus()) {
        SCOPED_TRACE(file.name);
        Cast sink;
        const replay::stream::StreamCast cast = replay::stream::DecodeNetworkStream(
            replay::stream::FromReplayFile(file.replay), sink, replay::stream::FrameDetail::WithoutMotion);
        EXPECT_EQ(cast.error, file.decoded.error);
        ASSERT_EQ(sink.frames.size(), file.decoded.frames.size());
        ASSERT_EQ(sink.cars.size(), file.decoded.cars.size());
        for (std::size_t f = 0; f < sink.frames.size(); ++f) {
            const replay::stream::FrameState& a = sink.frames[f];
            const replay::stream::FrameState& b = file.decoded.frames[f];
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

// A player of the header's stats who drove a car ends on the header's team, in the main: one name may
// drive on both teams in a local match, a player may move to the other team, two players may share a
// name; a referee, a spectator or one who left before spawning drives none.
TEST(CorpusDecode, DriversAtTheEndMatchTheHeadersPlayerStats) {
    SKIP_WITHOUT_GOOD_FILES();
    seatswap::test::HeaderTeamTally tally;
    for (const DecodedFile& file : Corpus()) {
        std::map<std::string, std::set<std::int32_t>> teamsOfDriver;
        for (const replay::stream::CarState& car : file.decoded.cars) {
            if (car.player < 0) continue;
            const replay::stream::DecodedPlayer& player = file.decoded.players[static_cast<std::size_t>(car.player)];
            teamsOfDriver[player.name].insert(player.team);
        }
        for (const auto& expected : file.facts.players) tally.add(file.name, expected.name, expected.team, teamsOfDriver);
    }
    if (tally.drivers == 0) GTEST_SKIP() << "no player of a header drives in the corpus";
    EXPECT_TRUE(tally.holdsForMost()) << tally.disagreement();
}

// The header counts every goal of the match, the stream those it sent: a replay can end before the
// last goal's update, so a team's score in the stream is never above the header's and the two differ
// by that last goal at most. A header that has neither score (none scored, or an old file) says nothing.
TEST(CorpusDecode, FinalScoresAreTheHeadersButForTheLastGoal) {
    SKIP_WITHOUT_GOOD_FILES();
    int compared = 0;
    for (const DecodedFile& file : Corpus()) {
        SCOPED_TRACE(file.name);
        const auto& frames = file.decoded.frames;
        const std::optional<std::int32_t> header0 = file.replay.team0Score(), header1 = file.replay.team1Score();
        if (frames.empty() || (!header0 && !header1)) continue;
        const std::int32_t header[2] = {header0.value_or(0), header1.value_or(0)};
        const std::int32_t stream[2] = {frames.back().team0Score, frames.back().team1Score};
        EXPECT_LE(stream[0], header[0]);
        EXPECT_LE(stream[1], header[1]);
        EXPECT_LE(header[0] - stream[0] + header[1] - stream[1], 1) << "more than the last goal is missing";
        const int shortTeam = stream[0] < header[0] ? 0 : stream[1] < header[1] ? 1 : -1;
        if (shortTeam >= 0 && !file.facts.goals.empty()) {
            EXPECT_EQ(file.facts.goals.back().team, shortTeam) << "the stream lacks a goal that is not the last";
        }
        ++compared;
    }
    if (compared == 0) GTEST_SKIP() << "no file in the corpus has a final score in its header and frames";
}

// Team 0 attacks the goal at +y in every arena; goal lines differ between arenas. Within a second of
// the goal the ball has been seen in that half, in the main: old files send the ball only every second
// or so, and a long shot may go unseen in the half it ends in. Where the ball did not move in that
// second the stream tells nothing of it.
TEST(CorpusDecode, BallIsInTheHalfTheScorersAttackAtGoals) {
    SKIP_WITHOUT_GOOD_FILES();
    int goals = 0, seenThere = 0;
    std::vector<std::string> unseen;
    for (const DecodedFile& file : Corpus()) {
        const auto& frames = file.decoded.frames;
        if (frames.empty()) continue;
        for (const auto& goal : file.facts.goals) {
            const float attacked = goal.team == 0 ? 1.0f : -1.0f;
            const auto [from, to] = SecondAround(file, goal.frame);
            std::set<std::pair<float, float>> places;
            bool there = false;
            for (std::size_t f = from; f <= to; ++f)
                for (const replay::stream::BallState& ball : file.decoded.ballsOf(frames[f])) {
                    places.emplace(ball.location.X, ball.location.Y);
                    there = there || ball.location.Y * attacked > 0;
                }
            if (places.size() < 2) continue;
            ++goals;
            if (there) ++seenThere;
            else unseen.push_back(file.name + " frame " + std::to_string(goal.frame));
        }
    }
    if (goals == 0) GTEST_SKIP() << "no goal in the corpus with the ball moving around it";
    EXPECT_TRUE(seatswap::test::HoldsForMost(seenThere, goals))
        << seenThere << " of " << goals << "; not seen: " << testing::PrintToString(unseen);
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
            for (const replay::stream::CarState& car : file.decoded.carsOf(frames[keyframe.frame]))
                after.insert(car.actor);
            for (const replay::stream::CarState& car : file.decoded.carsOf(frames[keyframe.frame - 1])) {
                const replay::stream::ActorLife& life = file.decoded.actors[static_cast<std::size_t>(car.actor)];
                if (life.deletedFrame == static_cast<std::int32_t>(keyframe.frame)) continue;  // reset after a goal
                EXPECT_TRUE(after.contains(car.actor)) << "keyframe at frame " << keyframe.frame;
                ++carsKept;
            }
        }
        for (const replay::stream::FrameState& frame : frames) {
            std::set<std::int32_t> ids;
            for (const replay::stream::CarState& car : file.decoded.carsOf(frame))
                ASSERT_TRUE(ids.insert(car.actor).second);
        }
    }
    if (carsKept == 0) GTEST_SKIP() << "no car in the corpus lives across a keyframe";
}

// The goal's scorer is the last player the inference credited before it, or, for an own goal, the
// last credit went to the other team. Touches are inferred: in the main.
TEST(CorpusDecode, InferredTouchesAgreeWithTheGoalScorers) {
    SKIP_WITHOUT_GOOD_FILES();
    int goals = 0, agreeing = 0;
    for (const DecodedFile& file : Corpus()) {
        const DecodedReplay& decoded = file.decoded;
        std::map<std::int32_t, std::int32_t> counts;
        std::vector<std::pair<int, std::int32_t>> credits;  // frame, player
        for (std::size_t f = 0; f < decoded.frames.size(); ++f)
            for (const replay::stream::CarState& car : decoded.carsOf(decoded.frames[f]))
                if (car.player >= 0 && car.ballTouches > std::exchange(counts[car.player], car.ballTouches))
                    credits.emplace_back(static_cast<int>(f), car.player);
        for (const auto& goal : file.facts.goals) {
            ++goals;
            const auto last = std::find_if(credits.rbegin(), credits.rend(), [&](const auto& c) { return c.first <= goal.frame; });
            if (last == credits.rend()) continue;
            const replay::stream::DecodedPlayer& toucher = decoded.players[static_cast<std::size_t>(last->second)];
            if (toucher.name == goal.playerName || toucher.team != goal.team) ++agreeing;
        }
    }
    if (goals == 0) GTEST_SKIP() << "no goal in the corpus";
    EXPECT_TRUE(seatswap::test::HoldsForMost(agreeing, goals)) << agreeing << " of " << goals;
}

TEST(CorpusDecode, DamagedFilesEndInOneClearError) {
    const std::vector<std::filesystem::path> damaged = seatswap::test::DamagedCopies();
    SKIP_WITHOUT_DAMAGED_COPIES(damaged);
    for (const auto& path : damaged) {
        SCOPED_TRACE(path.filename().string());
        const replay::file::ReplayRead read = replay::file::ReadReplayFile(path);
        std::string error = read.error;
        if (read.replay) {
            const DecodedReplay decoded =
                replay::stream::DecodeNetworkStream(replay::stream::FromReplayFile(*read.replay));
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

    replay::stream::NetworkStreamInput input = replay::stream::FromReplayFile(largest->replay);
    input.stream = std::span(stream).first(stream.size() / 2);
    const DecodedReplay cut = replay::stream::DecodeNetworkStream(input);
    // Half of a short stream may not hold its frames at all; a longer one runs out within a frame.
    const std::string inTheFrameItEnds = "frame " + std::to_string(cut.frames.size()) + ": ";
    EXPECT_THAT(cut.error, AnyOf(HasSubstr("cannot fit in a network stream of"),
                                 AllOf(StartsWith(inTheFrameItEnds), HasSubstr("ends in the middle of a value"))));

    for (std::size_t at = 1000; at < stream.size(); at += stream.size() / 7) {
        std::vector<std::uint8_t> flipped = stream;
        flipped[at] ^= 0x5A;
        input.stream = flipped;
        const DecodedReplay decoded = replay::stream::DecodeNetworkStream(input);
        EXPECT_EQ(decoded.error.find('\n'), std::string::npos);
        if (decoded.ok()) {
            EXPECT_EQ(decoded.frames.size(), static_cast<std::size_t>(*input.numFrames));
        }
    }
}

}  // namespace

