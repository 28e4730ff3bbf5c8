#pragma once
// The host's canvas for one rendered frame: keeps every call a drawable makes,
// in order and with its exact arguments, so tests can read them back and the
// frame renderer can paint them afterwards.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "emulator/drawing/rgba.h"
#include "host/value_types.h"

namespace emu {

// Exact comparison of the host's values, so calls can be checked as they were made.
inline bool operator==(const Vector2& a, const Vector2& b) { return a.X == b.X && a.Y == b.Y; }
inline bool operator==(const LinearColor& a, const LinearColor& b) {
    return a.R == b.R && a.G == b.G && a.B == b.B && a.A == b.A;
}

// Calls as the drawables make them
struct SetColorBytes {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const SetColorBytes&) const = default;
};
struct SetColorLinear {
    LinearColor color;  // components on a 0 to 255 scale
    bool operator==(const SetColorLinear&) const = default;
};
struct SetPosition {
    Vector2 at;
    bool operator==(const SetPosition&) const = default;
};
struct DrawLine {
    Vector2 from, to;
    float width = 0;
    bool operator==(const DrawLine&) const = default;
};
struct FillTriangle {
    Vector2 a, b, c;
    LinearColor color;  // components on a 0 to 255 scale
    bool operator==(const FillTriangle&) const = default;
};
struct DrawString {
    std::string text;
    float xScale = 1, yScale = 1;
    bool dropShadow = false;
    bool wrap = false;
    bool operator==(const DrawString&) const = default;
};

using CanvasCall = std::variant<SetColorBytes, SetColorLinear, SetPosition, DrawLine, FillTriangle, DrawString>;

// Colour and pen position as the calls so far describe them
struct CanvasState {
    Rgba color;        // white until a drawable sets one
    Vector2 position;  // top-left corner of the next text
};

// A colour on the 0 to 255 scale as bytes: rounded and clamped; NaN counts as 0.
Rgba toRgba(const LinearColor& rgba255);

// Follows one call: colour and position calls change the state, drawing calls
// leave it alone (a triangle brings its own colour and does not keep it).
void applyCall(CanvasState& state, const CanvasCall& call);

class CanvasRecorder {
public:
    explicit CanvasRecorder(Vector2 size = {1920, 1080});

    // The canvas operations, as a drawable calls them
    Vector2 GetSize() const;
    void SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
    void SetColor(LinearColor rgba255);
    void SetPosition(Vector2 at);
    void DrawLine(Vector2 from, Vector2 to, float width);
    void FillTriangle(Vector2 a, Vector2 b, Vector2 c, LinearColor rgba255);
    void DrawString(const std::string& text, float xScale, float yScale, bool dropShadow, bool wrap);

    // A new frame: no calls yet, white colour, position (0, 0); the size stays.
    void beginFrame();
    // A new resolution, seen by GetSize from the next call on.
    void resize(Vector2 size);

    const std::vector<CanvasCall>& calls() const;
    const CanvasState& state() const;

private:
    void record(CanvasCall call);

    Vector2 size_;
    std::vector<CanvasCall> calls_;
    CanvasState state_;
};

}  // namespace emu
