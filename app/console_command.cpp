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
#include "app/host_output.h"
#include "app/host_session.h"
#include "app/real_time.h"
#include "app/script/interpreter.h"
#include "app/script/script_words.h"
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
    bool interactive = false;  // typed at a terminal: `wait` takes the wall clock's time
    bool editing = false;      // readline owns the terminal line
    ViewerStatusPacer status{false};
    bool statusAbove = false;  // the last line printed above the prompt is the viewer's status
    std::string completedLine;  // the line before the word Tab completes
};
ConsoleSession* session = nullptr;

// Ctrl-C clears the line being typed instead of ending the console.
volatile std::sig_atomic_t interrupted = 0;
void OnInterrupt(int) { interrupted = 1; }


// At a terminal `wait SECONDS` takes that long on the wall clock, the game running meanwhile
// (Ctrl-C ends it early); typed from a pipe, it runs at once, as in a script.
bool WaitedRealTime(const std::string& text) {
    if (!session->interactive) return false;
    std::string error;
    const auto line = script::ReadScriptLine(text, session->lineNumber, &script::Interpreter::isDirective, error);
    if (!line || line->kind != script::ScriptLine::Kind::Directive || line->name != "wait" ||
        !script::Interpreter::check(*line).empty())
        return false;
    session->pacer = RealTimePacer();
    WaitRealTime(
        session->pacer, script::Number(line->words.front()),
        [](int frames) { session->emulator->frames(frames); },
        [] {
            timeval frame{0, 1000000 / RealTimePacer::FramesPerSecond};
            select(0, nullptr, nullptr, nullptr, &frame);
            return interrupted == 0;
        });
    if (interrupted != 0) {
        interrupted = 0;
        std::cout << "  (the wait was cut short)\n";
    }
    return true;
}

// Runs one typed line; `quit` ends the session.
void RunLine(const std::string& text) {
    ++session->lineNumber;
    if (WaitedRealTime(text)) return;
    const TypedLineOutcome outcome = RunTypedLine(*session->emulator, *session->interpreter, text, session->lineNumber);
    session->quit = outcome.quit;
    // On a terminal the screen is wiped; in a pipe there is nothing to wipe.
    if (outcome.clear && isatty(STDOUT_FILENO) != 0) std::cout << "\033[H\033[2J";
    if (!outcome.failure.empty()) std::cout << "  failed: " << outcome.failure << "\n";
    std::cout.flush();
    session->statusAbove = false;
}

// Lines the game prints while you type go above the line being edited; `replacing` writes over the
// line printed last (the viewer's status, told again).
void PrintAbove(const std::string& text, bool replacing = false) {
    if (!session->editing) {
        std::printf("%s%s\n", replacing ? "\033[1A\r\033[2K" : "", text.c_str());
        std::fflush(stdout);
        return;
    }
    const int point = rl_point;
    char* typed = rl_copy_text(0, rl_end);
    rl_save_prompt();
    rl_replace_line("", 0);
    rl_redisplay();
    std::printf("\r%s%s\n", replacing ? "\033[1A\033[2K" : "\033[2K", text.c_str());
    rl_restore_prompt();
    rl_replace_line(typed, 0);
    rl_point = point;
    rl_forced_update_display();
    std::free(typed);
}

void PrintHostLine(const std::string& text) {
    PrintAbove(text);
    session->statusAbove = false;
}

// While a capture runs the viewer fast and the plugin is silent, the host tells how far it is:
// on a terminal in one line rewritten in place, elsewhere at each tenth of the replay.
void ReportViewerStatus() {
    const auto status = session->status.due(*session->emulator);
    if (!status) return;
    PrintAbove("  [" + *status + "]", session->statusAbove);
    session->statusAbove = session->interactive;
}

// The rendered frames catch up with the wall clock; the game speed makes game time of them.
void Tick() { session->emulator->frames(session->pacer.dueFrames()); }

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
    session->statusAbove = false;  // the line typed stands above now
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
            session->statusAbove = false;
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
        "  'help' shows the first steps and the topics, 'help NAME' tells about a variable, directive or\n"
        "  command; 'wait SECONDS' lets that much time pass on the wall clock (from a pipe: at once),\n"
        "  Tab completes, Ctrl-C clears the line, 'clear' the screen, 'quit' or Ctrl-D leaves. A line\n"
        "  that fails says so in one line and the console stays.\n"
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
    PrintHostOutput(*emulator, PrintHostLine);
    // Also while a `wait` or a `drive` runs its frames.
    emulator->onRenderFrame = ReportViewerStatus;
    OpenChosenReplay(*emulator, choice);
    script::Interpreter interpreter(*emulator, {std::filesystem::path(), out}, std::cout);
    state.interpreter = &interpreter;

    std::printf("Seatswap is loaded and %s is in the viewer; the game runs in real time.\n"
                "Type 'help' for the first steps and the topics, Tab completes names, 'quit' leaves.\n",
                choice.replayFile ? choice.replayFile->filename().c_str() : "the built-in replay");
    std::fflush(stdout);
    state.pacer = RealTimePacer();
    state.interactive = isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0;
    state.status = ViewerStatusPacer(state.interactive);
    if (isatty(STDIN_FILENO) != 0) {
        std::filesystem::create_directories(out);
        EditLoop(out / "console-history");
    } else {
        ReadLoop();
    }
    StopHostOutput(*emulator);
    emulator->onRenderFrame = nullptr;
    session = nullptr;
    return 0;
}

}  // namespace garage_emu
