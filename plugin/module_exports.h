#pragma once
// What the module exports to the host, with C linkage and undecorated names.

#include "host/plugin.h"

#if defined(_WIN32)
#define SEATSWAP_EXPORT __declspec(dllexport)
#else
#define SEATSWAP_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
SEATSWAP_EXPORT void* getPlugin();
SEATSWAP_EXPORT void deleteMe();
SEATSWAP_EXPORT extern Garage::Plugin::PluginDescriptor exports;
}
