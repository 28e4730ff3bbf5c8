#pragma once
// The one interface a host implements. Every wrapper handle a plugin holds is an
// object id; its operations forward here. Id 0 is the null handle and never
// reaches the host: wrappers answer defaults and ignore setters for it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/export.h"
#include "host/value_types.h"

class CVarWrapper;
class CanvasWrapper;
class GameWrapper;

namespace Garage::Plugin {
struct LoadedPlugin;
}

namespace Garage {

using ObjectId = std::uint64_t;
// Which plugin (or the host itself, 0) asks: hooks, variables and timeouts belong to it.
using OwnerId = std::uint64_t;

using CvarChangedHandler = std::function<void(std::string, CVarWrapper)>;
using EventHandler = std::function<void(std::string)>;
using TimeoutHandler = std::function<void(GameWrapper*)>;
using DrawableHandler = std::function<void(CanvasWrapper)>;

// Lists a game object holds, read through ArrayWrapper.
enum class ListKind : std::uint8_t { Cars, PRIs, Teams, Balls };

class GARAGE_HOST_API HostInterface {
public:
    virtual ~HostInterface();

    // Console variables, commands, log
    virtual ObjectId registerCvar(OwnerId owner, const std::string& name, const std::string& defaultValue,
                                  const std::string& description, bool listed, bool hasMin, float min,
                                  bool hasMax, float max, bool persistent) = 0;
    virtual ObjectId findCvar(const std::string& name) = 0;
    virtual void addOnValueChanged(OwnerId owner, ObjectId cvar, CvarChangedHandler handler) = 0;
    virtual std::string cvarString(ObjectId cvar) = 0;
    virtual bool cvarBool(ObjectId cvar) = 0;
    virtual int cvarInt(ObjectId cvar) = 0;
    virtual float cvarFloat(ObjectId cvar) = 0;
    virtual void setCvar(ObjectId cvar, const std::string& value) = 0;
    virtual void executeCommand(OwnerId owner, const std::string& line, bool log) = 0;
    virtual void log(OwnerId owner, const std::string& text) = 0;

    // Events, timeouts, drawables
    virtual void hookEvent(OwnerId owner, const std::string& eventName, EventHandler handler) = 0;
    virtual void unhookEvent(OwnerId owner, const std::string& eventName) = 0;
    virtual void setTimeout(OwnerId owner, TimeoutHandler handler, float seconds) = 0;
    virtual void registerDrawable(OwnerId owner, DrawableHandler handler) = 0;

    // Where the game is
    virtual std::filesystem::path garagePath() = 0;
    virtual bool isInReplay() = 0;
    virtual bool isInGame() = 0;
    virtual bool isInFreeplay() = 0;
    virtual ObjectId gameEventAsReplay() = 0;
    virtual ObjectId gameEventAsServer() = 0;
    virtual ObjectId currentGameState() = 0;
    virtual ObjectId playerController() = 0;
    virtual std::string currentMap() = 0;
    virtual std::vector<std::shared_ptr<Plugin::LoadedPlugin>> loadedPlugins() = 0;

    // Lists held by a game object
    virtual int listCount(ObjectId holder, ListKind kind) = 0;
    virtual ObjectId listGet(ObjectId holder, ListKind kind, int index) = 0;

    // Actors
    virtual Vector actorLocation(ObjectId actor) = 0;
    virtual Vector actorVelocity(ObjectId actor) = 0;
    virtual Rotator actorRotation(ObjectId actor) = 0;
    virtual Vector actorAngularVelocity(ObjectId actor) = 0;
    virtual void setActorLocation(ObjectId actor, Vector value) = 0;
    virtual void setActorVelocity(ObjectId actor, Vector value) = 0;
    virtual void setActorRotation(ObjectId actor, Rotator value) = 0;
    virtual void setActorAngularVelocity(ObjectId actor, Vector value, bool addToCurrent) = 0;
    virtual std::uint8_t actorTeamNum(ObjectId actor) = 0;
    virtual void setActorHidden(ObjectId actor, int hidden) = 0;

