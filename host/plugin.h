#pragma once
// What a plugin module is to the host: the plugin base, the window interface,
// the module's description record and the host's record of a loaded plugin.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/cvar_wrappers.h"
#include "host/export.h"
#include "host/game_wrapper.h"

namespace Garage::Plugin {

// No virtual destructor: the module's owning reference is typed on the concrete class.
// Defined in the header so that each plugin module carries its own copy, as with
// any base class a module derives from.
class GaragePlugin {
public:
    virtual void onLoad() {}
    virtual void onUnload() {}

    std::shared_ptr<CVarManagerWrapper> cvars;
    std::shared_ptr<GameWrapper> game;
};

class PluginWindow {
public:
    virtual void drawWindow() = 0;
    virtual std::string menuName() = 0;
    virtual std::string windowTitle() = 0;
    virtual void attachImGuiContext(std::uintptr_t context) = 0;
    virtual bool wantsInputBlocked() = 0;
    virtual bool isOverlay() = 0;
    virtual void windowOpened() = 0;
    virtual void windowClosed() = 0;
};

// The interface revision plugins are built against.
inline constexpr std::int32_t ApiVersion = 95;

// The module's exported description record, read by the host: 64 bytes, little-endian.
struct PluginDescriptor {
    std::int32_t apiVersion;
    std::int32_t reserved0;
    const char* sourcePath;
    const char* className;
    const char* displayName;
    const char* version;
    std::int32_t pluginKind;
    std::int32_t reserved1;
    void* (*factory)();
    void (*destroyer)();
};

static_assert(sizeof(PluginDescriptor) == 64);
static_assert(offsetof(PluginDescriptor, apiVersion) == 0);
static_assert(offsetof(PluginDescriptor, sourcePath) == 8);
static_assert(offsetof(PluginDescriptor, className) == 16);
static_assert(offsetof(PluginDescriptor, displayName) == 24);
static_assert(offsetof(PluginDescriptor, version) == 32);
static_assert(offsetof(PluginDescriptor, pluginKind) == 40);
static_assert(offsetof(PluginDescriptor, factory) == 48);
static_assert(offsetof(PluginDescriptor, destroyer) == 56);

// The host's record of a loaded plugin. Plugins read only `name`, at byte 40.
struct LoadedPlugin {
    void* moduleHandle = nullptr;
    const PluginDescriptor* descriptor = nullptr;
    GaragePlugin* instance = nullptr;
    std::uint64_t owner = 0;
    std::uint64_t loadOrder = 0;
    std::string name;
    std::string className;
    std::string displayName;
    std::string version;
};

}  // namespace Garage::Plugin

// Pinned here, outside the struct, so any change of the fields before it fails the build.
static_assert(offsetof(Garage::Plugin::LoadedPlugin, name) == 40);
