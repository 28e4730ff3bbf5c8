#include "app/typed_line.h"

#include <exception>

namespace garage_emu {

TypedLineOutcome RunTypedLine(emu::Emulator& emulator, script::Interpreter& interpreter, const std::string& text,
                              int number) {
    TypedLineOutcome outcome;
    std::string error;
    const auto line = script::ReadScriptLine(text, number, &script::Interpreter::isDirective, error);
    if (line && (line->text == "quit" || line->text == "exit")) {
        outcome.quit = true;
        return outcome;
    }
    if (line && line->text == "clear") {
        outcome.clear = true;
        return outcome;
    }
    const std::size_t before = emulator.consoleState().transcript().size();
    std::string problem = line ? script::Interpreter::check(*line) : error;
    try {
        if (problem.empty()) problem = interpreter.run(*line);
    } catch (const std::exception& failure) {
        // A line that goes wrong is told; the console stays.
        problem = failure.what();
    }
    // The host has printed its error as it happened: a failure that only repeats it is not told twice.
    const auto& transcript = emulator.consoleState().transcript();
    for (std::size_t i = before; i < transcript.size(); ++i)
        if (transcript[i].kind == emu::TranscriptEntry::Kind::Error && problem.ends_with(transcript[i].text))
            return outcome;
    outcome.failure = problem;
    return outcome;
}

}  // namespace garage_emu
