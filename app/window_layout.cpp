/*
 * Lays out the window's own text. It wraps fixed help items into lines that fit the width, stacks
 * notes below them, fits the console panel between the notes and the plugins' HUD, and puts a dark
 * plate under every string. All sizes come from the TextMeasure callback, so the layout follows
 * the renderer's font. The window calls LayOut, then PlaceConsolePanel with the top below the last
 * note, then WithTextPlates on all the calls before drawing.
 */
#include "app/window_layout.h"

#include <algorithm>

namespace garage_emu {

namespace {

// The help line's parts, each a list of items that stay whole; a part's items are parted by two
// blanks, the parts by a bar.
const std::vector<std::vector<std::string>> HelpParts{
    {"W/S throttle", "A/D steer", "Shift boost", "Space jump", "Ctrl powerslide"},
    {"arrows, V, B, R, PgUp/PgDn:", "Seatswap keys", "after takeOver_bindings 1"},
    {"F1 console", "F2 menu", "Esc quit"},
};

int TextWidth(const std::string& text, float scale, const TextMeasure& measure) {
    return measure(emu::DrawString{text, scale, scale, false, false}).X;
}

int TextHeight(float scale, const TextMeasure& measure) {
    // "Xg" covers both a capital's height and a descender, so the height fits any line of text.
    return measure(emu::DrawString{"Xg", scale, scale, false, false}).Y;
}

}  // namespace

std::vector<std::string> HelpLines(int width, const TextMeasure& measure) {
    const int room = width - 2 * Margin;
    std::vector<std::string> lines{""};
    for (std::size_t part = 0; part < HelpParts.size(); ++part)
        for (std::size_t item = 0; item < HelpParts[part].size(); ++item) {
            const std::string& text = HelpParts[part][item];
            const std::string joined =
                lines.back().empty() ? text : lines.back() + (item == 0 ? "  |  " : "  ") + text;
            // Items are added greedily. Each one joins the current line, after two blanks or after
            // a bar when it starts a new part, if the result fits. Otherwise it starts a new line,
            // without a leading bar. The first item on a line is always taken, even when too wide,
            // so items never split and no line is left empty.
            if (lines.back().empty() || TextWidth(joined, HelpTextScale, measure) <= room) lines.back() = joined;
            else lines.push_back(text);
        }
    return lines;
}

WindowLayout LayOut(Vector2 size, const TextMeasure& measure) {
    WindowLayout layout;
    layout.helpLines = HelpLines(size.X, measure);
    layout.lineHeight = TextHeight(HelpTextScale, measure) + 4;
    // Four pixels of gap follow the help: with lineHeight 20 and two help lines, the notes start
    // at helpTop + 44.
    layout.notesTop = layout.helpTop + layout.lineHeight * static_cast<int>(layout.helpLines.size()) + 4;
    layout.noteHeight = TextHeight(NoteTextScale, measure) + 4;
    return layout;
}

ConsolePanel PlaceConsolePanel(Vector2 size, int top, const std::vector<emu::CanvasCall>& pluginCalls,
                               std::size_t mostLines, const TextMeasure& measure) {
    // The highest point the plugins draw at in the lower half: the HUD's top.
    int floor = size.Y;
    const auto below = [&](Vector2 at) {
        if (at.Y > size.Y / 2) floor = std::min(floor, at.Y);
    };
    emu::CanvasState state;
    for (const emu::CanvasCall& call : pluginCalls) {
        if (const auto* line = std::get_if<emu::DrawLine>(&call)) {
            below({line->from.X, line->from.Y - static_cast<int>(line->width)});
            below({line->to.X, line->to.Y - static_cast<int>(line->width)});
        } else if (const auto* triangle = std::get_if<emu::FillTriangle>(&call)) {
            below(triangle->a), below(triangle->b), below(triangle->c);
        } else if (std::holds_alternative<emu::DrawString>(call)) {
            // A string counts at the position set by earlier calls, because the state is updated
            // only after each call is checked.
            below(state.position);
        }
        emu::applyCall(state, call);
    }
    ConsolePanel panel;
    panel.top = top;
    panel.lineHeight = TextHeight(ConsoleTextScale, measure) + 4;
    // For example, with Margin 10, floor 600, top 100 and lineHeight 20, the room is 450, which
    // fits 22 lines, capped at mostLines.
    const int room = floor - Margin - top - 2 * Margin - panel.lineHeight;  // the console line and the edges
    // A negative room gives 0 lines, so only the typed line shows.
    panel.linesShown = std::min<std::size_t>(mostLines, static_cast<std::size_t>(std::max(room / panel.lineHeight, 0)));
    // The panel's height covers the shown lines plus one row for the typed line, with a margin
    // above and below.
    panel.bottom = top + 2 * Margin + panel.lineHeight * static_cast<int>(panel.linesShown + 1);
    return panel;
}

std::vector<emu::CanvasCall> WithTextPlates(const std::vector<emu::CanvasCall>& calls, const TextMeasure& measure) {
    constexpr LinearColor Plate{0, 0, 0, 150};
    constexpr int Pad = 3;
    std::vector<emu::CanvasCall> plated;
    plated.reserve(calls.size() * 2);
    emu::CanvasState state;
    for (const emu::CanvasCall& call : calls) {
        // Empty strings get no plate. The plate uses the position before this string's call is
        // applied, padded 3 pixels on each side, and is made of two triangles inserted ahead of
        // the string.
        if (const auto* text = std::get_if<emu::DrawString>(&call); text && !text->text.empty()) {
            const Vector2 box = measure(*text);
            const Vector2 a{state.position.X - Pad, state.position.Y - Pad};
            const Vector2 c{state.position.X + box.X + Pad, state.position.Y + box.Y + Pad};
            plated.emplace_back(emu::FillTriangle{a, {c.X, a.Y}, c, Plate});
            plated.emplace_back(emu::FillTriangle{a, c, {a.X, c.Y}, Plate});
        }
        plated.push_back(call);
        emu::applyCall(state, call);
    }
    return plated;
}

std::optional<std::string> WhereTheGameIsNote(emu::Emulator& emulator) {
    // The note shows only while there is no game, that is, in the menus.
    if (emulator.game() != nullptr) return std::nullopt;
    return "in the menus: open-default-replay or open-replay FILE at the console line (F1) shows a replay";
}

}  // namespace garage_emu
