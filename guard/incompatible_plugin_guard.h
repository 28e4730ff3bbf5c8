#pragma once
// Finds plugins that cannot run beside a capture, and unloads them or asks the user.

#include <memory>
#include <string>
#include <vector>

#include "host/game_wrapper.h"

class IncompatiblePluginGuard {
public:
    // True when no listed plugin is loaded.
    bool CheckIncompatiblePlugins();
    void HandleIncompatiblePlugin(const std::string& name);
    void UnloadIncompatiblePlugin(const std::string& name);
    // Drawn inside the menu window while promptPending.
    void DrawDisablePrompt();

    std::vector<std::string> incompatiblePlugins{"floorgauge"};
    std::string incompatiblePluginName = "___";
    std::shared_ptr<GameWrapper> game;
    bool promptPending = false;
};
