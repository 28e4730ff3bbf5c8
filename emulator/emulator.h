#pragma once
// The emulated host and game in one object: the console, events and clock,
// loaded plugins, and the game event being played (replay viewer, match, free
// play). Tests and garage-emu drive it through this class; plugins reach it
// through the host interface it implements.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/console/console.h"
#include "emulator/drawing/canvas_recorder.h"
#include "emulator/drawing/imgui_overlay.h"
#include "emulator/console/cvar_registry.h"
#include "emulator/events/event_hooks.h"
#include "emulator/events/game_clock.h"
#include "emulator/match/match.h"
#include "emulator/plugins/plugin_manager.h"
#include "emulator/recording/recording.h"
#include "emulator/viewer/replay_viewer.h"
#include "emulator/world/game_event.h"
#include "host/host_interface.h"

namespace emu {

class Display;
struct ViewerReplay;

inline constexpr const char* PhysicsStepEvent = "Function TAGame.EngineShare_TA.EventPostPhysicsStep";
inline constexpr const char* ReplayStartEvent = "Function TAGame.GameInfo_Replay_TA.InitGame";
inline constexpr const char* GameStartEvent = "Function Engine.GameInfo.InitGame";
inline constexpr const char* GoalReplayBeginEvent = "Function GameEvent_Soccar_TA.ReplayPlayback.BeginState";
inline constexpr const char* GoalReplayEndEvent = "Function GameEvent_Soccar_TA.ReplayPlayback.EndState";

struct EmulatorOptions {
    // The host folder plugins get from GetGaragePath; persistent variables live in it too.
    std::filesystem::path garageFolder;
    // Where `plugin load NAME` finds NAME's module.
    std::filesystem::path pluginFolder;
    SecondHook secondHook = SecondHook::Add;
    SameValue sameValue = SameValue::Ignore;
    Vector2 canvasSize{1920, 1080};
    // Print every console line and log line as it happens.
    bool echo = false;
};

class Emulator : public Garage::HostInterface {
public:
    explicit Emulator(EmulatorOptions options);
    ~Emulator() override;
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // Plugins
    bool loadPlugin(const std::string& nameOrPath);
    bool unloadPlugin(const std::string& name);
    void addStandInPlugin(const std::string& name);
    PluginManager& plugins() { return *plugins_; }

    // Console, as the user types and presses keys
    void console(const std::string& line);
    bool pressKey(const std::string& key);
    std::vector<std::string> log() const { return console_.logLines(); }
    std::vector<std::string> commands() const { return console_.commandsRun(); }
    std::vector<std::string> errors() const;
    Console& consoleState() { return console_; }
    CvarRegistry& cvars() { return cvars_; }
    // The variable's value as text; empty when there is no such variable.
    std::string cvar(const std::string& name) const;
    const std::vector<std::string>& gameCommands() const { return gameCommands_; }

    // Time: rendered frames at 60 per second of real time; each runs the
    // physics steps its share of game time needs at the game's speed
    // (game_clock.h). A frame stopped part way by steps() goes on at the next call.
    // Runs this many physics steps, rendering each frame whose steps are done.
    void steps(int count);
    // Runs until this many frames have been rendered.
    void frames(int count);
    // Lets this much real time pass: seconds × 60 frames.
    void runFor(double seconds);
    // Game time in seconds; realSeconds() is the frames rendered so far over 60.
    double now() const { return clock_.seconds(); }
    double realSeconds() const { return pacer_.realSeconds(); }
    // The speed of the game event shown (1 with none): game seconds per real second.
    float gameSpeed() const { return game_ ? game_->gameSpeed : 1.0f; }
    GameClock& clock() { return clock_; }
    EventHooks& events() { return hooks_; }
    // Every HookEvent and UnhookEvent a plugin made, in order: "hook NAME" or "unhook NAME".
    const std::vector<std::string>& hookCalls() const { return hookCalls_; }
    // Code run after each physics step's events (a test checks there what plugins left behind).
    std::function<void()> afterPhysicsStep;

