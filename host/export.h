#pragma once
// Symbols of the host library, seen by the host program and by plugin modules.

#if defined(_WIN32)
#if defined(GARAGE_HOST_BUILDING)
#define GARAGE_HOST_API __declspec(dllexport)
#else
#define GARAGE_HOST_API __declspec(dllimport)
#endif
#else
#define GARAGE_HOST_API __attribute__((visibility("default")))
#endif
