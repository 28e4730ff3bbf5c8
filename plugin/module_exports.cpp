// The module's factory, destroyer and description record.

#include "plugin/module_exports.h"

#include <cstring>
#include <memory>
#include <new>

#include "plugin/seatswap.h"

namespace {
// Holds the plugin as its base, the way the host copies it; created from a
// Seatswap pointer, so the last reference destroys it as a Seatswap (the base
// has no virtual destructor).
std::shared_ptr<Garage::Plugin::GaragePlugin> pluginInstance;
}  // namespace

// Defined after pluginInstance, so it is released first when the module is unloaded.
std::shared_ptr<CVarManagerWrapper> globalCvars;

extern "C" {

void* getPlugin() {
    if (!pluginInstance) {
        // Zero-filled storage, then the constructor.
        void* storage = ::operator new(sizeof(Seatswap));
        std::memset(storage, 0, sizeof(Seatswap));
        pluginInstance = std::shared_ptr<Garage::Plugin::GaragePlugin>(new (storage) Seatswap());
    }
    // The host reads the reference at this address and may keep copies of it.
    return &pluginInstance;
}

void deleteMe() {
    if (pluginInstance) pluginInstance.reset();
}

Garage::Plugin::PluginDescriptor exports = {
    Garage::Plugin::ApiVersion,
    0,
    "plugin/seatswap.cpp",
    "Seatswap",
    "Seatswap is a garage Plugin which allows you to open replays in a private match and take control of any car "
    "in any situation",
    "1.1.1.246",
    1,
    0,
    &getPlugin,
    &deleteMe,
};

}  // extern "C"
