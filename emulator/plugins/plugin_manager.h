#pragma once
// The plugins loaded into the host, in load order: real modules, and named
// stand-ins (a record with no code) for plugins the tests only need to be present.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "emulator/plugins/plugin_module.h"
#include "host/plugin.h"

namespace emu {

class PluginManager {
public:
    struct Hooks {
        // Fills the plugin's cvars and game references for its owner id.
        std::function<void(Garage::Plugin::GaragePlugin&, std::uint64_t owner)> attach;
        // Removes what the host holds for a plugin that goes: hooks, handlers, timeouts, drawables.
        std::function<void(std::uint64_t owner)> forget;
        std::function<void(const std::string&)> error;
        std::function<void(const std::string&)> log;
    };

    explicit PluginManager(Hooks hooks) : hooks_(std::move(hooks)) {}
    ~PluginManager();

    // Where `plugin load NAME` looks for NAME's module file.
    void setPluginFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
    std::filesystem::path moduleFileFor(const std::string& name) const;

    // Loads a module by name (from the plugin folder) or by file path.
    bool load(const std::string& nameOrPath);
    // Loads a plugin whose code is already in the process (linked in), by its exports record.
    bool loadLinked(const std::string& name, const Garage::Plugin::PluginDescriptor& descriptor);
    void addStandIn(const std::string& name);
    bool unload(const std::string& name);
    void unloadAll();

    std::vector<std::shared_ptr<Garage::Plugin::LoadedPlugin>> loaded() const;
    bool isLoaded(const std::string& name) const;
    // The plugin object; null for a stand-in or a name not loaded.
    Garage::Plugin::GaragePlugin* instance(const std::string& name) const;
    // The windows of loaded plugins that have one, in load order.
    std::vector<Garage::Plugin::PluginWindow*> windows() const;

private:
    bool start(const std::string& name, std::unique_ptr<PluginModule> module);

    struct Entry {
        std::shared_ptr<Garage::Plugin::LoadedPlugin> record;
        std::unique_ptr<PluginModule> module;  // null for a stand-in
        std::shared_ptr<Garage::Plugin::GaragePlugin> plugin;
        Garage::Plugin::PluginWindow* window = nullptr;
    };
    Hooks hooks_;
    std::filesystem::path folder_;
    std::vector<Entry> entries_;
    std::uint64_t nextOwner_ = 1;
    std::uint64_t nextOrder_ = 1;
};

}  // namespace emu
