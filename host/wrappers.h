#pragma once
// Handles of game objects. Each is a small value holding an object id; it is
// valid within the callback that got it. A null handle (id 0) reports IsNull,
// answers defaults and ignores setters.

#include <cstdint>
#include <filesystem>
#include <string>

#include "host/export.h"
#include "host/host_interface.h"
#include "host/value_types.h"

class GARAGE_HOST_API ObjectWrapper {
public:
    ObjectWrapper() = default;
    explicit ObjectWrapper(Garage::ObjectId id) : memoryAddress(id) {}
    bool IsNull() const { return memoryAddress == 0 || Garage::host() == nullptr; }
    explicit operator bool() const { return !IsNull(); }
    Garage::ObjectId memoryAddress = 0;
};

// A live view of a list held by a game object: Count and Get ask the host each time.
template <typename T>
class ArrayWrapper {
public:
    ArrayWrapper() = default;
    ArrayWrapper(Garage::ObjectId holder, Garage::ListKind kind) : holder(holder), kind(kind) {}
    int Count() const {
        auto* h = Garage::host();
        return holder == 0 || h == nullptr ? 0 : h->listCount(holder, kind);
    }
    T Get(int index) const {
        auto* h = Garage::host();
        return holder == 0 || h == nullptr ? T() : T(h->listGet(holder, kind, index));
    }
    bool IsNull() const { return holder == 0; }

private:
    Garage::ObjectId holder = 0;
    Garage::ListKind kind = Garage::ListKind::Cars;
};

class GARAGE_HOST_API ActorWrapper : public ObjectWrapper {
public:
    using ObjectWrapper::ObjectWrapper;
    Vector GetLocation() const;
    Vector GetVelocity() const;
    Rotator GetRotation() const;
    Vector GetAngularVelocity() const;
    void SetLocation(Vector value);
    void SetVelocity(Vector value);
    void SetRotation(Rotator value);
    void SetAngularVelocity(Vector value, bool addToCurrent);
    std::uint8_t GetTeamNum2() const;
    void SetHidden2(int hidden);
};

class GARAGE_HOST_API TeamInfoWrapper : public ActorWrapper {
public:
    using ActorWrapper::ActorWrapper;
    int GetScore() const;
};

class GARAGE_HOST_API TeamWrapper : public TeamInfoWrapper {
public:
    using TeamInfoWrapper::TeamInfoWrapper;
};

class GARAGE_HOST_API PriXWrapper : public ActorWrapper {
public:
    using ActorWrapper::ActorWrapper;
    void SetPlayerTeam(TeamInfoWrapper team);
};

class GARAGE_HOST_API PriWrapper : public PriXWrapper {
public:
    using PriXWrapper::PriXWrapper;
    int GetBallTouches() const;
    void ServerChangeTeam(int team);
};

class GARAGE_HOST_API BoostWrapper : public ActorWrapper {
public:
    using ActorWrapper::ActorWrapper;
    float GetCurrentBoostAmount() const;
    void SetBoostAmount(float amount);
};

class GARAGE_HOST_API VehicleWrapper : public ActorWrapper {
public:
    using ActorWrapper::ActorWrapper;
    std::uint8_t GetReplicatedSteer() const;
    std::uint8_t GetReplicatedThrottle() const;
    unsigned long GetbReplicatedHandbrake() const;
    BoostWrapper GetBoostComponent() const;
    PriWrapper GetPRI() const;
};

class GARAGE_HOST_API CarWrapper : public VehicleWrapper {
public:
    using VehicleWrapper::VehicleWrapper;
    std::string GetOwnerName() const;
    int GetLoadoutBody() const;
    bool IsBoostCheap() const;
    void SetbOverrideHandbrakeOn(unsigned long on);
    void ForceBoost(bool on);
};

class GARAGE_HOST_API BallWrapper : public ActorWrapper {
public:
    using ActorWrapper::ActorWrapper;
};

class GARAGE_HOST_API PlayerControllerWrapper : public ActorWrapper {
public:
    using ActorWrapper::ActorWrapper;
    ControllerInput GetVehicleInput() const;
};

class GARAGE_HOST_API GameSettingPlaylistWrapper : public ObjectWrapper {
public:
    using ObjectWrapper::ObjectWrapper;
    int GetPlaylistId() const;
};

class GARAGE_HOST_API ReplayWrapper : public ObjectWrapper {
public:
    using ObjectWrapper::ObjectWrapper;
    int GetNumFrames() const;
    float GetFrameTime(int frame) const;
    void ExportReplay(const std::filesystem::path& path);
};

class GARAGE_HOST_API GameEventWrapper : public ActorWrapper {
public:
    using ActorWrapper::ActorWrapper;
    ArrayWrapper<CarWrapper> GetCars() const;
    ArrayWrapper<PriWrapper> GetPRIs() const;
    GameSettingPlaylistWrapper GetPlaylist() const;
    int GetReplicatedRoundCountDownNumber() const;
    void SetbRandomizedBotLoadouts(unsigned long on);
    PlayerControllerWrapper GetLocalPrimaryPlayer() const;
    void BroadcastCountdownMessage(int number);
    void BroadcastGoMessage();
};

class GARAGE_HOST_API TeamGameEventWrapper : public GameEventWrapper {
public:
    using GameEventWrapper::GameEventWrapper;
    ArrayWrapper<TeamWrapper> GetTeams() const;
};

class GARAGE_HOST_API ServerWrapper : public TeamGameEventWrapper {
public:
    using TeamGameEventWrapper::TeamGameEventWrapper;
    int GetSecondsRemaining() const;
    ArrayWrapper<BallWrapper> GetGameBalls() const;
    BallWrapper GetBall() const;
    float GetGameSpeed() const;
    void SetGameSpeed(float speed);
    void SpawnBot(int body, std::string name);
    int GetTotalScore() const;
    void SetScoreAndTime(PlayerControllerWrapper controller, int team0Score, int team1Score,
                         int secondsRemaining, bool resetTime, bool resetScore);
    void SetLobbyEndCountdown(int seconds);
    void ResetPickups();
};

class GARAGE_HOST_API ReplayServerWrapper : public ServerWrapper {
public:
    using ServerWrapper::ServerWrapper;
    ReplayWrapper GetReplay() const;
    int GetReplayFPS() const;
    int GetCurrentReplayFrame() const;
    float GetCurrentReplayTime() const;
    void SkipToFrame(int frame);
};

// The canvas of one rendered frame, handed to every drawable.
class GARAGE_HOST_API CanvasWrapper : public ObjectWrapper {
public:
    using ObjectWrapper::ObjectWrapper;
    Vector2 GetSize() const;
    void SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
    void SetColor(LinearColor rgba255);
    void SetPosition(Vector2 at);
    void DrawLine(Vector2 from, Vector2 to, float width);
    void FillTriangle(Vector2 a, Vector2 b, Vector2 c, LinearColor rgba255);
    void DrawString(const std::string& text, float xScale, float yScale, bool dropShadow, bool wrap);
    // Where a point of the world (the game's units) shows on this canvas: X and Y in canvas pixels,
    // fractional; Z how far in front of the camera it lies. A camera sends a point behind it to a
    // mirrored place that looks like any other on the canvas: only Z, 0 or less, tells it is not
    // seen. Off the canvas is for the caller to tell from GetSize.
    Vector Project(Vector location) const;
};
