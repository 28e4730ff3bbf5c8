// Not built yet: the handlers are registered and do nothing.

#include "plugin/seatswap.h"

bool IncompatiblePluginGuard::CheckIncompatiblePlugins() { return true; }

void IncompatiblePluginGuard::HandleIncompatiblePlugin(const std::string&) {}

void IncompatiblePluginGuard::UnloadIncompatiblePlugin(const std::string&) {}

void IncompatiblePluginGuard::DrawDisablePrompt() {}
