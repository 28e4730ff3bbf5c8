#pragma once
// What every reader of a decoded replay relies on, damaged input or not: each
// frame's cars and balls lie inside the lists, and every index names an entry.

#include <cstddef>
#include <span>

#include "replay/network_stream/network_stream_decoder.h"
#include "replay/network_stream/replay_frames.h"
#include "fuzz/fuzz_check.h"

inline void CheckDecodedReplay(const emu::DecodedReplay& decoded) {
    const auto indexes = [](std::int32_t index, std::size_t size) {
        return index >= 0 && static_cast<std::size_t>(index) < size;
    };
    for (const emu::FrameState& frame : decoded.frames) {
        FUZZ_CHECK(std::size_t{frame.firstCar} + frame.carCount <= decoded.cars.size(), "a frame's cars leave the list");
        FUZZ_CHECK(std::size_t{frame.firstBall} + frame.ballCount <= decoded.balls.size(),
                   "a frame's balls leave the list");
    }
    for (const emu::CarState& car : decoded.cars) {
        FUZZ_CHECK(indexes(car.actor, decoded.actors.size()), "a car names no actor");
        FUZZ_CHECK(car.player == -1 || indexes(car.player, decoded.players.size()), "a car names no player");
    }
    for (const emu::BallState& ball : decoded.balls)
        FUZZ_CHECK(indexes(ball.actor, decoded.actors.size()), "a ball names no actor");
    for (const emu::DecodedPlayer& player : decoded.players)
        FUZZ_CHECK(indexes(player.actor, decoded.actors.size()), "a player names no actor");
}

// The conversion from the file reads a stream twice, first without motion: both reads must end at
// the same frame, whatever the bytes (an error's wording may differ: a skipped value is checked whole).
inline void CheckDecodeWithoutMotionAgrees(const emu::NetworkStreamInput& input, const emu::DecodedReplay& decoded) {
    struct Count final : emu::FrameSink {
        std::size_t frames = 0;
        std::size_t cars = 0;
        void onFrame(const emu::FrameState&, std::span<const emu::CarState> frameCars, std::span<const emu::BallState>,
                     std::span<const emu::DecodedPlayer>) override {
            ++frames;
            cars += frameCars.size();
        }
    } sink;
    const emu::StreamCast cast = emu::DecodeNetworkStream(input, sink, emu::FrameDetail::WithoutMotion);
    FUZZ_CHECK(cast.ok() == decoded.ok(), "the decode without motion ends otherwise");
    FUZZ_CHECK(sink.frames == decoded.frames.size() && sink.cars == decoded.cars.size(),
               "the decode without motion tells other frames");
}
