// The host library: forwards every wrapper operation to the host in charge.

#include "host/cvar_wrappers.h"
#include "host/game_wrapper.h"
#include "host/host_interface.h"
#include "host/plugin.h"
#include "host/wrappers.h"

namespace Garage {

namespace {
// Starts null, so until setHost is called every wrapper below answers its default (zero, empty or
// false) and every setter, command and hook is dropped without a word.
HostInterface* currentHost = nullptr;
}

// Defined in the library because the header only declares the destructor; hosts derive from the
// interface and are destroyed through it.
HostInterface::~HostInterface() = default;

// Only the pointer is stored: the library neither owns nor deletes the host, and setting nullptr
// again puts every wrapper back to answering defaults.
void setHost(HostInterface* h) { currentHost = h; }
// Each wrapper calls this twice, once to test and once to forward, so the host must not change
// between the two, as from another thread.
HostInterface* host() { return currentHost; }

}  // namespace Garage

using Garage::host;
using Garage::ListKind;

// Actors

Vector ActorWrapper::GetLocation() const { return IsNull() ? Vector{} : host()->actorLocation(memoryAddress); }
// Like every getter here, a null handle answers a value-initialised default instead of reaching
// the host: a zero vector.
Vector ActorWrapper::GetVelocity() const { return IsNull() ? Vector{} : host()->actorVelocity(memoryAddress); }
Rotator ActorWrapper::GetRotation() const { return IsNull() ? Rotator{} : host()->actorRotation(memoryAddress); }
Vector ActorWrapper::GetAngularVelocity() const {
    return IsNull() ? Vector{} : host()->actorAngularVelocity(memoryAddress);
}
void ActorWrapper::SetLocation(Vector value) {
    if (!IsNull()) host()->setActorLocation(memoryAddress, value);
}
void ActorWrapper::SetVelocity(Vector value) {
    if (!IsNull()) host()->setActorVelocity(memoryAddress, value);
}
void ActorWrapper::SetRotation(Rotator value) {
    if (!IsNull()) host()->setActorRotation(memoryAddress, value);
}
// addToCurrent goes to the host unchanged; whether the value replaces or adds to the spin is the
// host's to decide.
void ActorWrapper::SetAngularVelocity(Vector value, bool addToCurrent) {
    if (!IsNull()) host()->setActorAngularVelocity(memoryAddress, value, addToCurrent);
}
// A null actor answers 0, the same number as the first team, so a caller cannot tell a missing
// actor from one on team 0 by this alone.
std::uint8_t ActorWrapper::GetTeamNum2() const { return IsNull() ? 0 : host()->actorTeamNum(memoryAddress); }
void ActorWrapper::SetHidden2(int hidden) {
    if (!IsNull()) host()->setActorHidden(memoryAddress, hidden);
}

// Teams and player records

int TeamInfoWrapper::GetScore() const { return IsNull() ? 0 : host()->teamScore(memoryAddress); }
// Only the team's id crosses over; the host resolves both ids.
void PriXWrapper::SetPlayerTeam(TeamInfoWrapper team) {
    if (!IsNull()) host()->priSetPlayerTeam(memoryAddress, team.memoryAddress);
}
int PriWrapper::GetBallTouches() const { return IsNull() ? 0 : host()->priBallTouches(memoryAddress); }
void PriWrapper::ServerChangeTeam(int team) {
    if (!IsNull()) host()->priServerChangeTeam(memoryAddress, team);
}

// Boost

float BoostWrapper::GetCurrentBoostAmount() const { return IsNull() ? 0.0f : host()->boostAmount(memoryAddress); }
void BoostWrapper::SetBoostAmount(float amount) {
    if (!IsNull()) host()->setBoostAmount(memoryAddress, amount);
}

// Vehicles and cars

