// `garage-emu window`: the game in a window, in real time. Each pass of the
// loop reads the input, runs the frames real time has made due, and draws
// the frame: field, cars and ball, the plugin's HUD, the ImGui overlay and,
// when open, the console line.

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/host_output.h"
#include "app/host_session.h"
#include "app/window_layout.h"
#include "app/real_time.h"
#include "app/script/interpreter.h"
#include "app/completion.h"
#include "app/subcommands.h"
#include "app/typed_line.h"
#include "app/viewer_status.h"
#include "emulator/display.h"
#include "emulator/drawing/frame_renderer.h"
#include "emulator/drawing/png_file.h"

namespace garage_emu {

namespace {

// Axis readings below 15% of full travel count as zero, so a stick resting slightly off centre
// does not steer or throttle.
constexpr float StickDeadZone = 0.15f;
// remember trims the history to this many lines; PlaceConsolePanel may show fewer when the HUD
// leaves less room.
constexpr std::size_t ConsoleLinesKept = 8;  // shown as far as the window has room
constexpr const char* WindowTitleStart = "garage-emu: Seatswap";

// SDL's window and renderer, released in the right order.
struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;

    // The steps run in a set order: check the environment, mute SDL's log, start SDL, check the
    // driver draws on a screen, create the window, then the renderer. Each failure releases what
    // was started before it throws, because a constructor that throws never runs its destructor.
    SdlWindow(const std::string& title, Vector2 size) {
        // Nothing to show a window on, and no driver asked for by name: said before SDL tries.
        if (!HasDisplay())
            throw std::runtime_error("cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set)");
        // SDL's and the display libraries' own messages would come before ours: the one line that says why is ours.
        SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
        bool started = false;
        // Standard error is muted only around the calls whose library messages would appear ahead
        // of the one-line error this code throws.
        WithoutStandardError([&] { started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) == 0; });
        if (!started) fail("cannot open a window");
        // Without a display SDL may fall back on a driver that draws nowhere: a window no one sees.
        if (!ShowsOnAScreen()) {
            // The fallback driver is started but shows nothing, so SDL is shut down before the
            // same no-display error is thrown.
            release();
            throw std::runtime_error("cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set)");
        }
        WithoutStandardError([&] {
            window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.X, size.Y, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        });
        if (window == nullptr) fail("cannot open a window");
        // A vsync renderer is tried first; if it cannot be made, the software renderer is the
        // fallback.
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (renderer == nullptr) fail("cannot draw in the window");
    }
    ~SdlWindow() { release(); }
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // These are renderer pixels, which can be more than the window's own size on high-density
    // screens; the canvas, layout and screenshot all use this size.
    Vector2 outputSize() const {
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(renderer, &width, &height);
        return {width, height};
    }

private:
    // Any one of the three variables set and non-empty is enough. SDL_VIDEODRIVER counts so that a
    // driver named on purpose, such as offscreen, can run with no display variable.
    static bool HasDisplay() {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
            if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return true;
        return false;
    }
    // Runs `work` with standard error sent nowhere.
    template <class Work>
    static void WithoutStandardError(Work work) {
        // Flushing first sends text already buffered to the real standard error rather than to
        // /dev/null. If dup or open fails, `work` runs with standard error unchanged.
        std::fflush(stderr);
        const int saved = dup(STDERR_FILENO);
        const int nowhere = open("/dev/null", O_WRONLY);
        if (saved >= 0 && nowhere >= 0) dup2(nowhere, STDERR_FILENO);
        work();
        // Flushed again so anything written during `work` goes to /dev/null before the saved
        // descriptor is restored.
        std::fflush(stderr);
        if (saved >= 0) dup2(saved, STDERR_FILENO);
        if (saved >= 0) close(saved);
        if (nowhere >= 0) close(nowhere);
    }
    // A driver that shows nothing counts only when asked for by name (SDL_VIDEODRIVER=offscreen).
    static bool ShowsOnAScreen() {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver == nullptr) return false;
        const std::string name = driver;
        // Any driver other than these three counts as a screen; these three count only when
        // SDL_VIDEODRIVER names exactly that driver.
        if (name != "offscreen" && name != "dummy" && name != "evdev") return true;
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        return asked != nullptr && name == asked;
    }
    // The renderer is destroyed before the window it draws into. The pointers are nulled so a
    // second call does not destroy them again.
    void release() {
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (window != nullptr) SDL_DestroyWindow(window);
        renderer = nullptr;
        window = nullptr;
        SDL_Quit();
    }
    [[noreturn]] void fail(const std::string& what) {
        // The SDL message is read before release, so it still describes the call that failed.
        const std::string reason = SDL_GetError();
        release();
        throw std::runtime_error(what + ": " + reason);
    }
};

