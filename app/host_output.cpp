/*
 * Prints host output lines as they happen, and collapses a line repeated during one running
 * console line into a single line with a count. Each transcript entry passes through
 * HostOutputLine. A line equal to the held one only raises the count. Any other line first flushes
 * the held one, then is held, or is sunk at once when no console line is running. PrintHostOutput
 * gives one shared printer to both console callbacks, so the end of each console line flushes what
 * is still held.
 */
#include "app/host_output.h"

#include <memory>

#include "app/host_session.h"

namespace garage_emu {

std::string WithCount(const std::string& line, int times) {
    // WithCount("x", 3) gives "x (3 times)"; a count of 1 or less returns the line unchanged.
    return times > 1 ? line + " (" + std::to_string(times) + " times)" : line;
}

void HostOutputPrinter::add(const emu::TranscriptEntry& entry) {
    const auto line = HostOutputLine(entry);
    if (!line) return;
    // The repeats_ check keeps a new line from matching the cleared held_ when nothing is held.
    if (repeats_ > 0 && *line == held_) {
        ++repeats_;
        return;
    }
    flush();
    // Outside a line nothing can repeat it before the user reads it: told at once.
    if (!console_.running()) {
        sink_(*line);
        return;
    }
    held_ = *line;
    repeats_ = 1;
}

void HostOutputPrinter::flush() {
    if (repeats_ == 0) return;
    const std::string line = WithCount(held_, repeats_);
    repeats_ = 0;
    held_.clear();
    sink_(line);
}

void PrintHostOutput(emu::Emulator& emulator, HostOutputPrinter::Sink sink) {
    emu::Console& console = emulator.consoleState();
    // Shared ownership lets both callbacks reach the same held line and count, and keeps the
    // printer alive as long as either callback is installed.
    auto printer = std::make_shared<HostOutputPrinter>(console, std::move(sink));
    console.onEntry = [printer](const emu::TranscriptEntry& entry) { printer->add(entry); };
    console.onLineDone = [printer] { printer->flush(); };
}

void StopHostOutput(emu::Emulator& emulator) {
    emulator.consoleState().onEntry = nullptr;
    emulator.consoleState().onLineDone = nullptr;
}

}  // namespace garage_emu
