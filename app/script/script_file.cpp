#include "app/script/script_file.h"

#include <string_view>
#include <vector>

#include "host/outside_text.h"

namespace garage_emu::script {

namespace {

// The failure goes to a terminal: a NUL would cut it short there, and escape sequences of the
// line would act on the terminal. Shown escaped, on one line, as the host shows log lines.
std::string FailureAt(const std::string& name, const ScriptLine& line, const std::string& problem) {
    return Garage::OneLine(name + " line " + std::to_string(line.number) + ": " + line.text + ": " + problem);
}

// Editors may begin a UTF-8 file with a byte-order mark; it is no part of line 1.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

ScriptOutcome RunScript(const std::string& name, std::istream& text, Interpreter& interpreter, std::ostream& echo) {
    ScriptOutcome outcome;

    // Reading: a mistake in line 40 is found before line 1 has changed anything.
    std::vector<ScriptLine> lines;
    std::string raw;
    for (int number = 1; std::getline(text, raw); ++number) {
        if (number == 1 && raw.starts_with(ByteOrderMark)) raw.erase(0, ByteOrderMark.size());
        std::string error;
        auto line = ReadScriptLine(raw, number, &Interpreter::isDirective, error);
        if (!line) {
            ScriptLine shown;
            shown.number = number;
            shown.text = raw;
            outcome.failure = FailureAt(name, shown, error);
            return outcome;
        }
        if (std::string problem = Interpreter::check(*line); !problem.empty()) {
            outcome.failure = FailureAt(name, *line, problem);
            return outcome;
        }
        if (line->kind != ScriptLine::Kind::Nothing) lines.push_back(std::move(*line));
    }

    for (const ScriptLine& line : lines) {
        echo << "line " << line.number << ": " << Garage::OneLine(line.text) << "\n" << std::flush;
        const std::string problem = interpreter.run(line);
        ++outcome.linesRun;
        if (!problem.empty()) {
            outcome.failure = FailureAt(name, line, problem);
            outcome.expectationsHeld = interpreter.expectationsHeld();
            return outcome;
        }
    }
    outcome.passed = true;
    outcome.expectationsHeld = interpreter.expectationsHeld();
    return outcome;
}

}  // namespace garage_emu::script