std::uint8_t VehicleWrapper::GetReplicatedSteer() const {
    return IsNull() ? 0 : host()->vehicleReplicatedSteer(memoryAddress);
}
std::uint8_t VehicleWrapper::GetReplicatedThrottle() const {
    return IsNull() ? 0 : host()->vehicleReplicatedThrottle(memoryAddress);
}
unsigned long VehicleWrapper::GetbReplicatedHandbrake() const {
    return IsNull() ? 0 : host()->vehicleReplicatedHandbrake(memoryAddress);
}
// A null vehicle yields a wrapper of id 0, so a chain such as
// car.GetBoostComponent().GetCurrentBoostAmount() ends in 0.0f without any check in between.
BoostWrapper VehicleWrapper::GetBoostComponent() const {
    return BoostWrapper(IsNull() ? 0 : host()->vehicleBoostComponent(memoryAddress));
}
// Same pattern as the boost component: a null vehicle gives a null record, whose getters then
// answer 0.
PriWrapper VehicleWrapper::GetPRI() const { return PriWrapper(IsNull() ? 0 : host()->vehiclePri(memoryAddress)); }
std::string CarWrapper::GetOwnerName() const { return IsNull() ? std::string() : host()->carOwnerName(memoryAddress); }
int CarWrapper::GetLoadoutBody() const { return IsNull() ? 0 : host()->carLoadoutBody(memoryAddress); }
// The && stops at a null car, so the host is never asked and the answer is false.
bool CarWrapper::IsBoostCheap() const { return !IsNull() && host()->carIsBoostCheap(memoryAddress); }
void CarWrapper::SetbOverrideHandbrakeOn(unsigned long on) {
    if (!IsNull()) host()->carSetHandbrakeOverride(memoryAddress, on);
}
void CarWrapper::ForceBoost(bool on) {
    if (!IsNull()) host()->carForceBoost(memoryAddress, on);
}

// The local player

ControllerInput PlayerControllerWrapper::GetVehicleInput() const {
    return IsNull() ? ControllerInput{} : host()->controllerVehicleInput(memoryAddress);
}

// Playlists and replays

int GameSettingPlaylistWrapper::GetPlaylistId() const { return IsNull() ? 0 : host()->playlistId(memoryAddress); }
int ReplayWrapper::GetNumFrames() const { return IsNull() ? 0 : host()->replayNumFrames(memoryAddress); }
// The result is 0.0f for a null replay and, by the host's rule, for a frame the replay lacks; the
// first frame is also at 0, so 0 alone does not prove the frame exists.
float ReplayWrapper::GetFrameTime(int frame) const {
    return IsNull() ? 0.0f : host()->replayFrameTime(memoryAddress, frame);
}
void ReplayWrapper::ExportReplay(const std::filesystem::path& path) {
    if (!IsNull()) host()->replayExport(memoryAddress, path);
}

// Game events

ArrayWrapper<CarWrapper> GameEventWrapper::GetCars() const {
    // No host call is made here: the list keeps the holder's id and its kind, and its count and
    // items are fetched later through listCount and listGet; a null event passes holder 0.
    return {IsNull() ? 0 : memoryAddress, ListKind::Cars};
}
ArrayWrapper<PriWrapper> GameEventWrapper::GetPRIs() const {
    return {IsNull() ? 0 : memoryAddress, ListKind::PRIs};
}
GameSettingPlaylistWrapper GameEventWrapper::GetPlaylist() const {
    return GameSettingPlaylistWrapper(IsNull() ? 0 : host()->eventPlaylist(memoryAddress));
}
int GameEventWrapper::GetReplicatedRoundCountDownNumber() const {
    return IsNull() ? 0 : host()->eventRoundCountdown(memoryAddress);
}
// The host takes a bool: any nonzero value, 1 or 2 alike, turns randomised loadouts on.
void GameEventWrapper::SetbRandomizedBotLoadouts(unsigned long on) {
    if (!IsNull()) host()->eventSetRandomizedBotLoadouts(memoryAddress, on != 0);
}
PlayerControllerWrapper GameEventWrapper::GetLocalPrimaryPlayer() const {
    return PlayerControllerWrapper(IsNull() ? 0 : host()->eventLocalPrimaryPlayer(memoryAddress));
}
void GameEventWrapper::BroadcastCountdownMessage(int number) {
    if (!IsNull()) host()->eventBroadcastCountdown(memoryAddress, number);
}
void GameEventWrapper::BroadcastGoMessage() {
    if (!IsNull()) host()->eventBroadcastGo(memoryAddress);
}
ArrayWrapper<TeamWrapper> TeamGameEventWrapper::GetTeams() const {
    return {IsNull() ? 0 : memoryAddress, ListKind::Teams};
}