// The host's names for the gamepad's buttons, as key bindings name them.
const char* GamepadKeyName(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "XboxTypeS_DPad_Right";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "XboxTypeS_DPad_Left";
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return "XboxTypeS_DPad_Up";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "XboxTypeS_DPad_Down";
        case SDL_CONTROLLER_BUTTON_BACK: return "XboxTypeS_Back";
        case SDL_CONTROLLER_BUTTON_START: return "XboxTypeS_Start";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "XboxTypeS_LeftThumbStick";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "XboxTypeS_RightThumbStick";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "XboxTypeS_LeftShoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "XboxTypeS_RightShoulder";
        case SDL_CONTROLLER_BUTTON_A: return "XboxTypeS_A";
        case SDL_CONTROLLER_BUTTON_B: return "XboxTypeS_B";
        case SDL_CONTROLLER_BUTTON_X: return "XboxTypeS_X";
        case SDL_CONTROLLER_BUTTON_Y: return "XboxTypeS_Y";
        default: return nullptr;
    }
}

float Axis(SDL_GameController* pad, SDL_GameControllerAxis axis) {
    // Raw values run from -32768 to 32767, so -32768 divides to just under -1, which the clamp
    // fixes. A raw 3000 gives about 0.09 and falls in the dead zone; 16384 gives about 0.5.
    // Triggers only read from 0 upwards.
    const float value = static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f;
    return std::abs(value) < StickDeadZone ? 0.0f : std::clamp(value, -1.0f, 1.0f);
}

// The console panel: the last lines printed, then the line being typed.
void DrawConsole(emu::CanvasRecorder& canvas, const ConsolePanel& panel, const std::deque<std::string>& lines,
                 const std::string& typed) {
    const Vector2 size = canvas.GetSize();
    const LinearColor shade{0, 0, 0, 200};
    const Vector2 a{0, panel.top}, b{size.X, panel.top}, c{size.X, panel.bottom}, d{0, panel.bottom};
    // Two triangles sharing the diagonal a–c fill the panel's full-width rectangle in translucent
    // black.
    canvas.FillTriangle(a, b, c, shade);
    canvas.FillTriangle(a, c, d, shade);
    canvas.SetColor(200, 200, 200, 255);
    int y = panel.top + Margin;
    // Only the newest linesShown lines are drawn: with 8 lines kept and room for 5, drawing starts
    // at index 3. The min stops the subtraction going below zero when fewer lines exist.
    const std::size_t first = lines.size() - std::min(lines.size(), panel.linesShown);
    for (std::size_t i = first; i < lines.size(); ++i) {
        canvas.SetPosition({12, y});
        canvas.DrawString(lines[i], ConsoleTextScale, ConsoleTextScale, false, false);
        y += panel.lineHeight;
    }
    canvas.SetColor(255, 255, 255, 255);
    // The typed line sits below all the reserved rows, not just below the drawn lines, so it stays
    // in place while the history fills up.
    canvas.SetPosition({12, panel.top + Margin + panel.lineHeight * static_cast<int>(panel.linesShown)});
    canvas.DrawString("> " + typed + "_", ConsoleTextScale, ConsoleTextScale, false, false);
}

void DrawHelp(emu::CanvasRecorder& canvas, const WindowLayout& layout) {
    canvas.SetColor(220, 220, 220, 200);
    for (std::size_t i = 0; i < layout.helpLines.size(); ++i) {
        // Help lines are stacked one lineHeight apart, starting at layout.helpTop.
        canvas.SetPosition({Margin, layout.helpTop + layout.lineHeight * static_cast<int>(i)});
        canvas.DrawString(layout.helpLines[i], HelpTextScale, HelpTextScale, false, false);
    }
}

// A line of its own under the help: the viewer's status during a capture, or a notice.
void DrawNote(emu::CanvasRecorder& canvas, const WindowLayout& layout, const std::string& text, int row) {
    canvas.SetColor(255, 220, 120, 230);
    // Each note takes the next row, so the status, the menu note and a notice stack without
    // overlapping.
    canvas.SetPosition({Margin, layout.notesTop + layout.noteHeight * row});
    canvas.DrawString(text, NoteTextScale, NoteTextScale, false, false);
}

