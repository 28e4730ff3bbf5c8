// Not built yet: the handlers are registered and do nothing.

#include "plugin/seatswap.h"

void Seatswap::ReplaySave(std::string, CVarWrapper) {}

void Seatswap::SaveFrame(std::string) {}

void Seatswap::SaveCar(std::int32_t) {}

void Seatswap::Convert(std::string, CVarWrapper) {}

void Seatswap::AutoConvert(std::string, CVarWrapper) {}

void Seatswap::IsInReplay(std::string) {}
