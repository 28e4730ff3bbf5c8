// Every real replay file decodes to its NumFrames frames, and what the frames tell agrees with the
// header and with the arena; damaged files end in one clear error.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "replay/network_stream/network_stream_decoder.h"
#include "replay/network_stream/replay_file_input.h"
#include "replay/file/reader.h"
#include "replay/file/replay_facts.h"
#include "tests/support/corpus.h"

namespace {

using emu::DecodedReplay;
using emu::replay_file::ReplayFacts;
using emu::replay_file::ReplayFile;

struct DecodedFile {
    std::string name;
    ReplayFile replay;
    ReplayFacts facts;
    DecodedReplay decoded;
};

std::vector<std::filesystem::path> ReplaysIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".replay") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The corpus decoded once for all tests.
const std::vector<DecodedFile>& Corpus() {
    static const std::vector<DecodedFile> corpus = [] {
        std::vector<DecodedFile> files;
        for (const auto& path : ReplaysIn(seatswap::test::ReplayCorpus())) {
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

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Arenas with the standard field: goal lines at |y| = 5120, side walls at |x| = 4096.
bool StandardArena(const DecodedFile& file) {
    const std::string map = Lower(file.facts.mapName.value_or(""));
    return !map.empty() && !map.starts_with("hoops") && !map.starts_with("labs_") && !map.starts_with("shattershot");
}

TEST(CorpusDecode, EveryFileDecodesExactlyItsFrames) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    ASSERT_FALSE(Corpus().empty());
    for (const DecodedFile& file : Corpus()) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(file.decoded.error, "");
        EXPECT_EQ(file.decoded.frames.size(), static_cast<std::size_t>(file.replay.numFrames().value_or(0)));
        for (std::size_t i = 1; i < file.decoded.frames.size(); ++i)
            ASSERT_GE(file.decoded.frames[i].time, file.decoded.frames[i - 1].time) << "frame " << i;
    }
}

TEST(CorpusDecode, PlayersAtTheEndMatchTheHeadersPlayerStats) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    for (const DecodedFile& file : Corpus()) {
        if (file.decoded.frames.empty()) continue;  // the oldest files carry players but no frames
        SCOPED_TRACE(file.name);
        for (const auto& expected : file.facts.players) {
            const auto& players = file.decoded.players;
            const auto found = std::find_if(players.rbegin(), players.rend(),
                                            [&](const emu::DecodedPlayer& p) { return p.name == expected.name; });
            ASSERT_NE(found, players.rend()) << expected.name;
            EXPECT_EQ(found->team, expected.team) << expected.name;
        }
    }
}

// Short clips that end before any goal is counted never send a score: then only the header has it.
TEST(CorpusDecode, FinalScoresMatchTheHeaderWhereTheStreamSentThem) {
    SKIP_WITHOUT_REPLAY_CORPUS();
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
    EXPECT_GE(compared, 10);
}

TEST(CorpusDecode, BallIsBeyondAGoalLineAtEveryGoal) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    for (const DecodedFile& file : Corpus()) {
        if (!StandardArena(file)) continue;
        SCOPED_TRACE(file.name);
        const auto& frames = file.decoded.frames;
        for (const auto& goal : file.facts.goals) {
            bool inGoal = false;
            const int last = static_cast<int>(frames.size()) - 1;
            for (int f = std::max(0, goal.frame - 3); f <= std::min(last, goal.frame + 3); ++f)
                for (const emu::BallState& ball : file.decoded.ballsOf(frames[static_cast<std::size_t>(f)]))
                    inGoal = inGoal || std::fabs(ball.location.Y) > 5120;
            EXPECT_TRUE(inGoal) << "goal at frame " << goal.frame;
        }
    }
}

TEST(CorpusDecode, CarsAndBallsStayInsideTheArena) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    const auto inside = [](const Vector& v) {
        return std::fabs(v.X) <= 4300 && std::fabs(v.Y) <= 6200 && v.Z >= -50 && v.Z <= 2500;
    };
    for (const DecodedFile& file : Corpus()) {
        if (!StandardArena(file)) continue;
        SCOPED_TRACE(file.name);
        for (std::size_t f = 0; f < file.decoded.frames.size(); ++f) {
            const emu::FrameState& frame = file.decoded.frames[f];
            // Cars without a player are parked out of play (one waits under the floor in 0e62).
            for (const emu::CarState& car : file.decoded.carsOf(frame)) {
                if (car.player >= 0) {
                    ASSERT_TRUE(inside(car.location)) << "car at frame " << f;
                }
            }
            for (const emu::BallState& ball : file.decoded.ballsOf(frame))
                ASSERT_TRUE(inside(ball.location)) << "ball at frame " << f;
        }
    }
}

// Keyframes create every actor again; a car that is not deleted there stays the same car.
TEST(CorpusDecode, CarsKeepTheirIdentityAcrossKeyframes) {
    SKIP_WITHOUT_REPLAY_CORPUS();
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
    EXPECT_GE(carsKept, 100);
}

// The goal's scorer is the last player the inference credited before it, or, for an own goal, the
// last credit went to the other team. Touches are inferred, so a few goals may disagree.
TEST(CorpusDecode, InferredTouchesAgreeWithTheGoalScorers) {
    SKIP_WITHOUT_REPLAY_CORPUS();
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
    ASSERT_GE(goals, 30);
    EXPECT_GE(agreeing * 10, goals * 9) << agreeing << " of " << goals;
}

TEST(CorpusDecode, DamagedFilesEndInOneClearError) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    for (const auto& path : ReplaysIn(seatswap::test::ReplayCorpus() / "bad")) {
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
    SKIP_WITHOUT_REPLAY_CORPUS();
    const DecodedFile* largest = nullptr;
    for (const DecodedFile& file : Corpus())
        if (largest == nullptr || file.replay.networkStream.size() > largest->replay.networkStream.size()) largest = &file;
    ASSERT_NE(largest, nullptr);
    const std::vector<std::uint8_t>& stream = largest->replay.networkStream;

    emu::NetworkStreamInput input = emu::FromReplayFile(largest->replay);
    input.stream = std::span(stream).first(stream.size() / 2);
    const DecodedReplay cut = emu::DecodeNetworkStream(input);
    EXPECT_THAT(cut.error, ::testing::HasSubstr("the network stream ends in the middle of a value"));
    EXPECT_THAT(cut.error, ::testing::StartsWith("frame " + std::to_string(cut.frames.size()) + ": "));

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
