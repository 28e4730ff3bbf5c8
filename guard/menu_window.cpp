// Not built yet: the window answers its fixed values and draws nothing.

#include "plugin/seatswap.h"

void Seatswap::drawWindow() {}

std::string Seatswap::menuName() { return "Seatswap"; }

std::string Seatswap::windowTitle() { return menuTitle; }

void Seatswap::attachImGuiContext(std::uintptr_t) {}

bool Seatswap::wantsInputBlocked() { return false; }

bool Seatswap::isOverlay() { return true; }

void Seatswap::windowOpened() { isWindowOpen = true; }

void Seatswap::windowClosed() { isWindowOpen = false; }
