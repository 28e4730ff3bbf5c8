/*
 * Reports how far a conversion has come on one stream, in a mode fixed at construction. On a
 * terminal it draws a 40-character bar, rewritten in place when the whole percent changes.
 * Otherwise it prints a new line when the tenth changes. lastShown_ keeps redraws rare, makeRoom
 * resets it so the next show draws again, and finish ends the output at 100%.
 */
#include "app/conversion_progress.h"

#include <algorithm>
#include <string>

namespace garage_emu {

void ConversionProgress::show(int frame, int frames) {
    // A total of at least 1 keeps the division below from dividing by zero.
    frames_ = std::max(frames, 1);
    frame = std::clamp(frame, 0, frames_);
    // Frame 150 of 600 gives 25%, which fills 10 of the 40 characters.
    const int percent = frame * 100 / frames_;
    if (terminal_) {
        if (percent == lastShown_) return;
        lastShown_ = percent;
        constexpr int Width = 40;
        const int filled = percent * Width / 100;
        std::fprintf(to_, "\r  converting [%s%s] %3d%%  frame %d/%d", std::string(std::size_t(filled), '#').c_str(),
                     std::string(std::size_t(Width - filled), '-').c_str(), percent, frame, frames_);
    } else {
        // 25% falls in tenth 2 and is printed as 20%.
        if (percent / 10 == lastShown_) return;
        lastShown_ = percent / 10;
        std::fprintf(to_, "  converting: %3d%% (frame %d of %d)\n", lastShown_ * 10, frame, frames_);
    }
    std::fflush(to_);
}

void ConversionProgress::makeRoom() {
    if (!terminal_ || lastShown_ < 0) return;
    std::fprintf(to_, "\r\033[2K");
    lastShown_ = -1;
}

void ConversionProgress::finish() {
    if (terminal_) {
        // After makeRoom, lastShown_ is -1, so this draws the full bar again before the newline.
        if (lastShown_ != 100) show(frames_, frames_);
        std::fprintf(to_, "\n");
    } else if (lastShown_ != 10) {
        std::fprintf(to_, "  converting: 100%% (frame %d of %d)\n", frames_, frames_);
    }
    std::fflush(to_);
}

}  // namespace garage_emu
