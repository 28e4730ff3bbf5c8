// Off the happy road as a user goes: odd values typed, a host that does not
// enforce ranges, requests refused or cut short, unloading in the middle of a
// capture, names from replay files that no game would write. No request is
// swallowed in silence, nothing stalls, and outside text stays data.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#if defined(__linux__)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include "emulator/viewer/replay_sources.h"
#include "tests/capture/replay_plan.h"
#include "tests/support/seatswap_test.h"

namespace seatswap::test {
namespace {

using testing::Contains;
using testing::Each;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class NothingLostTest : public SeatswapTest {
protected:
    bool Playing() { return host->cvar("takeOver_controllGame") == "1" && host->match() != nullptr; }
    bool CaptureStarted() {
        const auto log = host.pluginLog();
        return std::any_of(log.begin(), log.end(),
                           [](const std::string& line) { return line.starts_with("Amount of Frames in Replay"); });
    }

    static ReplayPlan TwoCarsOn(const std::string& map) {
        ReplayPlan plan = TwoCars();
        plan.map = map;
        return plan;
    }

    // The road every case below must still take: capture, match, playback.
    void ExpectAConversionReachesAPlayback() {
        OpenReplay(*host, TwoCars());
        host.forgetTranscript();
        host->console("takeOver_convert 1");
        EXPECT_TRUE(CaptureStarted()) << "takeOver_convert 1 in the viewer started no capture";
        EXPECT_TRUE(host.stepUntil([this] { return Playing(); })) << "the conversion reached no playback";
    }
};

// A host that keeps out-of-range values: the plugin holds what decides how
// long a capture runs to the registered range.

struct HeldCase {
    const char* typed;
    float speed;
};

class HeldCaptureSpeedTest : public NothingLostTest, public testing::WithParamInterface<HeldCase> {};

TEST_P(HeldCaptureSpeedTest, IsTheNearestBoundOfTheRange) {
    host->cvars().setRangesEnforced(false);
    host->console(std::string("takeOver_resolution ") + GetParam().typed);
    ASSERT_EQ(host->cvar("takeOver_resolution"), GetParam().typed) << "the host keeps what was typed";
    OpenReplay(*host, TwoCars());
    host->console("takeOver_replaySave 1");
    host->steps(2);
    ASSERT_NE(host->viewer(), nullptr);
    EXPECT_FLOAT_EQ(host->viewer()->gameSpeed, GetParam().speed);
}

INSTANTIATE_TEST_SUITE_P(TypedValues, HeldCaptureSpeedTest,
                         testing::Values(HeldCase{"0", 0.01f}, HeldCase{"-3", 0.01f}, HeldCase{"abc", 0.01f},
                                         HeldCase{"500", 20.0f}));

TEST_F(NothingLostTest, AHugeTimeBeforeAKeyframeCapturesFromTheStartInsteadOfOverflowing) {
    host->cvars().setRangesEnforced(false);
    ReplayPlan plan = TwoCars();
    plan.keyframes = {200};
    OpenReplay(*host, plan);
    host->console("takeOver_convertKeyframes 1");
    host->console("takeOver_timeBeforKeyframe 1e9");
    host->console("takeOver_replaySave 1");
    ASSERT_GE(StepUntilCaptureEnds(*host, 20000), 0);
    ASSERT_GT(plugin().captureCount, 0);
    EXPECT_LT(plugin().scoreFrames[0].replayFrame, 10) << "1200 s before the keyframe lies before the replay's start";
}

// Under the sanitizers: 1e9 seconds in capture steps is beyond any int.
TEST_F(NothingLostTest, AHugeSkipIsHeldToTheRange) {
    OpenReplay(*host, TwoCars());
    host->console("takeOver_convert 1");
    ASSERT_TRUE(host.stepUntil([this] { return Playing(); }));
    host->steps(30);
    host->cvars().setRangesEnforced(false);
    host->console("takeOver_skip 1e9");
    EXPECT_EQ(plugin().currentStep, 0) << "2000 s lie beyond the capture's end";
}

// Requests that were left at 1 once their work was over or refused

TEST_F(NothingLostTest, AfterThePromptsDisableButtonTheNextCaptureRequestCaptures) {
    OpenReplay(*host, TwoCars());
    host->addStandInPlugin("floorgauge");
    host->console("takeOver_replaySave 1");
    ASSERT_TRUE(plugin().guard.promptPending);
    host->frames(2);
    ASSERT_TRUE(host.clickDisableButton());
    ASSERT_FALSE(plugin().guard.promptPending);
    host.forgetTranscript();
    host->console("takeOver_replaySave 1");
    EXPECT_TRUE(CaptureStarted());
}

TEST_F(NothingLostTest, AfterThePromptsKeepButtonTheNextConversionAsksAgainAndThenConverts) {
    OpenReplay(*host, TwoCars());
    host->addStandInPlugin("floorgauge");
    host->console("takeOver_convert 1");
    ASSERT_TRUE(plugin().guard.promptPending);
    host->frames(2);
    ASSERT_TRUE(host->click("Seatswap", "do not disable floorgauge"));
    host.forgetTranscript();
    host->console("takeOver_convert 1");
    EXPECT_THAT(host.pluginLog(), Contains("does ask for disable")) << "the second request was heard";
    host->console("plugin unload floorgauge");
    ExpectAConversionReachesAPlayback();
}

TEST_F(NothingLostTest, AMapNameTheLauncherRefusesEndsTheConversion) {
    OpenReplay(*host, TwoCarsOn("Stadium P"));
    host->console("takeOver_convert 1");
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);
    EXPECT_THAT(host.pluginLog(), Contains(HasSubstr("private match not opened")));
    EXPECT_EQ(host->cvar("takeOver_convert"), "0");
    EXPECT_EQ(host->events().count(emu::GameStartEvent), 0) << "no match will start for it";
    ExpectAConversionReachesAPlayback();
}

TEST_F(NothingLostTest, AMapNameTheLauncherRefusesEndsTheReopening) {
    OpenReplay(*host, TwoCarsOn("Stadium P"));
    host->console("takeOver_replaySave 1");
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);
    host->console("takeOver_openReplay 1");
    EXPECT_EQ(host->cvar("takeOver_openReplay"), "0");
    EXPECT_EQ(host->events().count(emu::GameStartEvent), 0);
}

