// `garage-emu console`: the host console typed at, with the game running in
// real time while you type. Lines are script lines (docs/scripting.md):
// directives and host console lines alike. On a terminal readline edits the
// line, keeps the history and completes directive, command and variable names;
// from a pipe the lines are read plainly.

#include <readline/history.h>
#include <readline/readline.h>
#include <sys/select.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/host_session.h"
#include "app/real_time.h"
#include "app/script/interpreter.h"
#include "app/subcommands.h"

namespace garage_emu {

namespace {

constexpr const char* Prompt = "garage> ";

// Readline calls back into plain functions: the one console session lives here.
struct ConsoleSession {
    emu::Emulator* emulator = nullptr;
    script::Interpreter* interpreter = nullptr;
    RealTimePacer pacer;
    int lineNumber = 0;
    bool quit = false;
    bool editing = false;  // readline owns the terminal line
};
ConsoleSession* session = nullptr;

// The rendered frames catch up with the wall clock; the game speed makes game time of them.
void Tick() { session->emulator->frames(session->pacer.dueFrames()); }

// Runs one typed line; `quit` ends the session.
void RunTypedLine(const std::string& text) {
    std::string error;
    auto line = script::ReadScriptLine(text, ++session->lineNumber, &script::Interpreter::isDirective, error);
    if (line && (line->text == "quit" || line->text == "exit")) {
        session->quit = true;
        return;
    }
    std::string problem = line ? script::Interpreter::check(*line) : error;
    try {
        if (problem.empty()) problem = session->interpreter->run(*line);
    } catch (const std::exception& failure) {
        // A line that goes wrong is told; the console stays.
        problem = failure.what();
    }
    if (line && line->text == "help") std::cout << "  quit\n      leaves the console (so does Ctrl-D)\n";
    if (!problem.empty()) std::cout << "  failed: " << problem << "\n";
    std::cout.flush();
}

// Lines the game prints while you type go above the line being edited.
void PrintHostOutput(const emu::TranscriptEntry& entry) {
    const auto text = HostOutputLine(entry);
    if (!text) return;
    if (!session->editing) {
        std::printf("%s\n", text->c_str());
        std::fflush(stdout);
        return;
    }
    const int point = rl_point;
    char* typed = rl_copy_text(0, rl_end);
    rl_save_prompt();
    rl_replace_line("", 0);
    rl_redisplay();
    std::printf("\r%s\n", text->c_str());
    rl_restore_prompt();
    rl_replace_line(typed, 0);
    rl_point = point;
    rl_forced_update_display();
    std::free(typed);
}

// Completion: directives, host and game commands, variables.

std::vector<std::string> CompletionNames() {
    std::vector<std::string> names{"quit"};
    for (const auto& d : script::Interpreter::directives()) names.push_back(d.usage.substr(0, d.usage.find(' ')));
    for (const auto& name : session->emulator->consoleState().commandNames()) names.push_back(name);
    for (const emu::Cvar* cvar : session->emulator->cvars().all()) names.push_back(cvar->definition.name);
    return names;
}

char* NextCompletion(const char* text, int state) {
    static std::vector<std::string> names;
    static std::size_t next = 0;
    if (state == 0) {
        names = CompletionNames();
        next = 0;
    }
    const std::size_t length = std::strlen(text);
    while (next < names.size()) {
        const std::string& name = names[next++];
        if (name.compare(0, length, text) == 0) return strdup(name.c_str());
    }
    return nullptr;
}

char** Complete(const char* text, int, int) {
    rl_attempted_completion_over = 1;  // no file names
    return rl_completion_matches(text, NextCompletion);
}

void OnLine(char* line) {
    if (line == nullptr) {
        std::printf("\n");
        session->quit = true;
        return;
    }
    if (*line != '\0') add_history(line);
    session->editing = false;
    Tick();
    RunTypedLine(line);
    session->editing = true;
    std::free(line);
}

// Between key strokes the game keeps running: the input is waited for a frame at most.
void EditLoop(const std::filesystem::path& historyFile) {
    using_history();
    read_history(historyFile.c_str());
    rl_attempted_completion_function = Complete;
    rl_callback_handler_install(Prompt, OnLine);
    session->editing = true;
    while (!session->quit) {
        fd_set input;
        FD_ZERO(&input);
        FD_SET(STDIN_FILENO, &input);
        timeval frame{0, 1000000 / 60};
        const int ready = select(STDIN_FILENO + 1, &input, nullptr, nullptr, &frame);
        if (ready > 0) rl_callback_read_char();
        if (!session->quit) Tick();
    }
    rl_callback_handler_remove();
    session->editing = false;
    write_history(historyFile.c_str());
}

// From a pipe: each line as it comes, the game run for the time it took to come.
void ReadLoop() {
    std::string line;
    while (!session->quit && std::getline(std::cin, line)) {
        std::printf("%s%s\n", Prompt, line.c_str());
        Tick();
        RunTypedLine(line);
    }
}

}  // namespace

int RunConsoleCommand(const std::filesystem::path& self, const std::vector<std::string>& args) {
    const CommandLine line = ParseCommandLine(args, {"--replay", "--out"}, 0);
    if (line.help) {
        std::printf(
            "usage: garage-emu console [--replay FILE] [--out DIR]\n"
            "  The host console with Seatswap loaded and a replay in the viewer; the game runs in real time.\n"
            "  Type console lines (takeOver_convert 1, takeOver_bindings 1, ...) or script directives\n"
            "  (press V, drive 1 0 2, screenshot f.png, ...); 'help' lists the directives, 'quit' leaves.\n"
            "  --replay FILE  show this replay file instead of the built-in replay\n"
            "  --out DIR      where screenshots, the host folder and the history go (default ./garage-emu-out)\n");
        return 0;
    }
    const std::filesystem::path out = line.option("--out").value_or(DefaultOutFolder.string());
    ReplayChoice choice;
    if (auto replay = line.option("--replay")) choice.replayFile = *replay;

    auto emulator = StartHost(self, out);
    ConsoleSession state;
    session = &state;
    state.emulator = emulator.get();
    emulator->consoleState().onEntry = PrintHostOutput;
    LoadSeatswap(*emulator);
    OpenChosenReplay(*emulator, choice);
    script::Interpreter interpreter(*emulator, {std::filesystem::path(), out}, std::cout);
    state.interpreter = &interpreter;

    std::printf("Seatswap is loaded and %s is in the viewer; the game runs in real time.\n"
                "Type 'help' for the directives, Tab completes names, 'quit' leaves.\n",
                choice.replayFile ? choice.replayFile->filename().c_str() : "the built-in replay");
    std::fflush(stdout);
    state.pacer = RealTimePacer();
    if (isatty(STDIN_FILENO) != 0) {
        std::filesystem::create_directories(out);
        EditLoop(out / "console-history");
    } else {
        ReadLoop();
    }
    emulator->consoleState().onEntry = nullptr;
    session = nullptr;
    return 0;
}

}  // namespace garage_emu
