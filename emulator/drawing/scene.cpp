/*
 * Lists the standard soccar field's boost pads as marks: six big pads and 28 small ones, each a
 * location in game units with a flag that tells big from small. The list is built anew on every
 * call, so a caller may keep or change its copy freely.
 */
#include "emulator/drawing/scene.h"

#include <utility>

namespace emu {

// The six big pads are pushed first, so the first six marks are the big ones and the remaining 28
// are small; big pads get a Z of 73 and small ones 70.
std::vector<PadMark> soccarBoostPads() {
    std::vector<PadMark> pads;
    // Big pads: near the four corners and in the middle of each side wall
    for (const auto& [x, y] : {std::pair{-3072.0f, -4096.0f}, {3072, -4096}, {-3584, 0}, {3584, 0}, {-3072, 4096},
                               {3072, 4096}})
        pads.push_back({{x, y, 73}, true});
    // Small pads
    for (const auto& [x, y] : {std::pair{0.0f, -4240.0f}, {-1792, -4184}, {1792, -4184}, {-940, -3308}, {940, -3308},
                               {0, -2816}, {-3584, -2484}, {3584, -2484}, {-1788, -2300}, {1788, -2300}, {-2048, -1036},
                               {0, -1024}, {2048, -1036}, {-1024, 0}, {1024, 0}, {-2048, 1036}, {0, 1024}, {2048, 1036},
                               {-1788, 2300}, {1788, 2300}, {-3584, 2484}, {3584, 2484}, {0, 2816}, {-940, 3310},
                               {940, 3308}, {-1792, 4184}, {1792, 4184}, {0, 4240}})
        pads.push_back({{x, y, 70}, false});
    return pads;
}

}  // namespace emu
