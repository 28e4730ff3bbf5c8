// Not built yet: the handlers are registered and do nothing.

#include "plugin/seatswap.h"

void Seatswap::StartPrivateMatch(std::string, CVarWrapper) {}

void Seatswap::OpenReplay(std::string, CVarWrapper) {}

void Seatswap::JoinedFreeplay(std::string) {}
