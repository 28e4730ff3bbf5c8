// Inputs the fuzz targets (fuzz/) found faults with, reduced to what shows the
// fault, kept so the faults stay mended.

#include <gtest/gtest.h>

#include "replay/network_stream/network_stream_decoder.h"
#include "emulator/recording/scenario.h"
#include "tests/replay/network_stream/synthetic_match.h"

namespace {

// The match actor's channel.
constexpr std::uint32_t MatchChannel = 7;

using replay::stream::test::MatchArchetype;
using replay::stream::test::SyntheticMatch;

// Network stream: frame times are the file's floats. A countdown counted from
// its start at a time no int holds is over, not undefined.
TEST(NetworkStreamFindings, ACountdownAtAFrameTimeBeyondAnyIntIsOver) {
    for (const float late : {4.1e20f, 3.0e9f}) {
        SyntheticMatch match;
        match.beginFrame(10.0f);
        match.create(MatchChannel, MatchArchetype);
        match.beginUpdate(MatchChannel);
        match.intValue(replay::stream::test::match::Bound, replay::stream::test::match::StateTime, 3);
        match.endUpdate();
        match.endFrame();
        match.beginFrame(late);
        match.endFrame();
        const replay::stream::DecodedReplay replay = replay::stream::DecodeNetworkStream(match.input());
        ASSERT_EQ(replay.frames.size(), 2u) << late << ": " << replay.error;
        EXPECT_EQ(replay.frames[0].roundCountdown, 3);
        EXPECT_EQ(replay.frames[1].roundCountdown, 0) << late;
    }
}

// Scenario: a number too large for a double stops the JSON parser with an
// error of its own, which escaped as anything but a ScenarioError.
TEST(ScenarioFindings, ANumberTooLargeForADoubleIsRefusedLikeAnyInvalidJson) {
    for (const char* text : {"3333333e9999999c3@333333K5", R"({"lengthSeconds": 1e400, "players": []})"}) {
        EXPECT_THROW(emu::parseScenario(text), emu::ScenarioError) << text;
    }
}

}  // namespace