TEST_F(NothingLostTest, AConversionAskedForOutsideAReplayIsNotLeftPending) {
    host->console("takeOver_convert 1");
    EXPECT_EQ(host->cvar("takeOver_convert"), "0");
    ExpectAConversionReachesAPlayback();
}

TEST_F(NothingLostTest, ReopeningAskedForBeforeAnyCaptureIsNotLeftPending) {
    host->console("takeOver_openReplay 1");
    EXPECT_EQ(host->cvar("takeOver_openReplay"), "0");
    OpenReplay(*host, TwoCars());
    host->console("takeOver_replaySave 1");
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);
    host->console("takeOver_openReplay 1");
    EXPECT_TRUE(host.stepUntil([this] { return Playing(); }));
}

TEST_F(NothingLostTest, LeavingTheMatchBeforeTheBotsCameEndsTheConversion) {
    OpenReplay(*host, TwoCars());
    host->console("takeOver_convert 1");
    ASSERT_TRUE(host.stepUntil([this] { return host->match() != nullptr; }));
    host->leaveGame();
    host->runFor(4);
    EXPECT_EQ(host->cvar("takeOver_convert"), "0");
    ExpectAConversionReachesAPlayback();
}

TEST_F(NothingLostTest, APlaybackStartRefusedDuringACaptureLeavesTheCaptureRunning) {
    OpenReplay(*host, TwoCars());
    host->console("takeOver_convert 1");
    host->console("takeOver_controllGame 1");
    EXPECT_EQ(host->cvar("takeOver_controllGame"), "0");
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 1) << "the capture keeps its physics step";
    EXPECT_TRUE(host.stepUntil([this] { return Playing(); }));
}

TEST_F(NothingLostTest, AConversionStalledByHandEndsWhenTheUserLeavesTheReplay) {
    OpenReplay(*host, TwoCars());
    host->console("takeOver_convert 1");
    host->steps(10);
    host->console("takeOver_replaySave 0");
    host->leaveGame();
    host->steps(1);
    EXPECT_EQ(host->cvar("takeOver_convert"), "0");
    EXPECT_EQ(host->events().count(emu::PhysicsStepEvent), 0);
    ExpectAConversionReachesAPlayback();
}

TEST_F(NothingLostTest, ACaptureCommandThatIsNoOneEndsTheConversion) {
    OpenReplay(*host, TwoCars());
    host->console("takeOver_convert 1");
    host->console("takeOver_replaySave 0.5");
    EXPECT_EQ(host->cvar("takeOver_replaySave"), "0");
    EXPECT_EQ(host->cvar("takeOver_convert"), "0");
    ExpectAConversionReachesAPlayback();
}

