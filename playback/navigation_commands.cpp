// Not built yet: the handlers are registered and do nothing.

#include "plugin/seatswap.h"

void Seatswap::Skip(std::string, CVarWrapper) {}

void Seatswap::SwitchPlayer(std::string, CVarWrapper) {}

void Seatswap::SwitchBack(std::string, CVarWrapper) {}

void Seatswap::TakeOver(std::string, CVarWrapper) {}