int ServerWrapper::GetSecondsRemaining() const { return IsNull() ? 0 : host()->serverSecondsRemaining(memoryAddress); }
ArrayWrapper<BallWrapper> ServerWrapper::GetGameBalls() const {
    return {IsNull() ? 0 : memoryAddress, ListKind::Balls};
}
BallWrapper ServerWrapper::GetBall() const { return BallWrapper(IsNull() ? 0 : host()->serverBall(memoryAddress)); }
float ServerWrapper::GetGameSpeed() const { return IsNull() ? 0.0f : host()->serverGameSpeed(memoryAddress); }
void ServerWrapper::SetGameSpeed(float speed) {
    if (!IsNull()) host()->serverSetGameSpeed(memoryAddress, speed);
}
void ServerWrapper::SpawnBot(int body, std::string name) {
    if (!IsNull()) host()->serverSpawnBot(memoryAddress, body, name);
}
int ServerWrapper::GetTotalScore() const { return IsNull() ? 0 : host()->serverTotalScore(memoryAddress); }
void ServerWrapper::SetScoreAndTime(PlayerControllerWrapper controller, int team0Score, int team1Score,
                                    int secondsRemaining, bool resetTime, bool resetScore) {
    // The controller's id is passed as it stands, together with both scores and the two reset
    // flags.
    if (!IsNull())
        host()->serverSetScoreAndTime(memoryAddress, controller.memoryAddress, team0Score, team1Score,
                                      secondsRemaining, resetTime, resetScore);
}
void ServerWrapper::SetLobbyEndCountdown(int seconds) {
    if (!IsNull()) host()->serverSetLobbyEndCountdown(memoryAddress, seconds);
}
void ServerWrapper::ResetPickups() {
    if (!IsNull()) host()->serverResetPickups(memoryAddress);
}

ReplayWrapper ReplayServerWrapper::GetReplay() const {
    // The replay is a separate object from the replay server; a null server gives a null replay,
    // so GetNumFrames on it answers 0.
    return ReplayWrapper(IsNull() ? 0 : host()->replayOfEvent(memoryAddress));
}
int ReplayServerWrapper::GetReplayFPS() const { return IsNull() ? 0 : host()->replayFps(memoryAddress); }
int ReplayServerWrapper::GetCurrentReplayFrame() const {
    return IsNull() ? 0 : host()->replayCurrentFrame(memoryAddress);
}
float ReplayServerWrapper::GetCurrentReplayTime() const {
    return IsNull() ? 0.0f : host()->replayCurrentTime(memoryAddress);
}
void ReplayServerWrapper::SkipToFrame(int frame) {
    if (!IsNull()) host()->replaySkipToFrame(memoryAddress, frame);
}

// Canvas

Vector2 CanvasWrapper::GetSize() const { return IsNull() ? Vector2{} : host()->canvasSize(memoryAddress); }
void CanvasWrapper::SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    if (!IsNull()) host()->canvasSetColorBytes(memoryAddress, r, g, b, a);
}
void CanvasWrapper::SetColor(LinearColor rgba255) {
    if (!IsNull()) host()->canvasSetColorLinear(memoryAddress, rgba255);
}
void CanvasWrapper::SetPosition(Vector2 at) {
    if (!IsNull()) host()->canvasSetPosition(memoryAddress, at);
}
void CanvasWrapper::DrawLine(Vector2 from, Vector2 to, float width) {
    if (!IsNull()) host()->canvasDrawLine(memoryAddress, from, to, width);
}
void CanvasWrapper::FillTriangle(Vector2 a, Vector2 b, Vector2 c, LinearColor rgba255) {
    if (!IsNull()) host()->canvasFillTriangle(memoryAddress, a, b, c, rgba255);
}
void CanvasWrapper::DrawString(const std::string& text, float xScale, float yScale, bool dropShadow, bool wrap) {
    if (!IsNull()) host()->canvasDrawString(memoryAddress, text, xScale, yScale, dropShadow, wrap);
}
// A null canvas sees nothing: depth 0.
Vector CanvasWrapper::Project(Vector location) const {
    return IsNull() ? Vector{} : host()->canvasProject(memoryAddress, location);
}

// Console variables

void CVarWrapper::addOnValueChanged(Garage::CvarChangedHandler handler) {
    // The handler is moved into the host and filed under the owner recorded when the variable was
    // found or registered; a default-made wrapper is null and stores nothing.
    if (!IsNull()) host()->addOnValueChanged(owner, id, std::move(handler));
}
std::string CVarWrapper::getStringValue() const { return IsNull() ? std::string() : host()->cvarString(id); }
bool CVarWrapper::getBoolValue() const { return !IsNull() && host()->cvarBool(id); }
int CVarWrapper::getIntValue() const { return IsNull() ? 0 : host()->cvarInt(id); }
float CVarWrapper::getFloatValue() const { return IsNull() ? 0.0f : host()->cvarFloat(id); }
void CVarWrapper::setValue(int value) {
    // Every setter sends text: 3 becomes "3", and the float overload below uses std::to_string, so
    // 0.5f is sent as "0.500000".
    if (!IsNull()) host()->setCvar(id, std::to_string(value));
}
void CVarWrapper::setValue(float value) {
    if (!IsNull()) host()->setCvar(id, std::to_string(value));
}
void CVarWrapper::setValue(const std::string& value) {
    if (!IsNull()) host()->setCvar(id, value);
}