// The window names the program and the map shown with its arena.
std::string WindowTitle(const std::string& caption) {
    return caption.empty() ? std::string(WindowTitleStart) : std::string(WindowTitleStart) + " - " + caption;
}

bool WritePng(SDL_Renderer* renderer, Vector2 size, const std::filesystem::path& file) {
    // RGBA32 uses four bytes per pixel with rows width*4 bytes apart; a 1280×720 picture needs
    // 3,686,400 bytes.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(size.X) * static_cast<std::size_t>(size.Y) * 4);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), size.X * 4) != 0) return false;
    std::error_code ignored;
    // A failure to create the folder is ignored here; WritePngFile then reports the failure
    // itself.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    return emu::WritePngFile(file, size.X, size.Y, pixels.data(), size.X * 4);
}

class GameWindow {
public:
    // Members are built in declaration order, and printed_ is declared before interpreter_, so the
    // stream exists before the interpreter receives it. The canvas takes the renderer's size, host
    // output goes into the console lines, and gamepads already attached are offered to
    // openGamepad.
    GameWindow(emu::Emulator& emulator, SdlWindow& sdl, const std::filesystem::path& out)
        : emu_(emulator), sdl_(sdl), frame_(sdl.renderer), interpreter_(emulator, {{}, out}, printed_) {
        emu_.setCanvasSize(sdl_.outputSize());
        // The callback captures this; the destructor calls StopHostOutput first so host output
        // never reaches a GameWindow being destroyed.
        PrintHostOutput(emu_, [this](const std::string& text) { remember(text); });
        for (int i = 0; i < SDL_NumJoysticks(); ++i) openGamepad(i);
    }
    ~GameWindow() {
        StopHostOutput(emu_);
        if (pad_ != nullptr) SDL_GameControllerClose(pad_);
    }
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Real time until the window closes.
    void run() {
        // Each pass reads input, runs only the frames real time has made due (possibly none),
        // draws and presents. The 1 ms delay keeps the loop from spinning.
        RealTimePacer pacer;
        while (!quit_) {
            handleEvents();
            advance(pacer.dueFrames());
            draw();
            SDL_RenderPresent(sdl_.renderer);
            SDL_Delay(1);
        }
    }

    // A fixed number of rendered frames as fast as they draw, then a picture of the window.
    bool runFrames(int frames, const std::optional<std::filesystem::path>& screenshot) {
        // One game frame per pass, whatever real time says. Closing the window ends the loop
        // early, and the last frame drawn is still pictured.
        for (int i = 0; i < frames && !quit_; ++i) {
            handleEvents();
            advance(1);
            draw();
            // The last frame is read back before it is presented, because SDL treats the back
            // buffer as undefined after a present.
            if (i + 1 < frames) SDL_RenderPresent(sdl_.renderer);
        }
        // When no screenshot is asked for, the result counts as written.
        const bool written = !screenshot || WritePng(sdl_.renderer, sdl_.outputSize(), *screenshot);
        SDL_RenderPresent(sdl_.renderer);
        return written;
    }

    std::string title() const { return SDL_GetWindowTitle(sdl_.window); }

private:
    // Input

