#pragma once
// Settings read within the range they were registered with.

#include <cstdint>
#include <string>

#include "host/cvar_wrappers.h"

// Where a value decides how long something runs or how far it moves, it is
// held to the variable's registered range (a value that is no finite number
// reads as the default): a host that does not enforce ranges hands over 0,
// infinity or NaN, which would stall a capture or overflow a step count.
float FloatInRange(CVarManagerWrapper& cvars, const std::string& name);
std::int32_t IntInRange(CVarManagerWrapper& cvars, const std::string& name);

// Ends a request that is over: the variable goes back to 0 when it reads true,
// so that the user's next 1 is a change and reaches its handler.
void EndRequest(CVarManagerWrapper& cvars, const std::string& name);
