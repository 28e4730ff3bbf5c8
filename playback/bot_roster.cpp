// Not built yet: the handlers are registered and do nothing.

#include "plugin/seatswap.h"

void Seatswap::SpawnBots(std::string, CVarWrapper) {}

void Seatswap::AssignTeams() {}
