#pragma once
// A plugin module opened from its file, with its description record checked.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/plugin.h"

namespace emu {

class PluginModule {
public:
    // Opens the file and checks its exported record; on failure returns nothing
    // and says why in `error` (one line naming the file).
    static std::unique_ptr<PluginModule> open(const std::filesystem::path& file, std::string& error);
    // A plugin linked into the process: its record is checked the same way, nothing is opened or closed.
    static std::unique_ptr<PluginModule> linked(const Garage::Plugin::PluginDescriptor& descriptor,
                                                std::string& error);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    const Garage::Plugin::PluginDescriptor& descriptor() const { return *descriptor_; }
    const std::filesystem::path& file() const { return file_; }

    // The plugin's shared reference, copied from the address the factory returns.
    std::shared_ptr<Garage::Plugin::GaragePlugin> create() const;
    void destroy() const { descriptor_->destroyer(); }

private:
    PluginModule() = default;
    void* handle_ = nullptr;
    const Garage::Plugin::PluginDescriptor* descriptor_ = nullptr;
    std::filesystem::path file_;
};

// What a module's record must hold; empty when it is sound.
std::string CheckDescriptor(const Garage::Plugin::PluginDescriptor& descriptor, std::size_t recordSize);

}  // namespace emu