    // Vehicles and cars
    virtual std::uint8_t vehicleReplicatedSteer(ObjectId car) = 0;
    virtual std::uint8_t vehicleReplicatedThrottle(ObjectId car) = 0;
    virtual unsigned long vehicleReplicatedHandbrake(ObjectId car) = 0;
    virtual ObjectId vehicleBoostComponent(ObjectId car) = 0;
    virtual ObjectId vehiclePri(ObjectId car) = 0;
    virtual std::string carOwnerName(ObjectId car) = 0;
    virtual int carLoadoutBody(ObjectId car) = 0;
    virtual bool carIsBoostCheap(ObjectId car) = 0;
    virtual void carSetHandbrakeOverride(ObjectId car, unsigned long on) = 0;
    virtual void carForceBoost(ObjectId car, bool on) = 0;

    // Boost components
    virtual float boostAmount(ObjectId boost) = 0;
    virtual void setBoostAmount(ObjectId boost, float amount) = 0;

    // Player records and teams
    virtual int priBallTouches(ObjectId pri) = 0;
    virtual void priServerChangeTeam(ObjectId pri, int team) = 0;
    virtual void priSetPlayerTeam(ObjectId pri, ObjectId team) = 0;
    virtual int teamScore(ObjectId team) = 0;

    // Game events: the replay's, or the running match's
    virtual int eventRoundCountdown(ObjectId event) = 0;
    virtual ObjectId eventPlaylist(ObjectId event) = 0;
    virtual void eventSetRandomizedBotLoadouts(ObjectId event, bool on) = 0;
    virtual ObjectId eventLocalPrimaryPlayer(ObjectId event) = 0;
    virtual void eventBroadcastCountdown(ObjectId event, int number) = 0;
    virtual void eventBroadcastGo(ObjectId event) = 0;
    virtual int serverSecondsRemaining(ObjectId server) = 0;
    virtual ObjectId serverBall(ObjectId server) = 0;
    virtual float serverGameSpeed(ObjectId server) = 0;
    virtual void serverSetGameSpeed(ObjectId server, float speed) = 0;
    virtual void serverSpawnBot(ObjectId server, int body, const std::string& name) = 0;
    virtual int serverTotalScore(ObjectId server) = 0;
    virtual void serverSetScoreAndTime(ObjectId server, ObjectId controller, int team0Score, int team1Score,
                                       int secondsRemaining, bool resetTime, bool resetScore) = 0;
    virtual void serverSetLobbyEndCountdown(ObjectId server, int seconds) = 0;
    virtual void serverResetPickups(ObjectId server) = 0;
    virtual int playlistId(ObjectId playlist) = 0;

    // The replay shown in the viewer
    virtual ObjectId replayOfEvent(ObjectId replayServer) = 0;
    virtual int replayFps(ObjectId replayServer) = 0;
    virtual int replayCurrentFrame(ObjectId replayServer) = 0;
    // Seconds of replay from its first frame to the moment the viewer shows (between frames too).
    virtual float replayCurrentTime(ObjectId replayServer) = 0;
    virtual void replaySkipToFrame(ObjectId replayServer, int frame) = 0;
    virtual int replayNumFrames(ObjectId replay) = 0;
    // When a frame was recorded, in seconds from the first frame; 0 for a frame the replay lacks.
    virtual float replayFrameTime(ObjectId replay, int frame) = 0;
    virtual void replayExport(ObjectId replay, const std::filesystem::path& path) = 0;

    // The local player
    virtual ControllerInput controllerVehicleInput(ObjectId controller) = 0;

    // Canvas of the frame being drawn
    virtual Vector2 canvasSize(ObjectId canvas) = 0;
    virtual void canvasSetColorBytes(ObjectId canvas, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                     std::uint8_t a) = 0;
    virtual void canvasSetColorLinear(ObjectId canvas, LinearColor rgba255) = 0;
    virtual void canvasSetPosition(ObjectId canvas, Vector2 at) = 0;
    virtual void canvasDrawLine(ObjectId canvas, Vector2 from, Vector2 to, float width) = 0;
    virtual void canvasFillTriangle(ObjectId canvas, Vector2 a, Vector2 b, Vector2 c, LinearColor rgba255) = 0;
    virtual void canvasDrawString(ObjectId canvas, const std::string& text, float xScale, float yScale,
                                  bool dropShadow, bool wrap) = 0;
    // A world point on the canvas; see CanvasWrapper::Project.
    virtual Vector canvasProject(ObjectId canvas, Vector location) = 0;
};

// The host in charge of this process. Lives in the host library so that the
// host program and every plugin module see the same one, even inside a
// plugin's constructor before any wrapper has been handed over.
GARAGE_HOST_API void setHost(HostInterface* host);
GARAGE_HOST_API HostInterface* host();

}  // namespace Garage