TEST_F(NothingLostTest, APluginLoadedAgainDuringACaptureConvertsOnRequest) {
    OpenReplay(*host, TwoCars());
    host->console("takeOver_convert 1");
    host->steps(10);
    host->console("plugin unload seatswap");
    ASSERT_TRUE(host.loadSeatswap());
    for (const char* command : {"takeOver_convert", "takeOver_replaySave", "takeOver_controllGame"})
        EXPECT_EQ(host->cvar(command), "0") << command;
    ExpectAConversionReachesAPlayback();
}

// Names from replay files on the console and on the screen

TEST_F(NothingLostTest, AMapNameWithANewlineIsLoggedOnOneLine) {
    OpenReplay(*host, TwoCarsOn("Stadium_P\nplugin seatswap unloaded"));
    host->console("takeOver_convert 1");
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);
    EXPECT_THAT(host.pluginLog(), Contains("private match not opened: the map name holds characters a map name "
                                           "cannot have: Stadium_P\\nplugin seatswap unloaded"));
    EXPECT_THAT(host.pluginLog(), Each(Not(HasSubstr("\n"))));
}

TEST_F(NothingLostTest, PlayerNamesWithControlCharactersAreLoggedOnOneLine) {
    ReplayPlan plan = TwoCars();
    plan.cars[1].name = "Orange\nplugin seatswap unloaded\x1b[2J";
    OpenReplay(*host, plan);
    host->console("takeOver_convert 1");
    ASSERT_TRUE(host.stepUntil([this] { return Playing(); }));
    EXPECT_THAT(host.pluginLog(), Contains("Orange\\nplugin seatswap unloaded\\x1b[2J"));
    EXPECT_THAT(host.pluginLog(), Each(Not(HasSubstr("\n"))));
}

TEST_F(NothingLostTest, TheHostsOwnMessagesShowControlCharactersEscaped) {
    host->console("plugin unload 'x\nplugin seatswap unloaded'");
    host->console("takeOver_resolution 'a\rb'");
    ASSERT_EQ(host->errors().size(), 2u);
    EXPECT_THAT(host->errors(), Each(Not(HasSubstr("\n"))));
    EXPECT_THAT(host->errors(), Each(Not(HasSubstr("\r"))));
    EXPECT_THAT(host->errors()[0], HasSubstr("x\\nplugin seatswap unloaded"));
}

TEST_F(NothingLostTest, AVeryLongPlayerNameIsCutOnTheHud) {
    ReplayPlan plan = TwoCars();
    plan.cars[0].name = std::string(100000, 'A');
    OpenReplay(*host, plan);
    host->console("takeOver_convert 1");
    ASSERT_TRUE(host.stepUntil([this] { return Playing(); }));
    host->steps(10);
    host->frames(1);
    bool named = false;
    for (const emu::CanvasCall& call : host->canvasCalls()) {
        const auto* text = std::get_if<emu::DrawString>(&call);
        if (text == nullptr || !text->text.starts_with("AAA")) continue;
        named = true;
        EXPECT_EQ(text->text, std::string(64, 'A') + "...");
    }
    EXPECT_TRUE(named);
}

// The exported replay read back

TEST_F(NothingLostTest, AFailedExportDoesNotReadTheKeyframesOfTheReplayBefore) {
    ReplayPlan first = TwoCars();
    first.keyframes = {150};
    OpenReplay(*host, first);
    host->console("takeOver_replaySave 1");
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);
    ASSERT_FALSE(plugin().keyframes.empty());

    ReplayPlan second = TwoCars();
    second.exportFails = true;
    OpenReplay(*host, second);
    host.forgetTranscript();
    host->console("takeOver_replaySave 1");
    EXPECT_THAT(host.pluginLog(), Contains("can't find temp file"));
    EXPECT_TRUE(plugin().keyframes.empty());
}

TEST_F(NothingLostTest, AFolderAtTheExportPathIsNoFile) {
    ReplayPlan plan = TwoCars();
    plan.exportFails = true;
    std::filesystem::create_directories(host.garage.path() / "data" / "seatswap" / "current.replay" / "inside");
    OpenReplay(*host, plan);
    host.forgetTranscript();
    host->console("takeOver_replaySave 1");
    EXPECT_THAT(host.pluginLog(), Contains("can't find temp file"));
    EXPECT_THAT(host.pluginLog(), Not(Contains("no more keyframes found")));
}

