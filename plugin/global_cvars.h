#pragma once
// The module's shared reference to the host console: filled by onLoad, read by
// the guard, which logs and sends its lines through it.

#include <memory>

#include "host/cvar_wrappers.h"

extern std::shared_ptr<CVarManagerWrapper> globalCvars;
