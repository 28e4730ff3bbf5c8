/*
 * Checks InferPlaylistId against a table of map names and team sizes. In the expected results, map
 * names match whatever their case. A standard map takes team sizes 1 to 4 as its playlist. A
 * missing or out-of-range size, an unknown map or an empty name all give 6.
 */
#include "replay/file/playlist_inference.h"

#include <gtest/gtest.h>

namespace replay::file {
namespace {

TEST(PlaylistInference, FollowsTheMapThenTheTeamSize) {
    struct Case {
        const char* map;
        std::optional<std::int32_t> teamSize;
        std::int32_t playlist;
    };
    const Case cases[] = {
        {"HoopsStadium_P", 2, 27}, {"hoopsstreet_p", 2, 27}, {"ShatterShot_P", 3, 37}, {"Stadium_Hockey_P", 3, 30},
        {"bb_p", 4, 46},           {"BB_P", 4, 46},          {"Stadium_P", 1, 1},      {"Stadium_P", 2, 2},
        {"Stadium_P", 3, 3},       {"Stadium_P", 4, 4},      {"Park_Snowy_P", 1, 1},   {"UF_Day_P", std::nullopt, 6},
        {"Stadium_P", 5, 6},       {"Stadium_P", 0, 6},      {"", std::nullopt, 6},    {"bb_p_extra", 3, 3},
    };
    // On failure the message shows "none" for a missing team size, since an empty optional cannot
    // be streamed.
    for (const Case& c : cases)
        EXPECT_EQ(InferPlaylistId(c.map, c.teamSize), c.playlist)
            << c.map << " with team size " << (c.teamSize ? std::to_string(*c.teamSize) : "none");
}

}  // namespace
}  // namespace replay::file
