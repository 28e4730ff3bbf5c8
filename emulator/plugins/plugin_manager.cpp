#include "emulator/plugins/plugin_manager.h"

#include <algorithm>

namespace emu {

namespace {
#if defined(_WIN32)
constexpr const char* ModuleSuffix = ".dll";
#else
constexpr const char* ModuleSuffix = ".so";
#endif

// A slash, backslash or extension marks a path: "foo" is looked for as folder_/foo plus the
// platform suffix, while "foo.dll" or "a/foo" is opened as given.
bool LooksLikePath(const std::string& text) {
    return text.find('/') != std::string::npos || text.find('\\') != std::string::npos ||
           std::filesystem::path(text).has_extension();
}
}  // namespace

PluginManager::~PluginManager() { unloadAll(); }

std::filesystem::path PluginManager::moduleFileFor(const std::string& name) const {
    return folder_ / (name + ModuleSuffix);
}

bool PluginManager::load(const std::string& nameOrPath) {
    const std::filesystem::path file = LooksLikePath(nameOrPath) ? std::filesystem::path(nameOrPath)
                                                                 : moduleFileFor(nameOrPath);
    // The name is the file's stem, so ".../bar.so" and "bar" name the same plugin and the second
    // is refused.
    std::string name = file.stem().string();
    if (isLoaded(name)) {
        hooks_.error("plugin " + name + " is already loaded");
        return false;
    }
    std::string error;
    auto module = PluginModule::open(file, error);
    if (!module) {
        hooks_.error(error);
        return false;
    }
    return start(name, std::move(module));
}

bool PluginManager::loadLinked(const std::string& name, const Garage::Plugin::PluginDescriptor& descriptor) {
    if (isLoaded(name)) {
        hooks_.error("plugin " + name + " is already loaded");
        return false;
    }
    std::string error;
    auto module = PluginModule::linked(descriptor, error);
    if (!module) {
        hooks_.error("cannot load plugin " + name + ": " + error);
        return false;
    }
    return start(name, std::move(module));
}

bool PluginManager::start(const std::string& name, std::unique_ptr<PluginModule> module) {
    // start takes the opened module; a factory that yields no plugin makes loading fail, and the
    // module is released on return.
    auto plugin = module->create();
    if (!plugin) {
        hooks_.error("cannot load plugin " + name + ": its factory returned no plugin");
        return false;
    }
    Entry entry;
    entry.record = std::make_shared<Garage::Plugin::LoadedPlugin>();
    entry.record->moduleHandle = nullptr;
    entry.record->descriptor = &module->descriptor();
    entry.record->instance = plugin.get();
    // Owner ids and load order only ever count up, so an id is not reused after its plugin is
    // unloaded.
    entry.record->owner = nextOwner_++;
    entry.record->loadOrder = nextOrder_++;
    entry.record->name = name;
    entry.record->className = module->descriptor().className;
    entry.record->displayName = module->descriptor().displayName != nullptr ? module->descriptor().displayName : "";
    entry.record->version = module->descriptor().version != nullptr ? module->descriptor().version : "";
    // Null when the plugin is not a window; windows() then leaves it out.
    entry.window = dynamic_cast<Garage::Plugin::PluginWindow*>(plugin.get());
    entry.module = std::move(module);
    entry.plugin = plugin;
    // Read before the entry is moved into the list.
    const std::uint64_t owner = entry.record->owner;
    // The entry is listed before attach and onLoad, so the plugin already shows as loaded while
    // onLoad runs.
    entries_.push_back(std::move(entry));

    hooks_.attach(*plugin, owner);
    plugin->onLoad();
    hooks_.log("plugin " + name + " loaded");
    return true;
}

// A name already loaded is left as it is, with no error reported.
void PluginManager::addStandIn(const std::string& name) {
    if (isLoaded(name)) return;
    Entry entry;
    entry.record = std::make_shared<Garage::Plugin::LoadedPlugin>();
    entry.record->owner = nextOwner_++;
    entry.record->loadOrder = nextOrder_++;
    entry.record->name = name;
    entries_.push_back(std::move(entry));
}

// Unloading: onUnload, the host forgets the plugin's callbacks (they hold the
// object's address), deleteMe, the host's own reference goes (the object with
// it), then the module is closed.
bool PluginManager::unload(const std::string& name) {
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&name](const Entry& e) { return e.record->name == name; });
    if (found == entries_.end()) {
        hooks_.error("plugin " + name + " is not loaded");
        return false;
    }
    // Removed from the list before onUnload, so the plugin no longer shows as loaded while it is
    // unloading.
    Entry entry = std::move(*found);
    entries_.erase(found);
    if (entry.plugin) {
        entry.plugin->onUnload();
        hooks_.forget(entry.record->owner);
        entry.module->destroy();
        // Records may outlive the entry through loaded(), so their instance pointer is cleared
        // here.
        entry.record->instance = nullptr;
        entry.plugin.reset();
    }
    entry.module.reset();
    hooks_.log("plugin " + name + " unloaded");
    return true;
}

void PluginManager::unloadAll() {
    while (!entries_.empty()) unload(entries_.back().record->name);
}

// The records are shared, so copies handed out stay valid after an unload, with instance set to
// null.
std::vector<std::shared_ptr<Garage::Plugin::LoadedPlugin>> PluginManager::loaded() const {
    std::vector<std::shared_ptr<Garage::Plugin::LoadedPlugin>> list;
    for (const Entry& e : entries_) list.push_back(e.record);
    return list;
}

bool PluginManager::isLoaded(const std::string& name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&name](const Entry& e) { return e.record->name == name; });
}

Garage::Plugin::GaragePlugin* PluginManager::instance(const std::string& name) const {
    for (const Entry& e : entries_)
        if (e.record->name == name) return e.plugin.get();
    return nullptr;
}

std::vector<Garage::Plugin::PluginWindow*> PluginManager::windows() const {
    std::vector<Garage::Plugin::PluginWindow*> list;
    for (const Entry& e : entries_)
        if (e.window != nullptr) list.push_back(e.window);
    return list;
}

}  // namespace emu
