#pragma once
// What the plugin's readers rely on between any two host callbacks: the
// capture store's series and lists agree with its counters, the keyframe marks
// index captured steps, and a running playback spectates a captured car and
// applies only steps the store holds.

#include <cstddef>
#include <optional>
#include <string>

#include "emulator/emulator.h"
#include "plugin/seatswap.h"

namespace seatswap::test {

inline std::optional<std::string> BrokenStoreInvariant(const Seatswap& p) {
    const auto size = [](const auto& list) { return std::to_string(list.size()); };
    if (p.captureCount < 0 || p.carCount < 0)
        return "captureCount " + std::to_string(p.captureCount) + ", carCount " + std::to_string(p.carCount);
    const auto steps = static_cast<std::size_t>(p.captureCount);
    const auto cars = static_cast<std::size_t>(p.carCount);
    if (p.scoreFrames.size() != steps || p.ballFrames.size() != steps || p.carFrames.size() != steps * cars)
        return "series of " + size(p.scoreFrames) + ", " + size(p.ballFrames) + " and " + size(p.carFrames) +
               " records for " + std::to_string(p.captureCount) + " steps of " + std::to_string(p.carCount) + " cars";
    if (p.carNames.size() != cars || p.carBodies.size() != cars || p.carTeams.size() != cars)
        return "car lists of " + size(p.carNames) + ", " + size(p.carBodies) + " and " + size(p.carTeams) +
               " entries for " + std::to_string(p.carCount) + " cars";
    if (p.nextKeyframeCursor < 0 || static_cast<std::size_t>(p.nextKeyframeCursor) != p.keyframeCaptureIndices.size() ||
        static_cast<std::size_t>(p.nextKeyframeCursor) > p.keyframes.size())
        return "nextKeyframeCursor " + std::to_string(p.nextKeyframeCursor) + " with " +
               size(p.keyframeCaptureIndices) + " marks of " + size(p.keyframes) + " keyframes";
    for (std::size_t i = 0; i < p.keyframeCaptureIndices.size(); ++i) {
        const std::int32_t mark = p.keyframeCaptureIndices[i];
        if (i > 0 && mark < p.keyframeCaptureIndices[i - 1]) return "keyframe marks out of order";
        if (mark < 0 || mark >= p.captureCount)
            return "keyframe mark " + std::to_string(mark) + " is no captured step of " + std::to_string(p.captureCount);
    }
    return std::nullopt;
}

// Playback runs as the plugin itself sees it: in a match, not free play, with takeOver_controllGame 1.
inline bool PlaybackRuns(emu::Emulator& host) {
    return host.isInGame() && !host.isInFreeplay() && host.cvar("takeOver_controllGame") == "1";
}

// The store still holds the steps the playback was started for. When it does
// not (a capture started since emptied or refilled it, or its hook was taken
// away with takeOver_controllGame left at 1), the playback applies nothing and
// stops at its next physics step.
inline bool StoreHoldsPlayback(const Seatswap& p) {
    const auto steps = static_cast<std::size_t>(p.playbackLength < 0 ? 0 : p.playbackLength);
    return p.headerCaptured && p.carCount >= 1 && p.scoreFrames.size() >= steps && p.ballFrames.size() >= steps &&
           p.carFrames.size() >= steps * static_cast<std::size_t>(p.carCount);
}

inline std::optional<std::string> BrokenPlaybackInvariant(const Seatswap& p, emu::Emulator& host) {
    if (!PlaybackRuns(host)) return std::nullopt;
    if (p.currentStep < 0 || p.spectatedCar < 0)
        return "currentStep " + std::to_string(p.currentStep) + ", spectatedCar " + std::to_string(p.spectatedCar);
    if (!StoreHoldsPlayback(p)) return std::nullopt;
    if (p.spectatedCar >= p.carCount)
        return "spectatedCar " + std::to_string(p.spectatedCar) + " of " + std::to_string(p.carCount) + " cars";
    // The step the next physics step applies, and the eight it looks ahead, are in the store.
    if (p.currentStep < p.playbackLength - 8 && p.currentStep + 8 >= p.captureCount)
        return "currentStep " + std::to_string(p.currentStep) + " looks beyond the " + std::to_string(p.captureCount) +
               " captured steps";
    return std::nullopt;
}

inline std::optional<std::string> BrokenInvariant(const Seatswap& p, emu::Emulator& host) {
    if (auto broken = BrokenStoreInvariant(p)) return broken;
    return BrokenPlaybackInvariant(p, host);
}

}  // namespace seatswap::test
