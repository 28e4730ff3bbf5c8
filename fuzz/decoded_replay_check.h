#pragma once
// What every reader of a decoded replay relies on, damaged input or not: each
// frame's cars and balls lie inside the lists, and every index names an entry.

#include <cstddef>
#include <span>

#include "replay/network_stream/network_stream_decoder.h"
#include "replay/network_stream/replay_frames.h"
#include "fuzz/fuzz_check.h"

inline void CheckDecodedReplay(const replay::stream::DecodedReplay& decoded) {
    const auto indexes = [](std::int32_t index, std::size_t size) {
        return index >= 0 && static_cast<std::size_t>(index) < size;
    };
    for (const replay::stream::FrameState& frame : decoded.frames) {
        FUZZ_CHECK(std::size_t{frame.firstCar} + frame.carCount <= decoded.cars.size(), "a frame's cars leave the list");
        FUZZ_CHECK(std::size_t{frame.firstBall} + frame.ballCount <= decoded.balls.size(),
                   "a frame's balls leave the list");
    }
    for (const replay::stream::CarState& car : decoded.cars) {
        FUZZ_CHECK(indexes(car.actor, decoded.actors.size()), "a car names no actor");
        FUZZ_CHECK(car.player == -1 || indexes(car.player, decoded.players.size()), "a car names no player");
    }
    for (const replay::stream::BallState& ball : decoded.balls)
        FUZZ_CHECK(indexes(ball.actor, decoded.actors.size()), "a ball names no actor");
    for (const replay::stream::DecodedPlayer& player : decoded.players)
        FUZZ_CHECK(indexes(player.actor, decoded.actors.size()), "a player names no actor");
}

// The conversion from the file reads a stream twice, first without motion: both reads must end at
// the same frame, whatever the bytes (an error's wording may differ: a skipped value is checked whole).
inline void CheckDecodeWithoutMotionAgrees(const replay::stream::NetworkStreamInput& input,
                                           const replay::stream::DecodedReplay& decoded) {
    struct Count final : replay::stream::FrameSink {
        std::size_t frames = 0;
        std::size_t cars = 0;
        void onFrame(const replay::stream::FrameState&, std::span<const replay::stream::CarState> frameCars,
                     std::span<const replay::stream::BallState>,
                     std::span<const replay::stream::DecodedPlayer>) override {
            ++frames;
            cars += frameCars.size();
        }
    } sink;
    const replay::stream::StreamCast cast =
        replay::stream::DecodeNetworkStream(input, sink, replay::stream::FrameDetail::WithoutMotion);
    FUZZ_CHECK(cast.ok() == decoded.ok(), "the decode without motion ends otherwise");
    FUZZ_CHECK(sink.frames == decoded.frames.size() && sink.cars == decoded.cars.size(),
               "the decode without motion tells other frames");
}
