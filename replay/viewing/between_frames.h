#pragma once
// What the replay viewer shows between two recorded frames: how far it stands from one towards the
// next, and a car's or the ball's body there. The plugin's capture from the file and the emulator's
// viewer both show bodies by it.

#include <algorithm>

#include "replay/network_stream/interpolation.h"

namespace replay::viewing {

// 0 at the frame's time `from`, 1 at the next frame's `to`; 0 when the two were recorded at one time.
inline float FractionBetweenFrames(double time, double from, double to) {
    if (!(to > from)) return 0;
    return static_cast<float>(std::clamp((time - from) / (to - from), 0.0, 1.0));
}

// The body shown `alpha` of the way from `at` towards `next`; as recorded in `at` when the next
// frame does not hold it.
template <typename Shown, typename Recorded>
void ShowBodyBetween(Shown& shown, const Recorded& at, const Recorded* next, float alpha) {
    if (next == nullptr) {
        shown.location = at.location;
        shown.velocity = at.velocity;
        shown.rotation = at.rotation;
        shown.angularVelocity = at.angularVelocity;
        return;
    }
    shown.location = stream::Lerp(at.location, next->location, alpha);
    shown.velocity = stream::Lerp(at.velocity, next->velocity, alpha);
    shown.rotation = stream::Lerp(at.rotation, next->rotation, alpha);
    shown.angularVelocity = stream::Lerp(at.angularVelocity, next->angularVelocity, alpha);
}

}  // namespace replay::viewing
