// Every replay is shown, and its match played, on the arena it was played on:
// the map's, or on a map the emulator does not know the extent its own cars and
// ball needed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "emulator/display.h"
#include "emulator/emulator.h"
#include "emulator/viewer/replay_sources.h"
#include "tests/emulator/viewer/viewer_host.h"
#include "tests/support/corpus.h"

#if !defined(SEATSWAP_WITHOUT_FRAME_PAINTING)
#include "emulator/drawing/frame_renderer.h"
#include "emulator/drawing/headless_frame.h"
#endif

namespace emu {
namespace {

// Figures measured from recordings stand a car's height or more beyond the farthest centre seen there;
// another recording may go a little farther, and old files send positions in whole units. Beyond
// this a position is outside its arena.
constexpr float ArenaTolerance = 50;

std::string Where(const Vector& at) {
    std::ostringstream text;
    text << "(" << at.X << ", " << at.Y << ", " << at.Z << ")";
    return text.str();
}

// A recording on a map the emulator does not know, one car and the ball far beyond the standard field.
std::shared_ptr<const Recording> FarOutRecording(const std::string& map) {
    Recording recording;
    recording.mapName = map;
    recording.cars = {{"Far Car", 23, 0}};
    for (int f = 0; f < 60; ++f) {
        RecordedFrame frame;
        frame.time = static_cast<float>(f) / 30;
        CarSample car;
        car.body.location = {6500.0f - 20 * static_cast<float>(f), -7000, 17};
        frame.cars = {car};
        frame.ball = RigidBodyState{{-3000, 6500, 93}, {}, {}, {}};
        recording.frames.push_back(frame);
    }
    return std::make_shared<const Recording>(std::move(recording));
}

using ReplayArenaTest = ViewerHost;

// The corpus

// Each real replay whose motion is its recorded one, with its recording as the viewer plays it.
template <typename Check>
void ForEachRecordedReplay(Check&& check) {
    int checked = 0;
    for (const auto& path : seatswap::test::ReplayFilesIn(seatswap::test::ReplayCorpus())) {
        std::string error;
        const auto replay = LoadReplayFile(path, 1, error);
        if (!replay || !replay->generatedMotionReason.empty()) continue;
        SCOPED_TRACE(path.filename().string() + " on " + replay->recording->mapName);
        check(*replay->recording);
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "no replay in the corpus moves as recorded";
}

TEST_F(ReplayArenaTest, EveryRecordedCarAndBallOfARealReplayStaysInsideItsOwnArena) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    ForEachRecordedReplay([](const Recording& recording) {
        const Arena arena = ArenaOfRecording(recording);
        for (std::size_t f = 0; f < recording.frames.size(); ++f) {
            const RecordedFrame& frame = recording.frames[f];
            for (const CarSample& car : frame.cars)
                ASSERT_TRUE(ArenaHolds(arena, car.body.location, ArenaTolerance))
                    << recording.cars[static_cast<std::size_t>(car.actorId)].ownerName << "'s car at frame " << f
                    << " stands at " << Where(car.body.location) << ", outside the " << arena.name;
            if (frame.ball) {
                ASSERT_TRUE(ArenaHolds(arena, frame.ball->location, ArenaTolerance))
                    << "ball at frame " << f << " at " << Where(frame.ball->location) << ", outside the " << arena.name;
            }
        }
    });
}

// A map the emulator does not know

TEST_F(ReplayArenaTest, AnUnknownMapIsShownAsTheExtentItsReplayNeedsAndItsMatchIsPlayedOnIt) {
    emulator.openRecording(FarOutRecording("Mystery_P"));
    const Arena shown = emulator.game()->arena;
    EXPECT_FALSE(shown.known);
    EXPECT_EQ(Display::sceneOf(emulator.game()).caption, "Mystery_P: unknown arena");
    for (const Vector at : {Vector{6500, -7000, 17}, Vector{-3000, 6500, 93}})
        EXPECT_TRUE(ArenaHolds(shown, at, 0)) << Where(at);

    // The match on the same map (the game does not mind the case) is bounded by what the replay needed.
    emulator.console("unreal_command 'open mystery_p?Game=TAGame.GameInfo_Soccar_TA?Offline?Gametags=UnlimitedTime'");
    emulator.runFor(Emulator::MatchLoadingSeconds + 4);
    ASSERT_NE(emulator.match(), nullptr);
    EXPECT_EQ(emulator.match()->arena.halfWidth, shown.halfWidth);
    EXPECT_EQ(emulator.match()->arena.halfLength, shown.halfLength);
    Car& car = emulator.match()->cars.front();
    car.body.location = {6400, -6900, 17};
    emulator.steps(1);
    EXPECT_NEAR(car.body.location.X, 6400, 1) << "not pushed back inside the standard field";
    EXPECT_NEAR(car.body.location.Y, -6900, 1);
}

TEST_F(ReplayArenaTest, AKnownMapPlaysItsMatchOnItsArenaWhateverReplayCameBefore) {
    emulator.openRecording(FarOutRecording("Mystery_P"));
    emulator.console(
        "unreal_command 'open HoopsStadium_P?Game=TAGame.GameInfo_Basketball_TA?Offline?Gametags=UnlimitedTime'");
    emulator.runFor(Emulator::MatchLoadingSeconds + 4);
    ASSERT_NE(emulator.match(), nullptr);
    EXPECT_EQ(emulator.match()->arena.name, "basketball court");
    EXPECT_EQ(Display::sceneOf(emulator.game()).caption, "HoopsStadium_P: basketball court");
    for (const Car& car : emulator.match()->cars) EXPECT_TRUE(ArenaHolds(emulator.match()->arena, car.body.location, 0));
    EXPECT_TRUE(emulator.match()->boostPads().empty()) << "the standard field's pads are not the court's";
}

#if !defined(SEATSWAP_WITHOUT_FRAME_PAINTING)

// The drawn field

constexpr Rgba Background{16, 20, 24, 255};

// Draws the field without cars; every recorded car and ball of the recording must fall on it, below the help line.
void ExpectDrawnFieldHoldsTheRecording(const Scene& shown, const Recording& recording, Vector2 size) {
    Scene field = shown;
    field.cars.clear();
    field.balls.clear();
    HeadlessFrame frame(size);
    frame.renderer().drawWorld(field);
    const auto onField = [&](const Vector& at, const std::string& what) {
        // A centre up to the tolerance beyond a wall still has its drawn car (22 pixels and more) on the field.
        const auto pulledIn = [](float v) { return v - std::copysign(std::min(std::abs(v), ArenaTolerance), v); };
        const Vector2 pixel = worldToScreen(field.arena, size, {pulledIn(at.X), pulledIn(at.Y), at.Z});
        ASSERT_NE(frame.pixel(pixel.X, pixel.Y), Background) << what << " at " << Where(at) << " is off the drawn field";
        ASSERT_GT(static_cast<float>(pixel.Y), HelpLineBottom()) << what << " at " << Where(at) << " is under the help line";
    };
    for (std::size_t f = 0; f < recording.frames.size(); ++f) {
        const RecordedFrame& recorded = recording.frames[f];
        for (const CarSample& car : recorded.cars) onField(car.body.location, "a car at frame " + std::to_string(f));
        if (recorded.ball) onField(recorded.ball->location, "the ball at frame " + std::to_string(f));
    }
}

TEST_F(ReplayArenaTest, TheDrawnFieldHoldsEveryRecordedCarOfAnUnknownMap) {
    const auto recording = FarOutRecording("Mystery_P");
    emulator.openRecording(recording);
    for (const Vector2 size : {Vector2{1280, 720}, Vector2{1920, 1080}})
        ExpectDrawnFieldHoldsTheRecording(Display::sceneOf(emulator.game()), *recording, size);
}

TEST_F(ReplayArenaTest, TheDrawnFieldHoldsEveryRecordedCarOfEveryRealReplayAndNamesItsMap) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    ForEachRecordedReplay([this](const Recording& recording) {
        emulator.openRecording(std::make_shared<const Recording>(recording));
        const Scene scene = Display::sceneOf(emulator.game());
        EXPECT_EQ(scene.caption, ArenaCaption(recording.mapName, ArenaOfRecording(recording)));
        ExpectDrawnFieldHoldsTheRecording(scene, recording, {1280, 720});
    });
}

#endif

}  // namespace
}  // namespace emu