    void handleEvents() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
                case SDL_QUIT: quit_ = true; break;
                case SDL_WINDOWEVENT:
                    // Only a size change resizes the canvas, and to the renderer's pixels, which
                    // is the size the layout uses.
                    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) emu_.setCanvasSize(sdl_.outputSize());
                    break;
                case SDL_KEYDOWN: keyDown(event.key); break;
                case SDL_TEXTINPUT:
                    // swallowText_ drops exactly one text event: the backquote that opened the
                    // console. It is reset by any text event, even one the closed console ignores.
                    if (consoleOpen_ && !swallowText_) typed_ += event.text.text;
                    swallowText_ = false;
                    break;
                case SDL_MOUSEMOTION: {
                    // The overlay works in canvas pixels, so window coordinates are scaled first.
                    const auto [x, y] = toOutput(event.motion.x, event.motion.y);
                    emu_.display().overlay().moveMouse(x, y);
                    break;
                }
                case SDL_MOUSEBUTTONDOWN: emu_.display().overlay().pressMouse(mouseButton(event.button.button)); break;
                case SDL_MOUSEBUTTONUP: emu_.display().overlay().releaseMouse(mouseButton(event.button.button)); break;
                // `which` is the device index, as SDL_GameControllerOpen expects. openGamepad
                // ignores it while a pad is already open.
                case SDL_CONTROLLERDEVICEADDED: openGamepad(event.cdevice.which); break;
                case SDL_CONTROLLERBUTTONDOWN:
                    // Gamepad buttons press keys even while the console line is open, unlike
                    // keyboard keys.
                    if (const char* key = GamepadKeyName(event.cbutton.button)) emu_.pressKey(key);
                    break;
                default: break;
            }
        }
    }

    void keyDown(const SDL_KeyboardEvent& key) {
        const SDL_Keycode code = key.keysym.sym;
        // While the line is open, every key goes to it and the function returns, and repeats are
        // accepted so Backspace held down keeps deleting. Up recalls only the most recent line.
        if (consoleOpen_) {
            if (code == SDLK_RETURN || code == SDLK_KP_ENTER) runTypedLine();
            else if (code == SDLK_BACKSPACE && !typed_.empty()) typed_.pop_back();
            else if (code == SDLK_UP && !history_.empty()) typed_ = history_.back();
            else if (code == SDLK_TAB) complete();
            else if (code == SDLK_ESCAPE || code == SDLK_F1) closeConsole();
            return;
        }
        // Outside the console, a held key presses its host key only once.
        if (key.repeat != 0) return;
        if (code == SDLK_ESCAPE) {
            quit_ = true;
        } else if (code == SDLK_F1 || code == SDLK_BACKQUOTE) {
            consoleOpen_ = true;
            // The key that opened the line also arrives as text: not part of the line.
            swallowText_ = code == SDLK_BACKQUOTE;
            SDL_StartTextInput();
        } else if (code == SDLK_F2) {
            emu_.console("togglemenu Seatswap");
        } else {
            // Arrows, V, B, PageDown, PageUp, R and any other key: whatever the host has bound to it.
            const std::string name = SDL_GetKeyName(code);
            // The notice appears only when pressKey returns false for one of the keys the help
            // line promises; other unbound keys stay silent.
            if (!emu_.pressKey(name) && IsSeatswapKey(name))
                notify(name + " is not bound yet: type takeOver_bindings 1 at the console line (F1)");
        }
    }

    // The keys the help line promises for Seatswap.
    static bool IsSeatswapKey(const std::string& name) {
        // These names are compared as SDL_GetKeyName spells them.
        return name == "Left" || name == "Right" || name == "Up" || name == "Down" || name == "V" || name == "B" ||
               name == "PageDown" || name == "PageUp" || name == "R";
    }

    // A notice shown for a few seconds of game time.
    void notify(const std::string& text) {
        notice_ = text;
        // The notice lasts while emu_.now() stays below this value; noticeUntil_ starts at 0, so
        // no notice shows at first.
        noticeUntil_ = emu_.now() + 4;
    }

    // Tab: the word completed as far as the names agree; with several names, the list of them.
    void complete() {
        const Completion completion = CompleteTyped(emu_, typed_);
        // The typed line is always replaced with the completion's line. The candidates, when there
        // are any, appear on one console line separated by two spaces.
        typed_ = completion.line;
        if (completion.candidates.empty()) return;
        std::string list;
        for (const std::string& name : completion.candidates) list += (list.empty() ? "" : "  ") + name;
        remember(list);
    }

    void closeConsole() {
        consoleOpen_ = false;
        typed_.clear();
        SDL_StopTextInput();
    }

    void runTypedLine() {
        const std::string text = typed_;
        typed_.clear();
        // An empty Enter is not added to the history and does not echo.
        if (text.empty()) return;
        history_.push_back(text);
        remember("> " + text);
        const TypedLineOutcome outcome =
            RunTypedLine(emu_, interpreter_, text, static_cast<int>(history_.size()));
        std::string printed;
        while (std::getline(printed_, printed)) remember(printed);
        // getline has left the stream at end of file, so its flags are cleared and its buffer
        // emptied; without both, the next line's output would never be read.
        printed_.clear();
        printed_.str({});
        if (outcome.quit) quit_ = true;
        // `clear` also wipes the echo just remembered. RunTypedLine returns early for clear, so no
        // failure line follows.
        if (outcome.clear) shownLines_.clear();
        if (!outcome.failure.empty()) remember("failed: " + outcome.failure);
    }

    void remember(const std::string& line) {
        shownLines_.push_back(line);
        while (shownLines_.size() > ConsoleLinesKept) shownLines_.pop_front();
    }

    // The controller input of the user's car, from the keyboard and the gamepad together.
    ControllerInput currentInput() const {
        ControllerInput input;
        // While the console line is open the keyboard does not drive, so typing does not move the
        // car. keys[] holds 0 or 1, so W and S held together give 0 throttle.
        if (!consoleOpen_) {
            const Uint8* keys = SDL_GetKeyboardState(nullptr);
            input.Throttle = static_cast<float>(keys[SDL_SCANCODE_W] - keys[SDL_SCANCODE_S]);
            input.Steer = static_cast<float>(keys[SDL_SCANCODE_D] - keys[SDL_SCANCODE_A]);
            if (keys[SDL_SCANCODE_LSHIFT] || keys[SDL_SCANCODE_RSHIFT]) input.ButtonFlags |= ControllerInput::HoldingBoost;
            if (keys[SDL_SCANCODE_SPACE]) input.ButtonFlags |= ControllerInput::Jump;
            if (keys[SDL_SCANCODE_LCTRL] || keys[SDL_SCANCODE_RCTRL]) input.ButtonFlags |= ControllerInput::Handbrake;
        }
        if (pad_ != nullptr) {
            // Right trigger minus left trigger: 0.8 and 0.3 give 0.5. The gamepad overrides the
            // keyboard only where its value is not zero, while its buttons add to the keyboard's
            // flags.
            const float throttle = Axis(pad_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) - Axis(pad_, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
            if (throttle != 0) input.Throttle = std::clamp(throttle, -1.0f, 1.0f);
            if (const float steer = Axis(pad_, SDL_CONTROLLER_AXIS_LEFTX); steer != 0) input.Steer = steer;
            if (SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_B)) input.ButtonFlags |= ControllerInput::HoldingBoost;
            if (SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_A)) input.ButtonFlags |= ControllerInput::Jump;
            if (SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_X)) input.ButtonFlags |= ControllerInput::Handbrake;
        }
        return input;
    }

    void openGamepad(int index) {
        // Only the first game controller opened is used; later ones are left closed.
        if (pad_ == nullptr && SDL_IsGameController(index)) pad_ = SDL_GameControllerOpen(index);
    }

    // Window pixels to the renderer's (they differ on high-density screens).
    std::pair<float, float> toOutput(int x, int y) const {
        int windowWidth = 1, windowHeight = 1;
        SDL_GetWindowSize(sdl_.window, &windowWidth, &windowHeight);
        const Vector2 output = sdl_.outputSize();
        // With a window 1280 wide and a renderer 2560 wide, x = 100 becomes 200. The max guards
        // against a zero window size.
        return {static_cast<float>(x) * static_cast<float>(output.X) / static_cast<float>(std::max(windowWidth, 1)),
                static_cast<float>(y) * static_cast<float>(output.Y) / static_cast<float>(std::max(windowHeight, 1))};
    }

    static int mouseButton(Uint8 button) {
        // Right is 1 and middle is 2; left and every other button count as 0.
        return button == SDL_BUTTON_RIGHT ? 1 : button == SDL_BUTTON_MIDDLE ? 2 : 0;
    }

    // Game and picture

    void advance(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Input is set before every frame so each one reads the current keys. In the menus
            // there is no game, but frames still run.
            if (emu::GameEvent* game = emu_.game()) game->userInput = currentInput();
            emu_.frames(1);
        }
    }

    void draw() {
        // The window's own lines go on top of what the plugins drew; every text on a plate of its own.
        const Vector2 size = sdl_.outputSize();
        const TextMeasure measure = [this](const emu::DrawString& text) { return frame_.textBox(text); };
        // Layout is redone every frame because the size and the text measures can change.
        const WindowLayout layout = LayOut(size, measure);
        emu::CanvasRecorder own(size);
        DrawHelp(own, layout);
        int row = 0;
        if (const auto status = FastViewerStatus(emu_)) DrawNote(own, layout, *status, row++);
        // Notes take rows in a fixed order: viewer status, then the menus note, then a timed
        // notice.
        if (const auto where = WhereTheGameIsNote(emu_)) DrawNote(own, layout, *where, row++);
        if (emu_.now() < noticeUntil_) DrawNote(own, layout, notice_, row++);
        const std::vector<emu::CanvasCall>& plugins = emu_.canvasCalls();
        if (consoleOpen_)
            DrawConsole(own,
                        PlaceConsolePanel(size, layout.notesTop + layout.noteHeight * row, plugins, ConsoleLinesKept,
                                          measure),
                        shownLines_, typed_);
        std::vector<emu::CanvasCall> calls = plugins;
        // The window's own calls come after the plugins' calls, so they are drawn on top of them.
        calls.insert(calls.end(), own.calls().begin(), own.calls().end());
        const emu::Scene scene = emu::Display::sceneOf(emu_.game());
        // The title is set only when it differs, not on every frame.
        if (const std::string title = WindowTitle(scene.caption); title != SDL_GetWindowTitle(sdl_.window))
            SDL_SetWindowTitle(sdl_.window, title.c_str());
        frame_.drawFrame(scene, WithTextPlates(calls, measure), &emu_.display().overlay());
    }

    emu::Emulator& emu_;
    SdlWindow& sdl_;
    emu::FrameRenderer frame_;
    // Declared before interpreter_ on purpose: the interpreter's constructor receives this stream.
    std::stringstream printed_;
    script::Interpreter interpreter_;
    SDL_GameController* pad_ = nullptr;
    bool quit_ = false;
    bool consoleOpen_ = false;
    bool swallowText_ = false;
    std::string typed_;
    std::string notice_;
    double noticeUntil_ = 0;
    // The history only grows; Up reads its last entry.
    std::vector<std::string> history_;
    std::deque<std::string> shownLines_;
};

}  // namespace

