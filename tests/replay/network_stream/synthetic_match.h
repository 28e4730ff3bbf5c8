#pragma once
// A small match written from scratch over the library's stream tables, plus one attribute whose layout
// the decoder does not know, so that tests compose exactly the frames a scenario needs.

#include <cstdint>

#include "replay/network_stream/match_stream_writer.h"

namespace emu::test {

using Object = emu::stream_tables::Object;
using enum emu::stream_tables::Object;
// Only the tests' tables have it: the match actor's stream id 3.
constexpr Object UndecodableAttribute = static_cast<Object>(emu::stream_tables::ObjectCount);
constexpr std::uint32_t TestObjectCount = emu::stream_tables::ObjectCount + 1;

namespace car = emu::stream_tables::car;
namespace ball = emu::stream_tables::ball;
namespace player = emu::stream_tables::player;
namespace team = emu::stream_tables::team;
namespace boost = emu::stream_tables::boost;
namespace match {
using emu::stream_tables::match::Countdown;
using emu::stream_tables::match::SecondsRemaining;
using emu::stream_tables::match::StateTime;
constexpr std::uint32_t Undecodable = 3, Bound = 4;
}  // namespace match

using RigidBody = emu::SentRigidBody;

class SyntheticMatch : public emu::MatchStreamWriter {
public:
    static constexpr std::int32_t MaxChannels = 1023;

    // Net version 10 unless a test needs an older layout.
    explicit SyntheticMatch(std::uint32_t licenseeVersion = 32, std::uint32_t netVersion = 10)
        : MatchStreamWriter(emu::StreamVersions{.engine = 868, .licensee = licenseeVersion, .net = netVersion,
                                                .matchType = "Online", .maxChannels = MaxChannels}) {}

    NetworkStreamInput input() const {
        NetworkStreamInput in = MatchStreamWriter::input();
        in.objects.push_back("TAGame.GameEvent_Soccar_TA:ReplicatedDemolitionEvent");
        for (NetCacheEntry& entry : in.netCache)
            if (entry.objectIndex == MatchClass) entry.attributes.push_back({UndecodableAttribute, match::Undecodable});
        return in;
    }
};

}  // namespace emu::test
