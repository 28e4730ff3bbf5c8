// `garage-emu console`: the host console typed at, with the game running in
// real time while you type. Lines are script lines (docs/scripting.md):
// directives and host console lines alike. On a terminal readline edits the
// line, keeps the history and completes what fits where the word stands;
// from a pipe the lines are read plainly.

#include <readline/history.h>
#include <readline/readline.h>
#include <sys/select.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/completion.h"
#include "app/host_session.h"
#include "app/real_time.h"
#include "app/script/interpreter.h"
#include "app/subcommands.h"
#include "app/typed_line.h"
#include "app/viewer_status.h"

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
    double nextStatusAt = 0;
    std::string completedLine;  // the line before the word Tab completes
};
ConsoleSession* session = nullptr;

// Ctrl-C clears the line being typed instead of ending the console.
volatile std::sig_atomic_t interrupted = 0;
void OnInterrupt(int) { interrupted = 1; }

// Runs one typed line; `quit` ends the session.
void RunLine(const std::string& text) {
    const TypedLineOutcome outcome = RunTypedLine(*session->emulator, *session->interpreter, text, ++session->lineNumber);
    session->quit = outcome.quit;
    if (text == "help") std::cout << "  quit\n      leaves the console (so does Ctrl-D; Ctrl-C clears the line)\n";
    if (!outcome.failure.empty()) std::cout << "  failed: " << outcome.failure << "\n";
    std::cout.flush();
}

// Lines the game prints while you type go above the line being edited.
void PrintAbove(const std::string& text) {
    if (!session->editing) {
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
        return;
    }
    const int point = rl_point;
    char* typed = rl_copy_text(0, rl_end);
    rl_save_prompt();
    rl_replace_line("", 0);
    rl_redisplay();
    std::printf("\r%s\n", text.c_str());
    rl_restore_prompt();
    rl_replace_line(typed, 0);
    rl_point = point;
    rl_forced_update_display();
    std::free(typed);
}

void PrintHostOutput(const emu::TranscriptEntry& entry) {
    if (const auto text = HostOutputLine(entry)) PrintAbove(*text);
}

// While a capture runs the viewer fast and the plugin is silent, the host tells how far it is.
void ReportViewerStatus() {
    constexpr double Every = 5;  // seconds of game time
    const double now = session->emulator->now();
    if (now < session->nextStatusAt) return;
    const auto status = FastViewerStatus(*session->emulator);
    if (!status) return;
    session->nextStatusAt = now + Every;
    PrintAbove("  [" + *status + "]");
}

// The rendered frames catch up with the wall clock; the game speed makes game time of them.
void Tick() {
    session->emulator->frames(session->pacer.dueFrames());
    ReportViewerStatus();
}

// Completion: what fits where the word being typed stands.

char* NextCompletion(const char* text, int state) {
    static std::vector<std::string> names;
    static std::size_t next = 0;
    if (state == 0) {
        names = CompletionsFor(*session->emulator, session->completedLine, text);
        next = 0;
    }
    return next < names.size() ? strdup(names[next++].c_str()) : nullptr;
}

char** Complete(const char* text, int start, int) {
    rl_attempted_completion_over = 1;  // no file names
    session->completedLine.assign(rl_line_buffer, static_cast<std::size_t>(start));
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
    RunLine(line);
    std::free(line);
    // Removed now, readline shows no prompt after the last line.
    if (session->quit) rl_callback_handler_remove();
    session->editing = !session->quit;
}

// Between key strokes the game keeps running: the input is waited for a frame at most.
void EditLoop(const std::filesystem::path& historyFile) {
    using_history();
    read_history(historyFile.c_str());
    rl_attempted_completion_function = Complete;
    rl_catch_signals = 0;
    struct sigaction interrupt {};
    interrupt.sa_handler = OnInterrupt;
    sigaction(SIGINT, &interrupt, nullptr);
    rl_callback_handler_install(Prompt, OnLine);
    session->editing = true;
    while (!session->quit) {
        fd_set input;
        FD_ZERO(&input);
        FD_SET(STDIN_FILENO, &input);
        timeval frame{0, 1000000 / 60};
        const int ready = select(STDIN_FILENO + 1, &input, nullptr, nullptr, &frame);
        if (interrupted != 0) {
            interrupted = 0;
            rl_replace_line("", 0);
            rl_crlf();
            rl_on_new_line();
            rl_redisplay();
        } else if (ready > 0) {
            rl_callback_read_char();
        }
        if (!session->quit) Tick();
    }
    if (session->editing) rl_callback_handler_remove();
    session->editing = false;
    signal(SIGINT, SIG_DFL);
    write_history(historyFile.c_str());
}

// From a pipe: each line as it comes, the game run for the time it took to come.
void ReadLoop() {
    std::string line;
    while (!session->quit && std::getline(std::cin, line)) {
        std::printf("%s%s\n", Prompt, line.c_str());
        Tick();
        RunLine(line);
    }
}

}  // namespace

const SubcommandUsage ConsoleUsage{
    .name = "console",
    .arguments = "",
    .summary = "the host console, typed at, with the game running in real time",
    .details =
        "  The host console with Seatswap loaded and a replay in the viewer (the built-in one unless\n"
        "  --replay names one); the game runs in real time. Type console lines (takeOver_convert 1,\n"
        "  takeOver_bindings 1, ...) or script directives (press V, drive 1 0 2, screenshot f.png, ...);\n"
        "  'help' shows the first steps and lists the directives, 'help NAME' tells about a variable,\n"
        "  Tab completes, Ctrl-C clears the line, 'quit' or Ctrl-D leaves. A line that fails says so in\n"
        "  one line and the console stays.\n"
        "  Exit status 0 when the console is left, 2 when the words do not fit, the replay cannot be\n"
        "  read or the plugin module does not load.\n",
    .ownOptions = {},
};

int RunConsoleCommand(const std::filesystem::path& self, const std::vector<std::string>& args) {
    const auto options = ReadSessionOptions(ConsoleUsage, args);
    if (!options) return 0;
    const std::filesystem::path& out = options->out;
    const ReplayChoice& choice = options->choice;

    auto emulator = StartSession(self, *options);
    ConsoleSession state;
    session = &state;
    state.emulator = emulator.get();
    emulator->consoleState().onEntry = PrintHostOutput;
    OpenChosenReplay(*emulator, choice);
    script::Interpreter interpreter(*emulator, {std::filesystem::path(), out}, std::cout);
    state.interpreter = &interpreter;

    std::printf("Seatswap is loaded and %s is in the viewer; the game runs in real time.\n"
                "Type 'help' for the first steps and the directives, Tab completes names, 'quit' leaves.\n",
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
