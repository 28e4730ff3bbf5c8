// Modules the host must refuse: built for another interface revision, or
// exporting a record shorter than the host reads.

#include "host/plugin.h"

#if defined(_WIN32)
#define MODULE_EXPORT __declspec(dllexport)
#else
#define MODULE_EXPORT __attribute__((visibility("default")))
#endif

namespace {
void* NoPlugin() { return nullptr; }
void NoDestroy() {}
}  // namespace

#if defined(WRONG_API)
extern "C" MODULE_EXPORT Garage::Plugin::PluginDescriptor exports;
Garage::Plugin::PluginDescriptor exports = {
    94, 0, "wrong_modules.cpp", "Wrong", "wrong", "0", 1, 0, &NoPlugin, &NoDestroy};
#else
struct ShortRecord {
    std::int32_t apiVersion;
    std::int32_t reserved;
    const char* texts[4];
    std::int32_t kind;
    std::int32_t reserved1;
};
extern "C" MODULE_EXPORT ShortRecord exports;
ShortRecord exports = {95, 0, {"a", "b", "c", "d"}, 1, 0};
#endif

extern "C" MODULE_EXPORT void* getPlugin() { return NoPlugin(); }
extern "C" MODULE_EXPORT void deleteMe() { NoDestroy(); }
