#pragma once
// Where garage-emu's window puts its own lines (the help line, the notes, the
// console panel) and the dark plates that keep every text on the canvas
// readable over the field. Plain geometry, so it is checked without a display.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "emulator/drawing/canvas_recorder.h"
#include "emulator/emulator.h"

namespace garage_emu {

// The size a canvas text takes when drawn (the frame renderer's measure).
using TextMeasure = std::function<Vector2(const emu::DrawString&)>;

inline constexpr float HelpTextScale = 0.8f;
inline constexpr float NoteTextScale = 0.9f;
inline constexpr float ConsoleTextScale = 1.0f;
inline constexpr int Margin = 10;

// The help line, wrapped into as many lines as a window `width` wide needs.
std::vector<std::string> HelpLines(int width, const TextMeasure& measure);

struct WindowLayout {
    std::vector<std::string> helpLines;
    int helpTop = 8;
    int lineHeight = 0;  // of a help line
    int notesTop = 0;    // the notes' first row
    int noteHeight = 0;
};
WindowLayout LayOut(Vector2 size, const TextMeasure& measure);

// The console panel: under the window's own lines, as many of the last lines
// as fit above whatever the plugins draw in the lower half (the HUD's timeline).
struct ConsolePanel {
    int top = 0;
    int bottom = 0;
    int lineHeight = 0;
    std::size_t linesShown = 0;  // lines of output above the console line
};
ConsolePanel PlaceConsolePanel(Vector2 size, int top, const std::vector<emu::CanvasCall>& pluginCalls,
                               std::size_t mostLines, const TextMeasure& measure);

// The calls with a dark plate drawn before each text, so no line of the field crosses it.
std::vector<emu::CanvasCall> WithTextPlates(const std::vector<emu::CanvasCall>& calls, const TextMeasure& measure);

// A note on where the game is when no game event is shown: the menus.
std::optional<std::string> WhereTheGameIsNote(emu::Emulator& emulator);

}  // namespace garage_emu
