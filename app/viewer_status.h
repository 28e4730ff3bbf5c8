#pragma once
// What the host shows of the replay viewer while it runs faster than normal
// (a capture): where the replay stands, its length, the speed and the time left.

#include <optional>
#include <string>

#include "emulator/emulator.h"

namespace garage_emu {

// "replay 0:42 of 1:30 at 3x, 16 s left"; nothing while the viewer is not shown or runs at normal speed or slower.
std::optional<std::string> FastViewerStatus(emu::Emulator& emulator);

// When the console tells the status: on a terminal whenever its text changes
// (one line, rewritten in place), elsewhere at each tenth of the replay, so a
// log gets ten lines for a capture of any length.
class ViewerStatusPacer {
public:
    explicit ViewerStatusPacer(bool terminal) : terminal_(terminal) {}

    // The status to tell now; nothing when it is not due.
    std::optional<std::string> due(emu::Emulator& emulator);

private:
    bool terminal_;
    std::string lastText_;
    int lastTenth_ = -1;
};

}  // namespace garage_emu
