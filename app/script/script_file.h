#pragma once
// A whole script: every line read and its directives checked before the
// first one runs, then the lines run in order until one fails.

#include <istream>
#include <ostream>
#include <string>

#include "app/script/interpreter.h"

namespace garage_emu::script {

struct ScriptOutcome {
    bool passed = false;
    // Why it failed: "NAME line N: LINE: what was expected, what was found".
    std::string failure;
    int linesRun = 0;
    int expectationsHeld = 0;
};

// `name` is how messages call the script (its file name). Each line is told
// on `echo` as it starts.
ScriptOutcome RunScript(const std::string& name, std::istream& text, Interpreter& interpreter, std::ostream& echo);

}  // namespace garage_emu::script
