#pragma once
// How far a conversion has come (the replay frame the capture stands on, of
// all frames): a bar redrawn in place on a terminal, a plain line every tenth
// otherwise, so logs and pipes get a few readable lines.

#include <cstdio>

namespace garage_emu {

class ConversionProgress {
public:
    ConversionProgress(std::FILE* to, bool terminal) : to_(to), terminal_(terminal) {}

    void show(int frame, int frames);
    // Clears the bar so another line can be printed; the next show draws it again below.
    void makeRoom();
    // Ends the bar's line; prints 100% if the last line said less.
    void finish();

private:
    std::FILE* to_;
    bool terminal_;
    int lastShown_ = -1;  // percent on a terminal, tenths otherwise
    int frames_ = 0;
};

}  // namespace garage_emu
