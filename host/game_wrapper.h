#pragma once
// The game as a plugin reaches it: events, timeouts, drawables and queries.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/export.h"
#include "host/host_interface.h"
#include "host/wrappers.h"

namespace Garage::Plugin {
struct LoadedPlugin;
}

class GARAGE_HOST_API PluginManagerWrapper {
public:
    std::vector<std::shared_ptr<Garage::Plugin::LoadedPlugin>> GetLoadedPlugins() const;
};

class GARAGE_HOST_API GameWrapper {
public:
    explicit GameWrapper(Garage::OwnerId owner) : owner(owner) {}

    // The handler gets the event name at each occurrence, until unhooked.
    void HookEvent(const std::string& eventName, Garage::EventHandler handler);
    // Removes every callback of this plugin for the event, also from inside one of them.
    void UnhookEvent(const std::string& eventName);
    void SetTimeout(Garage::TimeoutHandler handler, float seconds);
    void RegisterDrawable(Garage::DrawableHandler handler);

    // Needs no game object: plugins call it in their constructor.
    static std::filesystem::path GetGaragePath();

    bool IsInReplay() const;
    bool IsInGame() const;
    bool IsInFreeplay() const;
    ReplayServerWrapper GetGameEventAsReplay() const;
    ServerWrapper GetGameEventAsServer() const;
    ServerWrapper GetCurrentGameState() const;
    PlayerControllerWrapper GetPlayerController() const;
    std::string GetCurrentMap() const;
    PluginManagerWrapper GetPluginManager() const;

    Garage::OwnerId owner;
};
