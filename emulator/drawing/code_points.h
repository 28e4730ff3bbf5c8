#pragma once
// Walks UTF-8 text one code point at a time with ImGui's decoder (a malformed
// sequence reads as U+FFFD), so that drawing, measuring and finding text agree.

#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>

namespace emu {

template <typename Visit>
void ForEachCodePoint(std::string_view text, Visit visit) {
    const char* at = text.data();
    const char* end = at + text.size();
    while (at < end) {
        unsigned c = 0;
        const int length = ImTextCharFromUtf8(&c, at, end);
        if (length <= 0) return;
        at += length;
        visit(c);
    }
}

}  // namespace emu