const SubcommandUsage WindowUsage{
    .name = "window",
    .arguments = "[--screenshot FILE --frames N]",
    .summary = "the game in a window: keyboard, gamepad and mouse",
    .details =
        "  The game in a window with Seatswap loaded and a replay in the viewer, in real time.\n"
        "  Drive with W/A/S/D, Shift boost, Space jump, Ctrl powerslide, or a gamepad (left stick,\n"
        "  triggers, A jump, B boost, X powerslide). The keys Seatswap binds (arrows, V, B, PageDown,\n"
        "  PageUp, R, the D-pad, Back, the bumpers, the stick clicks) act once takeOver_bindings 1 has\n"
        "  bound them. F1 or ` opens a console line (Enter runs it, Tab completes, Esc closes it), F2\n"
        "  shows the Seatswap menu, the mouse clicks in plugin windows, Esc quits. Resizing the window\n"
        "  resizes the canvas.\n"
        "  Exit status 0 when the window is closed (or the frames are drawn and the picture written),\n"
        "  2 when the words do not fit, a file cannot be read or written or no window can be opened.\n"
        "  --screenshot FILE    with --frames: write a picture of the window after the frames and quit\n"
        "                       (a relative FILE is taken from the working folder, not from --out)\n"
        "  --frames N           draw N frames as fast as possible, then quit\n",
    .ownOptions = {"--screenshot", "--frames"},
    .defaultSize = {1280, 720},
};

