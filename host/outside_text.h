#pragma once
// Text from outside (map, player and file names) shown to the user: in a
// console line, or as a label on the screen.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace Garage {

// Control characters are shown as escapes, so the text stays on its one line
// and cannot pose as a line of its own.
inline std::string OneLine(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            shown += c;
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(byte));
            shown += escape;
        }
    }
    return shown;
}

// Labels longer than this many characters are cut, with "..." after them.
inline constexpr std::size_t LabelLength = 64;

// A name as a label: drawing and laying text out costs memory in proportion to
// its length, so a name of megabytes is cut to LabelLength characters (UTF-8
// sequences kept whole).
inline std::string ShortLabel(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xc0) == 0x80) continue;  // inside a character
        if (characters == LabelLength) return std::string(text.substr(0, i)) + "...";
        ++characters;
    }
    return std::string(text);
}

// A name compared without regard to case, as the game's map names are: only ASCII letters change,
// so a name's other bytes stay as they came.
inline std::string AsciiLowercase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace Garage
