// The plugin object's life: the module's factory and destroyer, load and unload.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/module_exports.h"
#include "plugin/seatswap.h"
#include "tests/support/seatswap_host.h"

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

namespace {

// The replay-start event; the load tests read whether loading hooked or unhooked it from the
// host's transcript of hook calls and from its table of registered events.
constexpr const char* ReplayStart = "Function TAGame.GameInfo_Replay_TA.InitGame";

using PluginReference = std::shared_ptr<Garage::Plugin::GaragePlugin>;

// getPlugin returns an untyped address, which these tests read as a pointer to the module's
// shared_ptr holding the plugin, so get() and use_count() can be checked through it.
PluginReference* Reference(void* address) { return static_cast<PluginReference*>(address); }

class ModuleExportsTest : public testing::Test {
protected:
    // Each test ends by dropping the module's reference, so the next getPlugin builds a new object
    // instead of reusing one left over from an earlier test.
    void TearDown() override { deleteMe(); }
    seatswap::test::SeatswapHost host;
};

TEST_F(ModuleExportsTest, ASecondGetPluginReturnsTheSameReferenceAndCreatesNothing) {
    void* first = getPlugin();
    Garage::Plugin::GaragePlugin* object = Reference(first)->get();
    void* second = getPlugin();
    EXPECT_EQ(first, second);
    EXPECT_EQ(Reference(second)->get(), object);
    // A use count of 1 shows that the second getPlugin handed back the module's own reference and
    // added no copy.
    EXPECT_EQ(Reference(second)->use_count(), 1);
}

// Two deleteMe calls with nothing to drop must both pass quietly. The fields checked next are the
// values a new object starts with: cvars and game stay empty until onLoad runs.
TEST_F(ModuleExportsTest, DeleteMeWithNoObjectDoesNothingAndAFreshObjectFollows) {
    deleteMe();
    deleteMe();
    auto* fresh = static_cast<Seatswap*>(Reference(getPlugin())->get());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->currentStep, 8);
    EXPECT_EQ(fresh->replayFps, 30);
    EXPECT_EQ(fresh->canvasWidth, 1920);
    EXPECT_EQ(fresh->canvasHeight, 1080);
    EXPECT_EQ(fresh->menuTitle, "Seatswap");
    EXPECT_TRUE(fresh->forceBall);
    EXPECT_EQ(fresh->guard.incompatiblePlugins, std::vector<std::string>{"floorgauge"});
    EXPECT_EQ(fresh->guard.incompatiblePluginName, "___");
    EXPECT_FALSE(fresh->guard.promptPending);
    EXPECT_FALSE(fresh->cvars);
    EXPECT_FALSE(fresh->game);
}

// The copy holds a second count, so after deleteMe releases the module's count the copy is the
// only owner (count 1) and the object can still be read.
TEST_F(ModuleExportsTest, TheObjectLivesOnWhileTheHostHoldsACopyOfTheReference) {
    PluginReference hostCopy = *Reference(getPlugin());
    deleteMe();
    EXPECT_EQ(hostCopy.use_count(), 1);
    EXPECT_EQ(static_cast<Seatswap*>(hostCopy.get())->menuTitle, "Seatswap");
}

// The path is the host folder text joined directly to "/data/seatswap/", so a folder "/g" gives
// "/g/data/seatswap/".
TEST_F(ModuleExportsTest, ReplayFilePathIsTheHostFolderFollowedDirectlyByTheDataFolder) {
    auto* plugin = static_cast<Seatswap*>(Reference(getPlugin())->get());
    EXPECT_EQ(plugin->replayFilePath, host.garage.path().string() + "/data/seatswap/");
}

// Nothing trims a trailing separator: a folder "/t/" gives "/t//data/seatswap/". This test builds
// its own emulator outside the fixture, so it calls deleteMe itself at the end.
TEST(HostFolderTest, AFolderEndingInASeparatorGetsASecondOne) {
    seatswap::test::TempFolder folder;
    emu::EmulatorOptions options;
    options.garageFolder = folder.path().string() + "/";
    emu::Emulator emulator(options);
    auto* plugin = static_cast<Seatswap*>(Reference(getPlugin())->get());
    EXPECT_EQ(plugin->replayFilePath, folder.path().string() + "//data/seatswap/");
    deleteMe();
}

class LoadTest : public testing::Test {
protected:
    seatswap::test::SeatswapHost host;
};

// With automatic conversion off by default, load unhooks the replay start and leaves it
// unregistered. It adds one drawable and sets globalCvars to the plugin's cvars, and the guard
// shares the plugin's game.
TEST_F(LoadTest, OnLoadLogsRegistersAndDisarmsAutomaticConversionByDefault) {
    ASSERT_TRUE(host.loadSeatswap());
    EXPECT_THAT(host.pluginLog(),
                ElementsAre("Seatswap is a garage Plugin which allows you to record your replays and open them in "
                            "Freeplay so you can take controll over a car at any time"));
    EXPECT_THAT(host->hookCalls(), ElementsAre(std::string("unhook ") + ReplayStart));
    EXPECT_EQ(host->events().count(ReplayStart), 0);
    EXPECT_EQ(host->drawableCount(), 1);
    EXPECT_EQ(globalCvars, host.seatswap().cvars);
    EXPECT_EQ(host.seatswap().guard.game, host.seatswap().game);
}

// takeOver_autoConvert is persistent, so the 1 outlives the restart, and the next load hooks the
// replay start instead of unhooking it.
TEST_F(LoadTest, AKeptAutomaticConversionArmsTheReplayStartHookAtLoad) {
    ASSERT_TRUE(host.loadSeatswap());
    host->console("takeOver_autoConvert 1");
    host.restart();
    ASSERT_TRUE(host.loadSeatswap());
    EXPECT_EQ(host->cvar("takeOver_autoConvert"), "1");
    EXPECT_THAT(host->hookCalls(), ElementsAre(std::string("hook ") + ReplayStart));
    EXPECT_EQ(host->events().count(ReplayStart), 1);
}

// The unrelated event is hooked first so the test can show that onUnload makes exactly one hook
// call and leaves that event registered.
TEST_F(LoadTest, OnUnloadRemovesOnlyTheTimeSkipHook) {
    ASSERT_TRUE(host.loadSeatswap());
    host.seatswap().game->HookEvent("some event", [](std::string) {});
    const auto callsBefore = host->hookCalls().size();
    host.seatswap().onUnload();
    ASSERT_EQ(host->hookCalls().size(), callsBefore + 1);
    EXPECT_EQ(host->hookCalls().back(), "unhook Function TAGame.Replay_TA.EventPostTimeSkip");
    EXPECT_EQ(host->events().count("some event"), 1);
}

}  // namespace
