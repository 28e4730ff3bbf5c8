/*
 * Records every canvas operation as a CanvasCall variant. At the same time, applyCall updates the
 * colour and pen position, so state() always matches the calls recorded so far. beginFrame clears
 * both the calls and the state. The size is kept apart: only resize changes it.
 */
#include "emulator/drawing/canvas_recorder.h"

#include <cmath>
#include <utility>

namespace emu {

// Colour state

namespace {

std::uint8_t toByte(float component) {
    // Any comparison with NaN is false, so NaN falls into this branch too.
    if (!(component > 0)) return 0;  // also NaN
    if (component >= 255) return 255;
    // Rounded half away from zero: 127.5 gives 128, 300 gives 255 and -4 gives 0.
    return static_cast<std::uint8_t>(std::lround(component));
}

// Joins several lambdas into one visitor for std::visit.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

}  // namespace

Rgba toRgba(const LinearColor& rgba255) {
    return {toByte(rgba255.R), toByte(rgba255.G), toByte(rgba255.B), toByte(rgba255.A)};
}

void applyCall(CanvasState& state, const CanvasCall& call) {
    std::visit(Overloaded{
                   [&](const SetColorBytes& c) {
                       // The byte form is kept exactly, alpha included.
                       state.color = {c.r, c.g, c.b, c.a};
                   },
                   [&](const SetColorLinear& c) { state.color = toRgba(c.color); },
                   [&](const SetPosition& p) { state.position = p.at; },
                   [](const auto&) {},
               },
               call);
}

// Recorder

CanvasRecorder::CanvasRecorder(Vector2 size) : size_(size) {}

Vector2 CanvasRecorder::GetSize() const { return size_; }

void CanvasRecorder::SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    record(SetColorBytes{r, g, b, a});
}

void CanvasRecorder::SetColor(LinearColor rgba255) { record(SetColorLinear{rgba255}); }

// The call is qualified with emu:: because the member named SetPosition hides the struct of that
// name.
void CanvasRecorder::SetPosition(Vector2 at) { record(emu::SetPosition{at}); }

void CanvasRecorder::DrawLine(Vector2 from, Vector2 to, float width) { record(emu::DrawLine{from, to, width}); }

void CanvasRecorder::FillTriangle(Vector2 a, Vector2 b, Vector2 c, LinearColor rgba255) {
    record(emu::FillTriangle{a, b, c, rgba255});
}

void CanvasRecorder::DrawString(const std::string& text, float xScale, float yScale, bool dropShadow, bool wrap) {
    record(emu::DrawString{text, xScale, yScale, dropShadow, wrap});
}

void CanvasRecorder::beginFrame() {
    calls_.clear();
    // The state goes back to its defaults, the colour the header describes and position (0, 0).
    state_ = {};
}

// Only the size changes; no call is recorded.
void CanvasRecorder::resize(Vector2 size) { size_ = size; }

const std::vector<CanvasCall>& CanvasRecorder::calls() const { return calls_; }

const CanvasState& CanvasRecorder::state() const { return state_; }

void CanvasRecorder::record(CanvasCall call) {
    // The state is updated before the call is moved into the list.
    applyCall(state_, call);
    calls_.push_back(std::move(call));
}

}  // namespace emu