    // The game event being played, if any.
    GameEvent* game() { return game_.get(); }
    // Where the game is; plugins ask the same through the host library.
    bool isInReplay() override;
    bool isInGame() override;
    bool isInFreeplay() override;

    // The world (emulator_world.cpp): replays in the viewer, matches, free play.
    static constexpr double MatchLoadingSeconds = 1.0;
    void openRecording(std::shared_ptr<const Recording> recording, ReplayViewer::Exporter exporter = {});
    void openDefaultReplay(std::uint64_t seed = 1);
    bool openScenarioFile(const std::filesystem::path& file, std::uint64_t seed = 1);
    // A real replay file; a file that cannot be read is refused with one clear error.
    bool openReplayFile(const std::filesystem::path& file, std::uint64_t seed = 1);
    // A replay read beforehand (LoadReplayFile, LoadScenarioFile) from `file`, shown as the open calls show theirs.
    void showReplay(const ViewerReplay& replay, const std::filesystem::path& file);
    void startFreeplay(const std::string& map = "Stadium_P");
    ReplayViewer* viewer();
    Match* match();
    // Puts a game event in place and raises its start event (empty: none).
    void enterGame(std::unique_ptr<GameEvent> event, const std::string& startEvent);
    // Back to the main menu: no game event.
    void leaveGame();
    std::uint64_t newSerial() { return nextSerial_++; }

    // Drawing: each rendered frame calls the drawables on the canvas and runs
    // one ImGui frame with the open plugin windows (emulator_display.cpp).
    int drawableCount() const { return static_cast<int>(drawables_.size()); }
    Display& display() { return *display_; }
    // The canvas calls of the last rendered frame, in order.
    const std::vector<CanvasCall>& canvasCalls() const;
    void setCanvasSize(Vector2 size);
    // Clicks the text in a plugin window (or the label of that kind of widget); false when no open window shows it.
    bool click(const std::string& windowTitle, const std::string& text, Widget widget = Widget::AnyText);
    // A picture of the last rendered frame; false when it cannot be written.
    bool screenshot(const std::filesystem::path& file);
    // Code run after each rendered frame (the window program presents it).
    std::function<void()> onRenderFrame;
    void renderFrame();

    const EmulatorOptions& options() const { return options_; }

