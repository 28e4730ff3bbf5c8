// Not built yet: the handlers are registered and do nothing.

#include "plugin/seatswap.h"

void Seatswap::ControllGame(std::string, CVarWrapper) {}

void Seatswap::PlayStep(std::string) {}

void Seatswap::GoalReplayStarted(std::string) {}

void Seatswap::GoalReplayEnded(std::string) {}

void Seatswap::ApplyCarFrame(std::int32_t, std::int32_t) {}

void Seatswap::ApplyBallFrame() {}

void Seatswap::ApplyScoreFrame() {}