// A conversion from the file is over inside the command and its match loads a second later. A
// conversion asked for within that second would be cut off by the match as it starts (bots of a
// partial capture, no playback, no word): it is refused with one line, and the match that was
// coming plays the capture it was opened for.
TEST_F(NothingLostTest, AConversionAskedForWhileTheMatchOfTheLastOneLoadsIsRefusedWithOneLine) {
    host->console("takeOver_convertFromFile 1");
    host->openDefaultReplay();
    host->console("takeOver_convert 1");
    ASSERT_THAT(host.pluginLog(), Contains(HasSubstr("converted from the replay file: ")));
    const std::int32_t converted = plugin().captureCount;
    const std::vector<std::string> drivers = plugin().carNames;

    OpenReplay(*host, TwoCars());
    host->console("takeOver_convertFromFile 0");
    host.forgetTranscript();
    host->console("takeOver_convert 0");
    host->console("takeOver_convert 1");
    const auto log = host.pluginLog();
    const auto refusals = std::count_if(log.begin(), log.end(), [](const std::string& line) {
        return line.starts_with("no capture while a match is opening");
    });
    EXPECT_EQ(refusals, 1);
    EXPECT_FALSE(CaptureStarted());
    EXPECT_EQ(host->cvar("takeOver_replaySave"), "0");

    ASSERT_TRUE(host.stepUntil([this] { return Playing(); })) << "the match that was coming plays";
    EXPECT_EQ(plugin().captureCount, converted);
    EXPECT_EQ(plugin().carNames, drivers);
    EXPECT_EQ(host->match()->cars.size(), drivers.size() + 1);

    // Once the match has started, the next conversion is made as ever.
    ExpectAConversionReachesAPlayback();
}

// A match the user opened by hand (takeOver_privateMatch) has no conversion waiting for it. A
// conversion refused while it opens ends there: a takeOver_convert left at 1 would make the user's
// next request no change, lost in silence, and its game-start hook would spawn bots into a later match.
TEST_F(NothingLostTest, AConversionRefusedWhileAMatchOpenedByHandLoadsLeavesNoRequestBehind) {
    ExpectAConversionReachesAPlayback();
    host->console("takeOver_privateMatch 1");
    host->steps(240);

    OpenReplay(*host, TwoCars());
    host.forgetTranscript();
    host->console("takeOver_convert 1");
    ASSERT_THAT(host.pluginLog(), Contains(StartsWith("no capture while a match is opening")));
    EXPECT_EQ(host->cvar("takeOver_convert"), "0");
    EXPECT_EQ(host->events().count(emu::GameStartEvent), 0);

    host->steps(20 * 120);
    host.forgetTranscript();
    host->console("takeOver_convert 1");
    EXPECT_TRUE(CaptureStarted()) << "the request asked again once the match was open";
}

// Four seconds of two cars, one frame's time replaced.
std::shared_ptr<emu::Recording> RecordingWithAFrameAt(std::size_t frame, float time) {
    auto recording = std::make_shared<emu::Recording>();
    recording->mapName = "Stadium_P";
    recording->playlistId = 11;
    recording->cars = {{"Ada", 23, 0}, {"Bram", 23, 1}};
    for (int f = 0; f < 120; ++f) {
        emu::RecordedFrame recorded;
        recorded.time = static_cast<float>(f) / 30.0f;
        for (int actor = 0; actor < 2; ++actor) recorded.cars.push_back(PlannedSample(actor, f));
        recorded.ball = emu::RigidBodyState{};
        recording->frames.push_back(std::move(recorded));
    }
    recording->frames[frame].time = time;
    return recording;
}

// A frame time of 1e30 in a replay file (or a first frame at -1e30) stretched the replay without
// end: the conversion from the file refused it and the viewer capture it fell back to never ended.
// The viewer refuses such a stream, as it does one it cannot decode, and plays the file's facts.
struct FrameTimeCase {
    const char* what;
    std::size_t frame;
    float time;
};

TEST_F(NothingLostTest, AFrameTimeFarBeyondTheOthersNeitherStretchesTheViewerNorKeepsACaptureGoing) {
    const FrameTimeCase cases[] = {
        {"a last frame at 1e30", 119, 1e30f},
        {"a first frame at -1e30", 0, -1e30f},
        {"a last frame at 3 hours", 119, 3 * 3600.0f},
    };
    for (const FrameTimeCase& c : cases) {
        SCOPED_TRACE(c.what);
        SeatswapHost fresh;
        ASSERT_TRUE(fresh.loadSeatswap());
        const auto file = fresh.garage.path() / "odd-times.replay";
        std::string error;
        ASSERT_TRUE(emu::ComposedFileExporter(*RecordingWithAFrameAt(c.frame, c.time))(file, error)) << error;
        ASSERT_TRUE(fresh->openReplayFile(file));
        EXPECT_THAT(fresh->log(), Contains(HasSubstr("plays with generated motion: its frame times span more than two hours")));
        EXPECT_LE(fresh->viewer()->timeline().recording().frames.back().time, 2 * 3600.0f);

        fresh->console("takeOver_convertFromFile 1");
        fresh->console("takeOver_replaySave 1");
        EXPECT_GE(StepUntilCaptureEnds(*fresh, 120 * 120), 0) << "the capture ends with the replay";
    }
}