    // Plugin menus: "togglemenu NAME" opens and closes the window whose menuName is NAME.
    bool isMenuOpen(const std::string& menuName) const;
    void toggleMenu(const std::string& menuName);
    std::vector<Garage::Plugin::PluginWindow*> openWindows() const;

private:
    // Garage::HostInterface (emulator_host.cpp): plugins reach these through the host library.
    Garage::ObjectId registerCvar(Garage::OwnerId owner, const std::string& name, const std::string& defaultValue,
                                  const std::string& description, bool listed, bool hasMin, float min, bool hasMax,
                                  float max, bool persistent) override;
    Garage::ObjectId findCvar(const std::string& name) override;
    void addOnValueChanged(Garage::OwnerId owner, Garage::ObjectId cvar, Garage::CvarChangedHandler handler) override;
    std::string cvarString(Garage::ObjectId cvar) override;
    bool cvarBool(Garage::ObjectId cvar) override;
    int cvarInt(Garage::ObjectId cvar) override;
    float cvarFloat(Garage::ObjectId cvar) override;
    void setCvar(Garage::ObjectId cvar, const std::string& value) override;
    void executeCommand(Garage::OwnerId owner, const std::string& line, bool log) override;
    void log(Garage::OwnerId owner, const std::string& text) override;
    void hookEvent(Garage::OwnerId owner, const std::string& eventName, Garage::EventHandler handler) override;
    void unhookEvent(Garage::OwnerId owner, const std::string& eventName) override;
    void setTimeout(Garage::OwnerId owner, Garage::TimeoutHandler handler, float seconds) override;
    void registerDrawable(Garage::OwnerId owner, Garage::DrawableHandler handler) override;
    std::filesystem::path garagePath() override;
    Garage::ObjectId gameEventAsReplay() override;
    Garage::ObjectId gameEventAsServer() override;
    Garage::ObjectId currentGameState() override;
    Garage::ObjectId playerController() override;
    std::string currentMap() override;
    std::vector<std::shared_ptr<Garage::Plugin::LoadedPlugin>> loadedPlugins() override;
    int listCount(Garage::ObjectId holder, Garage::ListKind kind) override;
    Garage::ObjectId listGet(Garage::ObjectId holder, Garage::ListKind kind, int index) override;
    Vector actorLocation(Garage::ObjectId actor) override;
    Vector actorVelocity(Garage::ObjectId actor) override;
    Rotator actorRotation(Garage::ObjectId actor) override;
    Vector actorAngularVelocity(Garage::ObjectId actor) override;
    void setActorLocation(Garage::ObjectId actor, Vector value) override;
    void setActorVelocity(Garage::ObjectId actor, Vector value) override;
    void setActorRotation(Garage::ObjectId actor, Rotator value) override;
    void setActorAngularVelocity(Garage::ObjectId actor, Vector value, bool addToCurrent) override;
    std::uint8_t actorTeamNum(Garage::ObjectId actor) override;
    void setActorHidden(Garage::ObjectId actor, int hidden) override;
    std::uint8_t vehicleReplicatedSteer(Garage::ObjectId car) override;
    std::uint8_t vehicleReplicatedThrottle(Garage::ObjectId car) override;
    unsigned long vehicleReplicatedHandbrake(Garage::ObjectId car) override;
    Garage::ObjectId vehicleBoostComponent(Garage::ObjectId car) override;
    Garage::ObjectId vehiclePri(Garage::ObjectId car) override;
    std::string carOwnerName(Garage::ObjectId car) override;
    int carLoadoutBody(Garage::ObjectId car) override;
    bool carIsBoostCheap(Garage::ObjectId car) override;
    void carSetHandbrakeOverride(Garage::ObjectId car, unsigned long on) override;
    void carForceBoost(Garage::ObjectId car, bool on) override;
    float boostAmount(Garage::ObjectId boost) override;
    void setBoostAmount(Garage::ObjectId boost, float amount) override;
    int priBallTouches(Garage::ObjectId pri) override;
    void priServerChangeTeam(Garage::ObjectId pri, int team) override;
    void priSetPlayerTeam(Garage::ObjectId pri, Garage::ObjectId team) override;
    int teamScore(Garage::ObjectId team) override;
    int eventRoundCountdown(Garage::ObjectId event) override;
    Garage::ObjectId eventPlaylist(Garage::ObjectId event) override;
    void eventSetRandomizedBotLoadouts(Garage::ObjectId event, bool on) override;
    Garage::ObjectId eventLocalPrimaryPlayer(Garage::ObjectId event) override;
    void eventBroadcastCountdown(Garage::ObjectId event, int number) override;
    void eventBroadcastGo(Garage::ObjectId event) override;
    int serverSecondsRemaining(Garage::ObjectId server) override;
    Garage::ObjectId serverBall(Garage::ObjectId server) override;
    float serverGameSpeed(Garage::ObjectId server) override;
    void serverSetGameSpeed(Garage::ObjectId server, float speed) override;
    void serverSpawnBot(Garage::ObjectId server, int body, const std::string& name) override;
    int serverTotalScore(Garage::ObjectId server) override;
    void serverSetScoreAndTime(Garage::ObjectId server, Garage::ObjectId controller, int team0Score, int team1Score,
                               int secondsRemaining, bool resetTime, bool resetScore) override;
    void serverSetLobbyEndCountdown(Garage::ObjectId server, int seconds) override;
    void serverResetPickups(Garage::ObjectId server) override;
    int playlistId(Garage::ObjectId playlist) override;
    Garage::ObjectId replayOfEvent(Garage::ObjectId replayServer) override;
    int replayFps(Garage::ObjectId replayServer) override;
    int replayCurrentFrame(Garage::ObjectId replayServer) override;
    float replayCurrentTime(Garage::ObjectId replayServer) override;
    void replaySkipToFrame(Garage::ObjectId replayServer, int frame) override;
    int replayNumFrames(Garage::ObjectId replay) override;
    float replayFrameTime(Garage::ObjectId replay, int frame) override;
    void replayExport(Garage::ObjectId replay, const std::filesystem::path& path) override;
    ControllerInput controllerVehicleInput(Garage::ObjectId controller) override;
    Vector2 canvasSize(Garage::ObjectId canvas) override;
    void canvasSetColorBytes(Garage::ObjectId canvas, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                             std::uint8_t a) override;
    void canvasSetColorLinear(Garage::ObjectId canvas, LinearColor rgba255) override;
    void canvasSetPosition(Garage::ObjectId canvas, Vector2 at) override;
    void canvasDrawLine(Garage::ObjectId canvas, Vector2 from, Vector2 to, float width) override;
    void canvasFillTriangle(Garage::ObjectId canvas, Vector2 a, Vector2 b, Vector2 c, LinearColor rgba255) override;
    void canvasDrawString(Garage::ObjectId canvas, const std::string& text, float xScale, float yScale,
                          bool dropShadow, bool wrap) override;
    Vector canvasProject(Garage::ObjectId canvas, Vector location) override;

