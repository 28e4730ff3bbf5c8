// The host interface the plugins call: console variables, events and
// timeouts, and the game's objects read and set through their handles.

#include "emulator/display.h"
#include "emulator/emulator.h"
#include "host/cvar_wrappers.h"
#include "host/game_wrapper.h"

namespace emu {

// Host interface: console variables, commands, log

Garage::ObjectId Emulator::registerCvar(Garage::OwnerId owner, const std::string& name,
                                        const std::string& defaultValue, const std::string& description, bool listed,
                                        bool hasMin, float min, bool hasMax, float max, bool persistent) {
    // The braced list fills the registry's record field by field in order, so its order has to
    // match that record's fields; the registry returns the handle that every later read, set and
    // handler goes through.
    return cvars_.registerCvar(owner, {name, defaultValue, description, listed, hasMin, min, hasMax, max, persistent});
}

Garage::ObjectId Emulator::findCvar(const std::string& name) { return cvars_.find(name); }

void Emulator::addOnValueChanged(Garage::OwnerId owner, Garage::ObjectId cvar, Garage::CvarChangedHandler handler) {
    // The registry calls back with a bare CvarId; the lambda turns that id into a CVarWrapper
    // carrying the owner who added the handler, and it keeps its own moved copy of the plugin's
    // handler.
    cvars_.addHandler(owner, cvar, [handler = std::move(handler), owner](const std::string& oldValue, CvarId id) {
        handler(oldValue, CVarWrapper(id, owner));
    });
}

std::string Emulator::cvarString(Garage::ObjectId cvar) {
    // A handle the registry does not know reads as an empty string rather than failing.
    const Cvar* c = cvars_.get(cvar);
    return c == nullptr ? std::string() : c->value;
}
// Numbers are read from the value parsed when it was set: plugins read variables at every physics step.
bool Emulator::cvarBool(Garage::ObjectId cvar) { return cvarFloat(cvar) != 0.0f; }
// This goes through the stored number, so an int read costs no parse; how the float becomes an int
// is left to CvarIntOf.
int Emulator::cvarInt(Garage::ObjectId cvar) { return CvarIntOf(cvarFloat(cvar)); }
float Emulator::cvarFloat(Garage::ObjectId cvar) {
    const Cvar* c = cvars_.get(cvar);
    // An unknown handle reads as 0, so cvarBool gives false and cvarInt gives CvarIntOf(0) for it.
    return c == nullptr ? 0.0f : c->number;
}
void Emulator::setCvar(Garage::ObjectId cvar, const std::string& value) { cvars_.set(cvar, value); }

// The trailing bool is ignored; the line runs in the console under the calling owner.
void Emulator::executeCommand(Garage::OwnerId owner, const std::string& line, bool) { console_.execute(line, owner); }
void Emulator::log(Garage::OwnerId owner, const std::string& text) { console_.log(text, owner); }

// Host interface: events, timeouts, drawables

void Emulator::hookEvent(Garage::OwnerId owner, const std::string& eventName, Garage::EventHandler handler) {
    // hookCalls_ keeps each hook and unhook as text in call order, for example hookEvent(owner,
    // "Tick") appends "hook Tick", and the entry is added even if the registry call changes
    // nothing.
    hookCalls_.push_back("hook " + eventName);
    hooks_.hook(owner, eventName, std::move(handler));
}

void Emulator::unhookEvent(Garage::OwnerId owner, const std::string& eventName) {
    hookCalls_.push_back("unhook " + eventName);
    hooks_.unhook(owner, eventName);
}

void Emulator::setTimeout(Garage::OwnerId owner, Garage::TimeoutHandler handler, float seconds) {
    // The game wrapper is looked up when the timeout fires, not when it is set, so a wrapper
    // created in between is found.
    clock_.setTimeout(owner, seconds, [this, owner, handler = std::move(handler)]() {
        GameWrapper* wrapper = nullptr;
        // If several wrappers share the owner the last one wins; if none matches, the handler gets
        // nullptr.
        for (const auto& g : gameWrappers_)
            if (g->owner == owner) wrapper = g.get();
        handler(wrapper);
    });
}

void Emulator::registerDrawable(Garage::OwnerId owner, Garage::DrawableHandler handler) {
    // Drawables are called in the order they were registered; renderFrame walks a copy of this
    // list, so registering one from inside a drawable only takes effect on the next frame.
    drawables_.push_back({owner, std::move(handler)});
}

// Host interface: where the game is

std::filesystem::path Emulator::garagePath() { return options_.garageFolder; }
bool Emulator::isInReplay() { return game_ && game_->kind == GameEvent::Kind::Replay; }
// Any kind that is not Replay counts as in game, so in free play both isInGame and isInFreeplay
// are true.
bool Emulator::isInGame() { return game_ && game_->kind != GameEvent::Kind::Replay; }
bool Emulator::isInFreeplay() { return game_ && game_->kind == GameEvent::Kind::Freeplay; }
// 0 is the null handle: it comes back whenever there is no game or the game is not of the asked
// kind.
Garage::ObjectId Emulator::gameEventAsReplay() { return isInReplay() ? game_->id : 0; }
Garage::ObjectId Emulator::gameEventAsServer() { return isInGame() ? game_->id : 0; }
Garage::ObjectId Emulator::currentGameState() { return game_ ? game_->id : 0; }
Garage::ObjectId Emulator::playerController() { return game_ ? game_->controllerObject() : 0; }
std::string Emulator::currentMap() { return game_ ? game_->mapName : std::string(); }
std::vector<std::shared_ptr<Garage::Plugin::LoadedPlugin>> Emulator::loadedPlugins() { return plugins_->loaded(); }

// Host interface: lists

int Emulator::listCount(Garage::ObjectId holder, Garage::ListKind kind) {
    // An unknown holder, or any holder while no game is open, gives an empty list.
    GameEvent* event = eventOf(holder);
    if (event == nullptr) return 0;
    switch (kind) {
        case Garage::ListKind::Cars: return static_cast<int>(event->cars.size());
        case Garage::ListKind::PRIs: return static_cast<int>(event->pris.size());
        case Garage::ListKind::Teams: return static_cast<int>(event->teams.size());
        case Garage::ListKind::Balls: return static_cast<int>(event->balls.size());
    }
    // Reached only when kind holds a value outside the four named ones.
    return 0;
}

// Called for every handle a plugin takes from a list, many times per physics step.
Garage::ObjectId Emulator::listGet(Garage::ObjectId holder, Garage::ListKind kind, int index) {
    GameEvent* event = eventOf(holder);
    // An unknown holder or a negative index gives the null handle.
    if (event == nullptr || index < 0) return 0;
    // The cast comes after the negative check, so -1 can never wrap to a huge index.
    const auto i = static_cast<std::size_t>(index);
    switch (kind) {
        // Car handles come from carHandleAt, while the other lists return the id stored on the
        // element.
        case Garage::ListKind::Cars: return i < event->cars.size() ? event->carHandleAt(i) : 0;
        case Garage::ListKind::PRIs: return i < event->pris.size() ? event->pris[i].id : 0;
        case Garage::ListKind::Teams: return i < event->teams.size() ? event->teams[i].id : 0;
        case Garage::ListKind::Balls: return i < event->balls.size() ? event->balls[i].id : 0;
    }
    return 0;
}

// Host interface: actors

Vector Emulator::actorLocation(Garage::ObjectId actor) {
    // Readers give a zero-initialized value for a handle that is not a body; the setters below do
    // nothing for one.
    const RigidBody* body = bodyOf(actor);
    return body != nullptr ? body->location : Vector{};
}
Vector Emulator::actorVelocity(Garage::ObjectId actor) {
    const RigidBody* body = bodyOf(actor);
    return body != nullptr ? body->velocity : Vector{};
}
Rotator Emulator::actorRotation(Garage::ObjectId actor) {
    const RigidBody* body = bodyOf(actor);
    return body != nullptr ? body->rotation : Rotator{};
}
Vector Emulator::actorAngularVelocity(Garage::ObjectId actor) {
    const RigidBody* body = bodyOf(actor);
    return body != nullptr ? body->angularVelocity : Vector{};
}
void Emulator::setActorLocation(Garage::ObjectId actor, Vector value) {
    if (RigidBody* body = bodyOf(actor)) body->location = value;
}
void Emulator::setActorVelocity(Garage::ObjectId actor, Vector value) {
    if (RigidBody* body = bodyOf(actor)) body->velocity = value;
}
void Emulator::setActorRotation(Garage::ObjectId actor, Rotator value) {
    if (RigidBody* body = bodyOf(actor)) body->rotation = value;
}
void Emulator::setActorAngularVelocity(Garage::ObjectId actor, Vector value, bool addToCurrent) {
    RigidBody* body = bodyOf(actor);
    if (body == nullptr) return;
    // Adding works per axis: a current (1, 2, 3) plus (0, 0, 1) gives (1, 2, 4).
    if (addToCurrent) {
        body->angularVelocity.X += value.X;
        body->angularVelocity.Y += value.Y;
        body->angularVelocity.Z += value.Z;
    } else {
        body->angularVelocity = value;
    }
}
std::uint8_t Emulator::actorTeamNum(Garage::ObjectId actor) {
    // A car answers with its own team; otherwise the handle is tried as a player record, and
    // anything else gets 255.
    if (const Car* car = carOf(actor)) return car->team;
    if (game_)
        if (const PlayerRecord* pri = game_->findPri(actor)) return static_cast<std::uint8_t>(pri->team);
    return 255;  // the game's "no team"
}
void Emulator::setActorHidden(Garage::ObjectId actor, int hidden) {
    // Any nonzero value hides the car.
    if (Car* car = carOf(actor)) car->hidden = hidden != 0;
}

// Host interface: vehicles and cars

std::uint8_t Emulator::vehicleReplicatedSteer(Garage::ObjectId car) {
    const Car* c = carOf(car);
    return c != nullptr ? c->steer : 0;
}
std::uint8_t Emulator::vehicleReplicatedThrottle(Garage::ObjectId car) {
    const Car* c = carOf(car);
    return c != nullptr ? c->throttle : 0;
}
unsigned long Emulator::vehicleReplicatedHandbrake(Garage::ObjectId car) {
    const Car* c = carOf(car);
    // The flag comes back as 1 or 0 in the unsigned long the interface uses.
    return c != nullptr && c->handbrake ? 1 : 0;
}
Garage::ObjectId Emulator::vehicleBoostComponent(Garage::ObjectId car) {
    const Car* c = carOf(car);
    // Boost has no state of its own here: this handle is resolved back to its car by
    // findCarOfBoost in boostAmount and setBoostAmount.
    return c != nullptr ? c->boostId() : 0;
}
Garage::ObjectId Emulator::vehiclePri(Garage::ObjectId car) {
    const Car* c = carOf(car);
    return c != nullptr ? c->pri : 0;
}
std::string Emulator::carOwnerName(Garage::ObjectId car) {
    const Car* c = carOf(car);
    return c != nullptr ? c->ownerName : std::string();
}
int Emulator::carLoadoutBody(Garage::ObjectId car) {
    const Car* c = carOf(car);
    return c != nullptr ? c->loadoutBody : 0;
}
bool Emulator::carIsBoostCheap(Garage::ObjectId car) {
    const Car* c = carOf(car);
    return c != nullptr && c->boostCheap;
}
void Emulator::carSetHandbrakeOverride(Garage::ObjectId car, unsigned long on) {
    // Any nonzero value turns the override on.
    if (Car* c = carOf(car)) c->handbrakeOverride = on != 0;
}
void Emulator::carForceBoost(Garage::ObjectId car, bool on) {
    if (Car* c = carOf(car)) c->forcedBoost = on;
}

// Host interface: boost, player records, teams

float Emulator::boostAmount(Garage::ObjectId boost) {
    // The amount lives on the car that owns the boost handle, so an unknown handle reads 0 and is
    // not set.
    const Car* car = game_ ? game_->findCarOfBoost(boost) : nullptr;
    return car != nullptr ? car->boostAmount : 0.0f;
}
void Emulator::setBoostAmount(Garage::ObjectId boost, float amount) {
    if (Car* car = game_ ? game_->findCarOfBoost(boost) : nullptr) car->boostAmount = amount;
}
int Emulator::priBallTouches(Garage::ObjectId pri) {
    const PlayerRecord* p = game_ ? game_->findPri(pri) : nullptr;
    return p != nullptr ? p->ballTouches : 0;
}
void Emulator::priServerChangeTeam(Garage::ObjectId pri, int team) {
    // This takes a team index, while priSetPlayerTeam takes a team handle and converts it through
    // findTeam.
    if (game_) game_->setPlayerTeam(pri, team);
}
void Emulator::priSetPlayerTeam(Garage::ObjectId pri, Garage::ObjectId team) {
    const Team* t = game_ ? game_->findTeam(team) : nullptr;
    // An unknown team handle changes nothing.
    if (t != nullptr) game_->setPlayerTeam(pri, t->index);
}
int Emulator::teamScore(Garage::ObjectId team) {
    const Team* t = game_ ? game_->findTeam(team) : nullptr;
    return t != nullptr ? t->score : 0;
}

// Host interface: game events

int Emulator::eventRoundCountdown(Garage::ObjectId event) {
    const GameEvent* e = eventOf(event);
    return e != nullptr ? e->roundCountdown : 0;
}
Garage::ObjectId Emulator::eventPlaylist(Garage::ObjectId event) {
    const GameEvent* e = eventOf(event);
    return e != nullptr ? e->playlistObject() : 0;
}
void Emulator::eventSetRandomizedBotLoadouts(Garage::ObjectId event, bool on) {
    if (GameEvent* e = eventOf(event)) e->randomizedBotLoadouts = on;
}
Garage::ObjectId Emulator::eventLocalPrimaryPlayer(Garage::ObjectId event) {
    const GameEvent* e = eventOf(event);
    return e != nullptr ? e->controllerObject() : 0;
}
void Emulator::eventBroadcastCountdown(Garage::ObjectId event, int number) {
    if (GameEvent* e = eventOf(event)) e->broadcastCountdown(number);
}
void Emulator::eventBroadcastGo(Garage::ObjectId event) {
    if (GameEvent* e = eventOf(event)) e->broadcastGo();
}
int Emulator::serverSecondsRemaining(Garage::ObjectId server) {
    const GameEvent* e = eventOf(server);
    return e != nullptr ? e->secondsRemaining : 0;
}
Garage::ObjectId Emulator::serverBall(Garage::ObjectId server) {
    const GameEvent* e = eventOf(server);
    // The first ball stands for the server's ball; with no balls the null handle comes back.
    return e != nullptr && !e->balls.empty() ? e->balls.front().id : 0;
}
float Emulator::serverGameSpeed(Garage::ObjectId server) {
    const GameEvent* e = eventOf(server);
    return e != nullptr ? e->gameSpeed : 0.0f;
}
void Emulator::serverSetGameSpeed(Garage::ObjectId server, float speed) {
    if (GameEvent* e = eventOf(server)) e->gameSpeed = speed;
}
void Emulator::serverSpawnBot(Garage::ObjectId server, int body, const std::string& name) {
    if (GameEvent* e = eventOf(server)) e->spawnBot(body, name);
}
int Emulator::serverTotalScore(Garage::ObjectId server) {
    const GameEvent* e = eventOf(server);
    return e != nullptr ? e->totalScore() : 0;
}
void Emulator::serverSetScoreAndTime(Garage::ObjectId server, Garage::ObjectId, int team0Score, int team1Score,
                                     int secondsRemaining, bool, bool) {
    // The second handle and the two trailing flags are ignored; only the two scores and the
    // seconds are passed on.
    if (GameEvent* e = eventOf(server)) e->setScoreAndTime(team0Score, team1Score, secondsRemaining);
}
void Emulator::serverSetLobbyEndCountdown(Garage::ObjectId server, int seconds) {
    if (GameEvent* e = eventOf(server)) e->lobbyEndCountdown = seconds;
}
void Emulator::serverResetPickups(Garage::ObjectId server) {
    if (GameEvent* e = eventOf(server)) e->resetPickups();
}
int Emulator::playlistId(Garage::ObjectId playlist) {
    // The playlist id is given only for the handle of the current game's playlist object.
    return game_ && game_->playlistObject() == playlist ? game_->playlistId : 0;
}

// Host interface: the replay shown

Garage::ObjectId Emulator::replayOfEvent(Garage::ObjectId replayServer) {
    const GameEvent* e = eventOf(replayServer);
    // Only a replay event has a replay object; any other event gives the null handle.
    return e != nullptr && e->kind == GameEvent::Kind::Replay ? e->replayObject() : 0;
}
int Emulator::replayFps(Garage::ObjectId replayServer) {
    const GameEvent* e = eventOf(replayServer);
    return e != nullptr ? e->replayFps() : 0;
}
int Emulator::replayCurrentFrame(Garage::ObjectId replayServer) {
    const GameEvent* e = eventOf(replayServer);
    return e != nullptr ? e->currentFrame() : 0;
}
float Emulator::replayCurrentTime(Garage::ObjectId replayServer) {
    const GameEvent* e = eventOf(replayServer);
    return e != nullptr ? static_cast<float>(e->currentTime()) : 0.0f;
}
void Emulator::replaySkipToFrame(Garage::ObjectId replayServer, int frame) {
    if (GameEvent* e = eventOf(replayServer)) e->skipToFrame(frame);
}
int Emulator::replayNumFrames(Garage::ObjectId replay) {
    // The handle must be the current game's replay object; any other handle counts as having no
    // frames.
    return game_ && game_->replayObject() == replay ? game_->numFrames() : 0;
}
float Emulator::replayFrameTime(Garage::ObjectId replay, int frame) {
    return game_ && game_->replayObject() == replay ? static_cast<float>(game_->frameTime(frame)) : 0.0f;
}
void Emulator::replayExport(Garage::ObjectId replay, const std::filesystem::path& path) {
    if (!game_ || game_->replayObject() != replay) return;
    std::string error;
    // Failure is not returned to the plugin; it is only reported on the console with the path and
    // the reason.
    if (!game_->exportReplay(path, error)) console_.error("cannot export the replay to " + path.string() + ": " + error);
}

// Host interface: the local player

ControllerInput Emulator::controllerVehicleInput(Garage::ObjectId controller) {
    // Only the current game's controller handle gets the user's input; any other handle gets a
    // default input.
    return game_ && game_->controllerObject() == controller ? game_->userInput : ControllerInput{};
}

// Host interface: canvas

Vector2 Emulator::canvasSize(Garage::ObjectId) { return display_->canvas().GetSize(); }
// The canvas handle is ignored here and in the drawing calls below, so every drawable draws on the
// display's single canvas.
void Emulator::canvasSetColorBytes(Garage::ObjectId, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    display_->canvas().SetColor(r, g, b, a);
}
void Emulator::canvasSetColorLinear(Garage::ObjectId, LinearColor rgba255) { display_->canvas().SetColor(rgba255); }
void Emulator::canvasSetPosition(Garage::ObjectId, Vector2 at) { display_->canvas().SetPosition(at); }
void Emulator::canvasDrawLine(Garage::ObjectId, Vector2 from, Vector2 to, float width) {
    display_->canvas().DrawLine(from, to, width);
}
void Emulator::canvasFillTriangle(Garage::ObjectId, Vector2 a, Vector2 b, Vector2 c, LinearColor rgba255) {
    display_->canvas().FillTriangle(a, b, c, rgba255);
}
void Emulator::canvasDrawString(Garage::ObjectId, const std::string& text, float xScale, float yScale,
                                bool dropShadow, bool wrap) {
    display_->canvas().DrawString(text, xScale, yScale, dropShadow, wrap);
}

}  // namespace emu
