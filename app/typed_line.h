#pragma once
// A line typed at the console or at the window's console line: run as a
// script line, a failure told in one line, the console kept.

#include <optional>
#include <string>

#include "app/script/interpreter.h"

namespace garage_emu {

struct TypedLineOutcome {
    bool quit = false;    // `quit` or `exit`: the console is left
    bool clear = false;   // `clear`: the console's lines are wiped
    std::string failure;  // what went wrong, already told when the host said it; empty when nothing is left to tell
};

TypedLineOutcome RunTypedLine(emu::Emulator& emulator, script::Interpreter& interpreter, const std::string& text,
                              int number);

}  // namespace garage_emu