    // A command of the game itself: run when typed, recorded in gameCommands().
    void registerGameCommand(const std::string& name, Console::CommandHandler handler);
    // Opens the match at once, as the open command does after its loading delay.
    void startMatch(const MatchRequest& request);
    Arena arenaOfMatch(const std::string& map) const;
    void registerHostCommands();
    void registerWorldCommands();
    void physicsStep(double stepSeconds);
    // One step of the frame in progress (a frame is planned when none is), or
    // its rendering once its steps are done; true when a physics step ran.
    bool continueFrame();
    void forgetOwner(Garage::OwnerId owner);
    // Every handle operation starts with one of these: kept inline.
    GameEvent* eventOf(Garage::ObjectId id) { return game_ && game_->id == id ? game_.get() : nullptr; }
    Car* carOf(Garage::ObjectId id) { return game_ ? game_->findCar(id) : nullptr; }
    // The rigid body behind an actor handle (car or ball), or null.
    RigidBody* bodyOf(Garage::ObjectId id);

    EmulatorOptions options_;
    CvarRegistry cvars_;
    Console console_;
    EventHooks hooks_;
    GameClock clock_;
    FramePacer pacer_;
    std::unique_ptr<PluginManager> plugins_;
    std::unique_ptr<GameEvent> game_;
    // The map and arena of the replay shown last: a match on a map we do not know is played on it.
    std::optional<std::pair<std::string, Arena>> lastReplayArena_;
    // Game events left during a step; they go at the start of the next one.
    std::vector<std::unique_ptr<GameEvent>> retired_;
    bool limitedBoost_ = true;
    bool goalsEnabled_ = true;
    std::vector<std::string> gameCommands_;
    struct Drawable {
        Garage::OwnerId owner;
        Garage::DrawableHandler handler;
    };
    std::vector<Drawable> drawables_;
    std::unique_ptr<Display> display_;
    std::uint64_t nextSerial_ = 1;
    std::uint64_t canvasFrame_ = 0;
    // The frame in progress: open between its plan and its rendering.
    bool frameOpen_ = false;
    int stepsLeftInFrame_ = 0;
    FramePlan framePlan_;
    float frameSpeed_ = 1.0f;
    std::vector<std::shared_ptr<GameWrapper>> gameWrappers_;
    std::vector<std::string> openMenus_;
    std::vector<std::string> hookCalls_;
    bool inImGuiFrame_ = false;
    std::vector<std::string> pendingMenuToggles_;
};

}  // namespace emu
