// The plugin module loaded from its file the way the host loads it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "emulator/emulator.h"
#include "plugin/seatswap.h"
#include "tests/support/temp_folder.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

using testing::Contains;
using testing::HasSubstr;

namespace {

// SEATSWAP_BINARY_DIR is a string literal, so the folder is built by literal concatenation with
// "/bin"; every module under test is loaded from there.
const std::filesystem::path BinaryFolder = SEATSWAP_BINARY_DIR "/bin";

// Opening a module the way the host does, on each system
#if defined(_WIN32)
#define MODULE_FILE(name) name ".dll"
// path::c_str gives a wide string on Windows, as LoadLibraryW takes; a null result means failure,
// and OpenError reports the last error code.
void* OpenModule(const std::filesystem::path& file) { return LoadLibraryW(file.c_str()); }
void* FindSymbol(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}
void CloseModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }
std::string OpenError() { return "Windows error " + std::to_string(GetLastError()); }
#else
#define MODULE_FILE(name) name ".so"
// RTLD_NOW resolves every symbol while opening, so an unresolvable reference fails here rather
// than at its first call.
void* OpenModule(const std::filesystem::path& file) { return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* FindSymbol(void* module, const char* name) { return dlsym(module, name); }
void CloseModule(void* module) { dlclose(module); }
// dlerror describes only the latest failure, so it is read right after the failing open.
std::string OpenError() { return dlerror(); }
#endif

class PluginLoadingTest : public testing::Test {
protected:
    emu::EmulatorOptions options() {
        emu::EmulatorOptions o;
        o.garageFolder = garage.path() / "garage folder";
        o.pluginFolder = BinaryFolder;
        return o;
    }
    seatswap::test::TempFolder garage;
};

// Pins the exported record's layout: two 32-bit integers, four string pointers, two more integers
// and two function pointers, 8 + 32 + 8 + 16 = 64 bytes.
TEST_F(PluginLoadingTest, TheModuleExportsItsRecordLaidOutInSixtyFourBytes) {
    void* module = OpenModule(BinaryFolder / MODULE_FILE("seatswap"));
    ASSERT_NE(module, nullptr) << OpenError();
    const auto* bytes = static_cast<const unsigned char*>(FindSymbol(module, "exports"));
    void* getPlugin = FindSymbol(module, "getPlugin");
    void* deleteMe = FindSymbol(module, "deleteMe");
    ASSERT_NE(bytes, nullptr);
    ASSERT_NE(getPlugin, nullptr);
    ASSERT_NE(deleteMe, nullptr);

    // memcpy reads at any offset without relying on alignment; pointers are read as 8 bytes, which
    // holds for a 64-bit build.
    auto int32At = [bytes](int offset) {
        std::int32_t value;
        std::memcpy(&value, bytes + offset, 4);
        return value;
    };
    auto pointerAt = [bytes](int offset) {
        void* value;
        std::memcpy(&value, bytes + offset, 8);
        return value;
    };
    // Offset 0 is the interface revision; a module built with 94 is refused in the cases below.
    EXPECT_EQ(int32At(0), 95);
    EXPECT_EQ(int32At(4), 0);
    EXPECT_STRNE(static_cast<const char*>(pointerAt(8)), "");
    EXPECT_STREQ(static_cast<const char*>(pointerAt(16)), "Seatswap");
    EXPECT_STREQ(static_cast<const char*>(pointerAt(24)),
                 "Seatswap is a garage Plugin which allows you to open replays in a private match and take control of "
                 "any car in any situation");
    EXPECT_STREQ(static_cast<const char*>(pointerAt(32)), "1.1.1.246");
    EXPECT_EQ(int32At(40), 1);
    EXPECT_EQ(int32At(44), 0);
    // The last two slots must hold the same addresses the module exports by name as getPlugin and
    // deleteMe.
    EXPECT_EQ(pointerAt(48), getPlugin);
    EXPECT_EQ(pointerAt(56), deleteMe);
    CloseModule(module);
}

// The host constructs the plugin while loading, so fields set in its constructor, such as the
// replay folder under the garage folder, are already in place.
TEST_F(PluginLoadingTest, TheHostLoadsTheModuleAndThePluginFindsTheHostFolderInItsConstructor) {
    emu::Emulator emulator(options());
    ASSERT_TRUE(emulator.loadPlugin("seatswap")) << testing::PrintToString(emulator.errors());
    EXPECT_THAT(emulator.log(), Contains("Seatswap is a garage Plugin which allows you to record your replays and open "
                                         "them in Freeplay so you can take controll over a car at any time"));
    EXPECT_EQ(emulator.cvar("takeOver_resolution"), "3");
    ASSERT_EQ(emulator.plugins().loaded().size(), 1u);
    EXPECT_EQ(emulator.plugins().loaded()[0]->name, "seatswap");

    const auto& plugin = *static_cast<const Seatswap*>(emulator.plugins().instance("seatswap"));
    // The folder is joined as a string from the garage path and "/data/seatswap/", trailing slash
    // included.
    EXPECT_EQ(plugin.replayFilePath, (garage.path() / "garage folder").string() + "/data/seatswap/");
    EXPECT_EQ(plugin.menuTitle, "Seatswap");

    EXPECT_TRUE(emulator.unloadPlugin("seatswap"));
    EXPECT_TRUE(emulator.plugins().loaded().empty());
    // The variables stay with the host; their handlers went with the plugin.
    emulator.console("takeOver_bindings 1");
    EXPECT_EQ(emulator.cvar("takeOver_bindings"), "1");
}

// A second load of the same name must succeed after unloading and give an instance whose
// currentStep is 8.
TEST_F(PluginLoadingTest, TheModuleCanBeLoadedAgainAfterUnloading) {
    emu::Emulator emulator(options());
    ASSERT_TRUE(emulator.loadPlugin("seatswap"));
    ASSERT_TRUE(emulator.unloadPlugin("seatswap"));
    ASSERT_TRUE(emulator.loadPlugin("seatswap"));
    const auto& plugin = *static_cast<const Seatswap*>(emulator.plugins().instance("seatswap"));
    EXPECT_EQ(plugin.currentStep, 8);
}

struct WrongModuleCase {
    const char* file;
    const char* problem;
};

class WrongModuleTest : public PluginLoadingTest, public testing::WithParamInterface<WrongModuleCase> {};

TEST_P(WrongModuleTest, IsRefusedWithOneClearError) {
    emu::Emulator emulator(options());
    // A full path is passed in place of a name; the load must fail with exactly one error and
    // leave nothing loaded.
    EXPECT_FALSE(emulator.loadPlugin((BinaryFolder / GetParam().file).string()));
    ASSERT_EQ(emulator.errors().size(), 1u);
    EXPECT_THAT(emulator.errors()[0], HasSubstr(GetParam().problem));
    EXPECT_TRUE(emulator.plugins().loaded().empty());
}

// The short record is the 64-byte layout without its two function pointers, 48 bytes; a missing
// file fails as soon as it is opened.
const WrongModuleCase WrongModules[] = {
    {MODULE_FILE("wrong_api_module"), "built for host interface 94"},
#if defined(_WIN32)
    // A DLL's export table gives no sizes: a short record shows only on Linux.
    {"garagehost.dll", "does not export getPlugin, deleteMe and exports"},
#else
    {"short_record_module.so", "exports record is 48 bytes, not 64"},
    {"libgaragehost.so", "does not export getPlugin, deleteMe and exports"},
#endif
    {MODULE_FILE("no-such-module"), "cannot load plugin"},
};
INSTANTIATE_TEST_SUITE_P(Modules, WrongModuleTest, testing::ValuesIn(WrongModules));

TEST_F(PluginLoadingTest, StandInPluginsAreListedAndUnloadedByName) {
    emu::Emulator emulator(options());
    emulator.addStandInPlugin("floorgauge");
    emulator.console("plugin list");
    EXPECT_THAT(emulator.log(), Contains("floorgauge"));
    emulator.console("plugin unload floorgauge");
    EXPECT_TRUE(emulator.plugins().loaded().empty());
}

}  // namespace
