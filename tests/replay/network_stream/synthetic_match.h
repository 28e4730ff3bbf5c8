#pragma once
// A small match written from scratch over the library's stream tables, plus one attribute whose layout
// the decoder does not know, so that tests compose exactly the frames a scenario needs.

#include <cstdint>

#include "replay/network_stream/match_stream_writer.h"

namespace replay::stream::test {

using Object = replay::stream::stream_tables::Object;
using enum replay::stream::stream_tables::Object;
// Only the tests' tables have it: the match actor's stream id 3.
constexpr Object UndecodableAttribute = static_cast<Object>(replay::stream::stream_tables::ObjectCount);
constexpr std::uint32_t TestObjectCount = replay::stream::stream_tables::ObjectCount + 1;

namespace car = replay::stream::stream_tables::car;
namespace ball = replay::stream::stream_tables::ball;
namespace player = replay::stream::stream_tables::player;
namespace team = replay::stream::stream_tables::team;
namespace boost = replay::stream::stream_tables::boost;
namespace match {
using replay::stream::stream_tables::match::Countdown;
using replay::stream::stream_tables::match::SecondsRemaining;
using replay::stream::stream_tables::match::StateTime;
constexpr std::uint32_t Undecodable = 3, Bound = 4;
}  // namespace match

using RigidBody = replay::stream::SentRigidBody;

class SyntheticMatch : public replay::stream::MatchStreamWriter {
public:
    static constexpr std::int32_t MaxChannels = 1023;

    // Net version 10 unless a test needs an older layout.
    explicit SyntheticMatch(std::uint32_t licenseeVersion = 32, std::uint32_t netVersion = 10)
        : replay::stream::MatchStreamWriter(replay::stream::StreamVersions{.engine = 868,
                                                                           .licensee = licenseeVersion,
                                                                           .net = netVersion,
                                                                           .matchType = "Online",
                                                                           .maxChannels = MaxChannels}) {}

    replay::stream::NetworkStreamInput input() const {
        replay::stream::NetworkStreamInput in = replay::stream::MatchStreamWriter::input();
        in.objects.push_back("TAGame.GameEvent_Soccar_TA:ReplicatedDemolitionEvent");
        for (replay::stream::NetCacheEntry& entry : in.netCache)
            if (entry.objectIndex == MatchClass) entry.attributes.push_back({UndecodableAttribute, match::Undecodable});
        return in;
    }
};

}  // namespace replay::stream::test