// Without a host the result is a default wrapper with id 0, which IsNull reports, so later reads
// on it answer defaults.
CVarWrapper CVarManagerWrapper::registerCvar(const std::string& name, const std::string& defaultValue,
                                             const std::string& description, bool listed, bool hasMin, float min,
                                             bool hasMax, float max, bool persistent) {
    if (host() == nullptr) return CVarWrapper();
    return CVarWrapper(host()->registerCvar(owner, name, defaultValue, description, listed, hasMin, min, hasMax, max,
                                            persistent),
                       owner);
}
CVarWrapper CVarManagerWrapper::getCvar(const std::string& name) {
    // The wrapper carries this manager's owner, so handlers added through it are filed under that
    // owner; it is null when there is no host or findCvar answers 0.
    return host() == nullptr ? CVarWrapper() : CVarWrapper(host()->findCvar(name), owner);
}
void CVarManagerWrapper::executeCommand(const std::string& line, bool log) {
    // Without a host the line is dropped; when a host is present, lines run in the order they are
    // issued, which the guard relies on when it sets the capture variable to 0 and then sends a
    // line setting it to 1.
    if (host() != nullptr) host()->executeCommand(owner, line, log);
}
void CVarManagerWrapper::log(const std::string& text) {
    if (host() != nullptr) host()->log(owner, text);
}

// The game

std::vector<std::shared_ptr<Garage::Plugin::LoadedPlugin>> PluginManagerWrapper::GetLoadedPlugins() const {
    // No host means an empty list, so IncompatiblePluginGuard::CheckIncompatiblePlugins finds no
    // match, clears its pending prompt and returns true.
    return host() == nullptr ? std::vector<std::shared_ptr<Garage::Plugin::LoadedPlugin>>() : host()->loadedPlugins();
}

void GameWrapper::HookEvent(const std::string& eventName, Garage::EventHandler handler) {
    // Hooks, timeouts and drawables are filed under this wrapper's owner, so UnhookEvent removes
    // only this plugin's callbacks for the event.
    if (host() != nullptr) host()->hookEvent(owner, eventName, std::move(handler));
}
void GameWrapper::UnhookEvent(const std::string& eventName) {
    if (host() != nullptr) host()->unhookEvent(owner, eventName);
}
void GameWrapper::SetTimeout(Garage::TimeoutHandler handler, float seconds) {
    if (host() != nullptr) host()->setTimeout(owner, std::move(handler), seconds);
}
void GameWrapper::RegisterDrawable(Garage::DrawableHandler handler) {
    if (host() != nullptr) host()->registerDrawable(owner, std::move(handler));
}
std::filesystem::path GameWrapper::GetGaragePath() {
    // Static, so only the global host is consulted; without one the answer is an empty path.
    return host() == nullptr ? std::filesystem::path() : host()->garagePath();
}
// The && means no host counts as not in a replay, not in a game and not in freeplay.
bool GameWrapper::IsInReplay() const { return host() != nullptr && host()->isInReplay(); }
bool GameWrapper::IsInGame() const { return host() != nullptr && host()->isInGame(); }
bool GameWrapper::IsInFreeplay() const { return host() != nullptr && host()->isInFreeplay(); }
ReplayServerWrapper GameWrapper::GetGameEventAsReplay() const {
    // These game queries wrap whatever id the host answers; with no host they give a null wrapper
    // whose calls answer defaults.
    return ReplayServerWrapper(host() == nullptr ? 0 : host()->gameEventAsReplay());
}
ServerWrapper GameWrapper::GetGameEventAsServer() const {
    return ServerWrapper(host() == nullptr ? 0 : host()->gameEventAsServer());
}
ServerWrapper GameWrapper::GetCurrentGameState() const {
    return ServerWrapper(host() == nullptr ? 0 : host()->currentGameState());
}
PlayerControllerWrapper GameWrapper::GetPlayerController() const {
    return PlayerControllerWrapper(host() == nullptr ? 0 : host()->playerController());
}
std::string GameWrapper::GetCurrentMap() const { return host() == nullptr ? std::string() : host()->currentMap(); }
// The manager holds no state: its one call goes straight to host(), so an empty object is enough,
// and no owner is needed to list loaded plugins.
PluginManagerWrapper GameWrapper::GetPluginManager() const { return {}; }