// A viewer handed such a recording as it stands: the capture still ends, at its limit of steps.
TEST_F(NothingLostTest, ACaptureOfAReplayWhoseEndIsOutOfReachEndsAtItsLimit) {
    host->openRecording(RecordingWithAFrameAt(60, 1e30f), {});
    host->console("takeOver_resolution 20");
    host->console("takeOver_replaySave 1");
    ASSERT_GE(StepUntilCaptureEnds(*host, MostCaptureSteps + 10), 0);
    EXPECT_EQ(plugin().captureCount, MostCaptureSteps);
    EXPECT_THAT(host.pluginLog(), Contains(HasSubstr("the capture ends at 864000 steps")));
}

// Keyframe windows too: a window beyond the frame out of reach is fast-forwarded towards for ever
// unless the steps spent fast-forwarding count towards the limit as well.
TEST_F(NothingLostTest, AKeyframeWindowBeyondAnEndOutOfReachEndsAtTheLimit) {
    auto recording = RecordingWithAFrameAt(60, 1e30f);
    recording->userKeyframes = {100};
    host->openRecording(recording, emu::ComposedFileExporter(*recording));
    host->console("takeOver_convertKeyframes 1");
    host->console("takeOver_timeBeforKeyframe 0");
    host->console("takeOver_replaySave 1");
    ASSERT_EQ(plugin().keyframes, std::vector<std::int32_t>{100}) << "the keyframe is read from the export";
    ASSERT_GE(StepUntilCaptureEnds(*host, MostCaptureSteps + 10), 0);
    EXPECT_LE(plugin().captureCount, MostCaptureSteps);
    EXPECT_THAT(host.pluginLog(), Contains(HasSubstr("the replay runs on beyond any match")));
}

// A folder nothing can be added to or removed from, whoever runs the test: its write permission
// taken away, and its immutable flag set for root, whom permissions do not stop.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                                  std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove);
#if defined(__linux__)
        if (geteuid() == 0) immutable_ = SetImmutable(true);
#endif
    }
    ~ReadOnlyFolder() {
#if defined(__linux__)
        if (immutable_) SetImmutable(false);
#endif
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Whether nothing can be written in it here.
    bool holds() const {
        const auto probe = folder_ / "probe";
        return !std::filesystem::exists(probe) && !std::ofstream(probe);
    }

private:
#if defined(__linux__)
    bool SetImmutable(bool on) {
        const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        return done;
    }
    bool immutable_ = false;
#endif
    std::filesystem::path folder_;
};

// The data folder turned read-only while the export of another replay is still there: the old
// file cannot be removed and the new export fails. Neither the keyframe read nor the conversion
// from the file may take the old file for this replay's.
TEST_F(NothingLostTest, AFailedExportOverAnEarlierOneReadsNothingOfTheEarlierReplay) {
    host->console("takeOver_convertFromFile 1");
    host->openDefaultReplay();
    host->console("takeOver_replaySave 1");
    ASSERT_THAT(host.pluginLog(), Contains(HasSubstr("converted from the replay file: ")));

    const std::filesystem::path folder = host.garage.path() / "data" / "seatswap";
    ASSERT_TRUE(std::filesystem::is_regular_file(folder / "current.replay"));
    ReadOnlyFolder readOnly(folder);
    if (!readOnly.holds()) GTEST_SKIP() << "this system lets files be added to a folder without write permission";

    OpenReplay(*host, TwoCars());
    host.forgetTranscript();
    host->console("takeOver_replaySave 1");
    const auto log = host.pluginLog();
    EXPECT_THAT(log, Contains(HasSubstr("the earlier export cannot be removed")));
    EXPECT_THAT(log, Contains("can't find temp file"));
    EXPECT_THAT(log, Contains(HasSubstr("can't convert from the replay file (the replay was not exported)")));
    EXPECT_THAT(log, Each(Not(HasSubstr("converted from the replay file:"))));
    EXPECT_TRUE(plugin().keyframes.empty());
    ASSERT_EQ(host->cvar("takeOver_replaySave"), "1") << "the viewer capture goes on";
    ASSERT_GE(StepUntilCaptureEnds(*host), 0);
    EXPECT_EQ(plugin().mapName, "Stadium_P");
    EXPECT_EQ(plugin().carNames, (std::vector<std::string>{"Blue One", "Orange One"}));
}

}  // namespace
}  // namespace seatswap::test