int RunWindowCommand(const std::filesystem::path& self, const std::vector<std::string>& args) {
    const auto options = ReadSessionOptions(WindowUsage, args);
    // When ReadSessionOptions returns nothing, the command ends with status 0 and opens no window.
    if (!options) return 0;
    const CommandLine& line = options->line;
    const auto screenshot = line.option("--screenshot");
    const auto frames = line.option("--frames");
    // A screenshot needs --frames, but --frames works without a screenshot: the frames are drawn,
    // then the program quits.
    if (screenshot && !frames) throw UsageError("--screenshot needs --frames N");
    const int frameCount = frames ? ParseCount("--frames", *frames, 1) : 0;

    // No window, no session: said before anything loads.
    SdlWindow sdl(WindowTitleStart, options->size);
    // The window is opened before the session starts, so a missing display fails before any plugin
    // loads. Declared in the order sdl, emulator, window, they are destroyed in the reverse order,
    // with SDL last.
    auto emulator = StartSession(self, *options);
    OpenChosenReplay(*emulator, options->choice);

    GameWindow window(*emulator, sdl, options->out);
    if (!frames) {
        window.run();
        return 0;
    }
    if (!window.runFrames(frameCount, screenshot ? std::optional<std::filesystem::path>(*screenshot) : std::nullopt))
        throw std::runtime_error("cannot write the picture " + *screenshot);
    std::printf("window title: %s\n", window.title().c_str());
    if (screenshot) std::printf("picture: %s\n", screenshot->c_str());
    return 0;
}

}  // namespace garage_emu
