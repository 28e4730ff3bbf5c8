/*
 * Builds the emulated host from its options and wires its parts together: cvar errors and plugin
 * messages go to the console, and plugin attach and forget keep per-owner state (wrappers, hooks,
 * cvar handlers, timeouts, drawables) in step. Time moves in frames: continueFrame plans a frame's
 * physics steps from the pacer at the current game speed, runs them one at a time, and renders
 * once none are left; steps, frames and runFor are loops over it. A game event that is left is
 * parked in retired_ and destroyed at the start of the next physics step.
 */
#include "emulator/emulator.h"

#include <algorithm>
#include <cstdio>

#include "emulator/display.h"
#include "host/cvar_wrappers.h"
#include "host/game_wrapper.h"

namespace emu {

Emulator::Emulator(EmulatorOptions options)
    : options_(std::move(options)),
      console_(cvars_),
      hooks_(options_.secondHook) {
    // The cvar registry is a member built before the console, so its error hook is set here, once
    // the console exists.
    cvars_.onError = [this](const std::string& text) { console_.error(text); };
    cvars_.setSameValue(options_.sameValue);
    if (!options_.garageFolder.empty())
        cvars_.setPersistenceFile(options_.garageFolder / "cfg" / "persistent.cfg");
    console_.onEntry = [this](const TranscriptEntry& entry) {
        if (!options_.echo) return;
        switch (entry.kind) {
            case TranscriptEntry::Kind::Line: std::printf("> %s\n", entry.text.c_str()); break;
            // Command entries are not echoed; only typed lines, log lines and errors are printed.
            case TranscriptEntry::Kind::Command: break;
            case TranscriptEntry::Kind::Log: std::printf("%s\n", entry.text.c_str()); break;
            case TranscriptEntry::Kind::Error: std::printf("error: %s\n", entry.text.c_str()); break;
        }
        // Flushed after each entry so echoed output appears at once, even when stdout is a pipe.
        std::fflush(stdout);
    };
    PluginManager::Hooks pluginHooks;
    pluginHooks.attach = [this](Garage::Plugin::GaragePlugin& plugin, std::uint64_t owner) {
        // Each plugin gets wrappers tagged with its owner id; the game wrapper is also kept here
        // so forgetOwner can drop it.
        plugin.cvars = std::make_shared<CVarManagerWrapper>(owner);
        plugin.game = std::make_shared<GameWrapper>(owner);
        gameWrappers_.push_back(plugin.game);
    };
    pluginHooks.forget = [this](std::uint64_t owner) { forgetOwner(owner); };
    pluginHooks.error = [this](const std::string& text) { console_.error(text); };
    pluginHooks.log = [this](const std::string& text) { console_.log(text); };
    plugins_ = std::make_unique<PluginManager>(std::move(pluginHooks));
    plugins_->setPluginFolder(options_.pluginFolder);
    display_ = std::make_unique<Display>(options_.canvasSize);
    registerHostCommands();
    // The host pointer is published last, after commands and the display exist.
    Garage::setHost(this);
}

Emulator::~Emulator() {
    // Plugins unload while the game event still exists; the host pointer is cleared only if it
    // still names this emulator.
    plugins_->unloadAll();
    game_.reset();
    if (Garage::host() == this) Garage::setHost(nullptr);
}

// Plugins

bool Emulator::loadPlugin(const std::string& nameOrPath) { return plugins_->load(nameOrPath); }
bool Emulator::unloadPlugin(const std::string& name) { return plugins_->unload(name); }
void Emulator::addStandInPlugin(const std::string& name) { plugins_->addStandIn(name); }

// Drops everything an owner registered: hooks, cvar handlers, pending timeouts, drawables and game
// wrappers.
void Emulator::forgetOwner(Garage::OwnerId owner) {
    hooks_.unhookAllOf(owner);
    cvars_.removeHandlersOf(owner);
    clock_.cancelTimeoutsOf(owner);
    std::erase_if(drawables_, [owner](const Drawable& d) { return d.owner == owner; });
    std::erase_if(gameWrappers_, [owner](const auto& g) { return g->owner == owner; });
}

// Console

void Emulator::console(const std::string& line) { console_.execute(line, 0); }
bool Emulator::pressKey(const std::string& key) { return console_.pressKey(key); }

std::vector<std::string> Emulator::errors() const {
    std::vector<std::string> lines;
    for (const auto& entry : console_.transcript())
        if (entry.kind == TranscriptEntry::Kind::Error) lines.push_back(entry.text);
    return lines;
}

std::string Emulator::cvar(const std::string& name) const {
    const Cvar* cvar = cvars_.get(cvars_.find(name));
    // A missing variable and a variable holding empty text both give an empty string.
    return cvar == nullptr ? std::string() : cvar->value;
}

// Wraps the handler so each run is first recorded as its words joined by single spaces; a null
// handler only records.
void Emulator::registerGameCommand(const std::string& name, Console::CommandHandler handler) {
    console_.registerCommand(name, [this, handler = std::move(handler)](Owner caller,
                                                                       const std::vector<std::string>& words) {
        std::string command;
        for (const auto& word : words) command += (command.empty() ? "" : " ") + word;
        gameCommands_.push_back(command);
        if (handler) handler(caller, words);
    });
}

void Emulator::registerHostCommands() {
    console_.registerCommand("plugin", [this](Owner, const std::vector<std::string>& words) {
        // words[0] is the command name itself, so each form needs an exact word count.
        const std::string verb = words.size() > 1 ? words[1] : "";
        if (verb == "load" && words.size() == 3) {
            plugins_->load(words[2]);
        } else if (verb == "unload" && words.size() == 3) {
            plugins_->unload(words[2]);
        } else if (verb == "list" && words.size() == 2) {
            for (const auto& loaded : plugins_->loaded()) console_.log(loaded->name);
        } else {
            console_.error("usage: plugin load NAME | plugin unload NAME | plugin list");
        }
    });
    console_.registerCommand("togglemenu", [this](Owner, const std::vector<std::string>& words) {
        if (words.size() != 2) {
            console_.error("usage: togglemenu NAME");
            return;
        }
        // Asked for while windows draw themselves (a button in a menu): the menu
        // opens or closes once the overlay's frame is over, as a host's menus do.
        if (inImGuiFrame_) {
            pendingMenuToggles_.push_back(words[1]);
            return;
        }
        toggleMenu(words[1]);
    });
    // The game's own commands for the view; they have no effect on the emulated world.
    for (const char* name : {"default_right", "default_left", "default_up", "default_down"})
        registerGameCommand(name, nullptr);
    registerWorldCommands();
}

void Emulator::toggleMenu(const std::string& menuName) {
    // Only the first window with that menu name is toggled; the open list changes before
    // windowOpened or windowClosed runs, so isMenuOpen already reports the new state inside them.
    for (Garage::Plugin::PluginWindow* window : plugins_->windows()) {
        if (window->menuName() != menuName) continue;
        if (isMenuOpen(menuName)) {
            std::erase(openMenus_, menuName);
            window->windowClosed();
        } else {
            openMenus_.push_back(menuName);
            window->windowOpened();
        }
        return;
    }
    console_.error("togglemenu: no menu named " + menuName);
}

bool Emulator::isMenuOpen(const std::string& menuName) const {
    return std::find(openMenus_.begin(), openMenus_.end(), menuName) != openMenus_.end();
}

// Windows come in the plugin manager's order, not the order their menus were opened.
std::vector<Garage::Plugin::PluginWindow*> Emulator::openWindows() const {
    std::vector<Garage::Plugin::PluginWindow*> list;
    for (Garage::Plugin::PluginWindow* window : plugins_->windows())
        if (isMenuOpen(window->menuName())) list.push_back(window);
    return list;
}

// Time

void Emulator::physicsStep(double stepSeconds) {
    // Events retired during the previous step are destroyed here; then the game steps, hooks and
    // the test callback run, and only after them the clock advances and due timeouts fire.
    retired_.clear();
    if (game_) game_->step(stepSeconds);
    hooks_.raise(PhysicsStepEvent);
    if (afterPhysicsStep) afterPhysicsStep();
    clock_.advanceStep(stepSeconds);
    clock_.runDue();
}

bool Emulator::continueFrame() {
    if (!frameOpen_) {
        // The speed is fixed when a frame is planned, so a later change is detectable below.
        frameSpeed_ = gameSpeed();
        framePlan_ = pacer_.next(frameSpeed_);
        stepsLeftInFrame_ = framePlan_.steps;
        frameOpen_ = true;
    }
    const bool stepped = stepsLeftInFrame_ > 0;
    if (stepped) {
        --stepsLeftInFrame_;
        physicsStep(framePlan_.stepSeconds);
        // A new speed is not left to steps planned for the old one (a fast-forward's
        // long steps would pass into a keyframe window): the frame ends here.
        if (gameSpeed() != frameSpeed_) stepsLeftInFrame_ = 0;
    }
    // A frame planned with zero steps renders on its first call, which returns false.
    if (stepsLeftInFrame_ == 0) {
        frameOpen_ = false;
        renderFrame();
    }
    return stepped;
}

void Emulator::steps(int count) {
    // At a speed so low that a minute of frames brings no step, the request is refused, not left to hang.
    constexpr int MostFramesWithoutStep = 60 * replay::viewing::FramesPerSecond;
    int framesWithoutStep = 0;
    for (int done = 0; done < count;) {
        if (continueFrame()) {
            ++done;
            framesWithoutStep = 0;
        } else if (++framesWithoutStep > MostFramesWithoutStep) {
            char speed[32];
            std::snprintf(speed, sizeof speed, "%g", static_cast<double>(gameSpeed()));
            console_.error(std::string("steps: at game speed ") + speed + " no physics step runs; " +
                           std::to_string(count - done) + " steps not run");
            return;
        }
    }
}

void Emulator::frames(int count) {
    // A frame left half done by steps() is finished first and counts as one of the frames.
    for (int i = 0; i < count; ++i) {
        do continueFrame();
        while (frameOpen_);
    }
}

// Rounded to the nearest frame: 1.01 seconds is 60.6 frames, so 61 frames run.
void Emulator::runFor(double seconds) { frames(static_cast<int>(seconds * replay::viewing::FramesPerSecond + 0.5)); }

// The game event

void Emulator::enterGame(std::unique_ptr<GameEvent> event, const std::string& startEvent) {
    // The current event is retired first, not destroyed, in case this runs during a step.
    leaveGame();
    game_ = std::move(event);
    if (!startEvent.empty()) hooks_.raise(startEvent);
}

void Emulator::leaveGame() {
    if (game_) retired_.push_back(std::move(game_));
}

RigidBody* Emulator::bodyOf(Garage::ObjectId id) {
    if (!game_) return nullptr;
    // Cars are searched before balls.
    if (Car* car = game_->findCar(id)) return &car->body;
    if (Ball* ball = game_->findBall(id)) return &ball->body;
    return nullptr;
}

}  // namespace emu
