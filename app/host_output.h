#pragma once
// What the host prints as it happens, for the programs a person reads: log
// lines, errors and the lines plugins execute. A line repeated within one
// line the user ran (one Down press makes the plugin switch cars once per car
// but one) is printed once, with a count.

#include <cstddef>
#include <functional>
#include <string>

#include "emulator/emulator.h"

namespace garage_emu {

class HostOutputPrinter {
public:
    using Sink = std::function<void(const std::string&)>;
    HostOutputPrinter(emu::Console& console, Sink sink) : console_(console), sink_(std::move(sink)) {}

    // A transcript entry as it is added.
    void add(const emu::TranscriptEntry& entry);
    // Prints the line held back for its repeats, if any.
    void flush();

private:
    emu::Console& console_;
    Sink sink_;
    std::string held_;
    int repeats_ = 0;  // of held_; 0: nothing held
};

// "LINE (N times)" for a line told N times in a row; the line alone for once.
std::string WithCount(const std::string& line, int times);

// Prints every line the host shows through `sink` as it happens (replacing
// whatever printed them before); a repeated line is held back until the line
// that made it is done.
void PrintHostOutput(emu::Emulator& emulator, HostOutputPrinter::Sink sink);
// Prints nothing more.
void StopHostOutput(emu::Emulator& emulator);

}  // namespace garage_emu
