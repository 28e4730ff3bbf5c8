// Conversions straight from the exported replay file: what they fill, how they end, how they fall
// back to the viewer, and that they hold what a viewer capture of the same replay holds.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "replay/file/reader.h"
#include "replay/file/writer.h"
#include "replay/network_stream/network_stream_decoder.h"
#include "replay/network_stream/replay_file_input.h"
#include "tests/capture/replay_plan.h"
#include "tests/playback/playback_fixture.h"
#include "tests/support/corpus.h"
#include "tests/support/seatswap_test.h"
#include "tests/support/temp_folder.h"

namespace seatswap::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

const std::string ConvertedLine = "converted from the replay file: ";
const std::string FallbackLine = "can't convert from the replay file (";

std::optional<nlohmann::json> ExpectedFactsOf(const std::string& file) {
    std::ifstream in(ReplayCorpus() / "expected.json");
    if (!in) return std::nullopt;
    const nlohmann::json expected = nlohmann::json::parse(in, nullptr, false);
    if (expected.is_discarded() || !expected.contains("files") || !expected["files"].contains(file)) return std::nullopt;
    return expected["files"][file];
}

std::vector<std::string> LinesStartingWith(const std::vector<std::string>& log, const std::string& start) {
    std::vector<std::string> lines;
    for (const std::string& line : log)
        if (line.rfind(start, 0) == 0) lines.push_back(line);
    return lines;
}

using NameAndTeam = std::pair<std::string, int>;

std::vector<NameAndTeam> HeaderOf(const Seatswap& plugin) {
    std::vector<NameAndTeam> cars;
    for (int c = 0; c < plugin.carCount; ++c)
        cars.emplace_back(plugin.carNames[static_cast<std::size_t>(c)], plugin.carTeams[static_cast<std::size_t>(c)]);
    return cars;
}

float Distance(const Vector& a, const Vector& b) { return std::hypot(a.X - b.X, a.Y - b.Y, a.Z - b.Z); }

class FileConversionTest : public SeatswapTest {
protected:
    void SetUp() override {
        SeatswapTest::SetUp();
        host->console("takeOver_convertFromFile 1");
    }
    // A named corpus file in the viewer; false (the test then skips) when the corpus lacks it.
    bool OpenCorpusFile(const std::string& name) {
        const auto file = ReplayCorpus() / name;
        if (!std::filesystem::exists(file)) return false;
        return host->openReplayFile(file);
    }
};

TEST_F(FileConversionTest, AReplayConvertedAtItsFirstFrameGetsEveryCarAndEndsAtOnce) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    const std::string name = "a184.replay";  // 4 against 4
    const auto facts = ExpectedFactsOf(name);
    if (!facts || !OpenCorpusFile(name)) GTEST_SKIP() << name << " is not in the corpus";
    ASSERT_LT(host->game()->cars.size(), 8u) << "the viewer stands where not every car has spawned";

    host->console("takeOver_replaySave 1");

    EXPECT_EQ(host->cvar("takeOver_replaySave"), "0") << "the capture ended inside the command";
    std::vector<NameAndTeam> expected;
    for (const auto& player : (*facts)["players"]) expected.emplace_back(player["name"], player["team"]);
    std::vector<NameAndTeam> header = HeaderOf(plugin());
    std::sort(header.begin(), header.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(header, expected);
    EXPECT_EQ(plugin().replayFrameCount, (*facts)["numFrames"].get<int>());
    EXPECT_EQ(plugin().mapName, (*facts)["mapName"].get<std::string>());
    EXPECT_EQ(plugin().scoreFrames.back().replayFrame, plugin().replayFrameCount - 1);
    EXPECT_EQ(plugin().scoreFrames.size(), static_cast<std::size_t>(plugin().captureCount));
    EXPECT_EQ(plugin().carFrames.size(), static_cast<std::size_t>(plugin().captureCount * plugin().carCount));

    const auto log = host.pluginLog();
    const auto converted = LinesStartingWith(log, ConvertedLine);
    ASSERT_EQ(converted.size(), 1u);
    // No bracket expressions: GoogleTest's regular expressions on Windows have none.
    EXPECT_THAT(converted[0], testing::AllOf(testing::HasSubstr(": " + std::to_string(plugin().captureCount) +
                                                                " steps, 8 cars, decoded in "),
                                             testing::EndsWith(" ms")));
    EXPECT_THAT(LinesStartingWith(log, "is unhooked"), testing::SizeIs(1));
    EXPECT_THAT(LinesStartingWith(log, "OneTimeSaves got saved"), testing::SizeIs(1));
    EXPECT_THAT(host->hookCalls(), testing::Not(testing::Contains("hook " + std::string(emu::PhysicsStepEvent))));
    EXPECT_EQ(host->gameSpeed(), 1.0f);
    EXPECT_EQ(host->viewer()->timeline().currentFrame(), 0) << "the viewer is not rewound nor played through";
}

TEST_F(FileConversionTest, AConvertedRealMatchPlaysWithABotPerCarAndTheUsualCommands) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    if (!OpenCorpusFile("a184.replay")) GTEST_SKIP() << "a184.replay is not in the corpus";
    host->console("takeOver_convert 1");
    EXPECT_THAT(host.pluginLines(), testing::Contains("takeOver_privateMatch 1"));
    bool playing = false;
    for (int i = 0; i < 6000 && !playing; ++i) {
        host->steps(1);
        playing = host->cvar("takeOver_controllGame") == "1";
    }
    ASSERT_TRUE(playing) << testing::PrintToString(host->errors());
    emu::Match& match = *host->match();
    ASSERT_EQ(match.cars.size(), 9u) << "the user and eight bots";

    auto botsOnRecords = [&](int step) {
        for (int c = 0; c < plugin().carCount; ++c) {
            const CarFrame& record = plugin().carFrames.at(plugin().CarFrameIndex(step, c));
            if (c != plugin().spectatedCar && record.valid && !BodyAt(match.cars.at(c + 1).body, record)) return false;
        }
        return true;
    };
    host->steps(120);
    ASSERT_TRUE(botsOnRecords(plugin().currentStep - 1));

    host->console("takeOver_takeOver 1");
    EXPECT_EQ(plugin().takeOverStep, plugin().currentStep);
    host->console("takeOver_takeOver 0");
    EXPECT_EQ(host->cvar("takeOver_takeOver"), "0");

    const int before = plugin().currentStep;
    host->console("takeOver_skip 2");
    EXPECT_GT(plugin().currentStep, before);
    const int spectated = plugin().spectatedCar;
    host->console("takeOver_switchPlayer 1");
    EXPECT_NE(plugin().spectatedCar, spectated);
    host->steps(1);
    EXPECT_TRUE(botsOnRecords(plugin().currentStep - 1));
}

// The replay a plan describes, exported as a file of our choosing.
struct FallbackCase {
    const char* what;
    std::function<void(ReplayPlan&, const std::filesystem::path& folder)> exportAs;
};

TEST_F(FileConversionTest, AFileThatCannotBeConvertedFallsBackToTheViewerWithOneLine) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    const auto real = ReplayCorpus() / "a184.replay";
    if (!std::filesystem::exists(real)) GTEST_SKIP() << "a184.replay is not in the corpus";
    auto rewritten = [real](const std::filesystem::path& to, auto change) {
        auto read = replay::file::ReadReplayFile(real);
        change(*read.replay);
        EXPECT_EQ(replay::file::SaveReplayFile(*read.replay, to), "");
        return to;
    };
    const std::vector<FallbackCase> cases = {
        {"a damaged stream",
         [&](ReplayPlan& plan, const std::filesystem::path& folder) {
             plan.exportedFile = rewritten(folder / "damaged.replay", [](replay::file::ReplayFile& file) {
                 file.networkStream.resize(file.networkStream.size() / 2);
             });
         }},
        {"no stream at all", [](ReplayPlan&, const std::filesystem::path&) {}},
        {"a body checksum that does not match",
         [&](ReplayPlan& plan, const std::filesystem::path& folder) {
             std::ifstream in(real, std::ios::binary);
             std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
             bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5A);
             plan.exportedFile = folder / "flipped.replay";
             std::ofstream(plan.exportedFile, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
         }},
        {"a failed export", [](ReplayPlan& plan, const std::filesystem::path&) { plan.exportFails = true; }},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.what);
        SeatswapHost fresh;
        ASSERT_TRUE(fresh.loadSeatswap());
        fresh->console("takeOver_convertFromFile 1");
        ReplayPlan plan;
        plan.frames = 120;
        plan.cars = {{"Ada", 23, 0}, {"Bram", 403, 1}};
        c.exportAs(plan, fresh.garage.path());
        OpenReplay(*fresh, plan);

        fresh->console("takeOver_replaySave 1");
        const auto fallbacks = LinesStartingWith(fresh.pluginLog(), FallbackLine);
        ASSERT_EQ(fallbacks.size(), 1u) << testing::PrintToString(fresh.pluginLog());
        EXPECT_THAT(fallbacks[0], HasSubstr("capturing from the replay viewer instead"));
        EXPECT_THAT(LinesStartingWith(fresh.pluginLog(), ConvertedLine), testing::IsEmpty());
        EXPECT_EQ(fresh->cvar("takeOver_replaySave"), "1") << "the viewer capture runs as ever";
        ASSERT_GE(StepUntilCaptureEnds(*fresh), 0);
        const Seatswap& plugin = fresh.seatswap();
        EXPECT_EQ(plugin.carCount, 2);
        EXPECT_GT(plugin.captureCount, 100);
        EXPECT_EQ(plugin.scoreFrames.back().replayFrame, 119);
    }
}

TEST_F(FileConversionTest, KeyframeWindowsFromTheFileHoldOnlyTheirSteps) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    const std::string name = "002c.replay";
    const auto facts = ExpectedFactsOf(name);
    if (!facts || (*facts)["keyframes"].empty() || !OpenCorpusFile(name)) GTEST_SKIP() << name << " is not in the corpus";
    const int keyframe = (*facts)["keyframes"][0];
    const int fps = static_cast<int>(std::lround((*facts)["recordFps"].get<double>()));
    host->console("takeOver_convertKeyframes 1");
    host->console("takeOver_timeBeforKeyframe 2");
    host->console("takeOver_timeAfterKeyframe 1");
    host->console("takeOver_replaySave 1");

    const Seatswap& p = plugin();
    ASSERT_GT(p.captureCount, 0);
    // Bounds in replay time, so they hold whatever the file's frame timing: the window runs from two
    // seconds of frames before the keyframe to one after.
    const auto& frames = host->viewer()->timeline().recording().frames;
    const int last = static_cast<int>(frames.size()) - 1;
    const auto timeOf = [&](int frame) { return frames[static_cast<std::size_t>(std::clamp(frame, 0, last))].time; };
    const int from = keyframe - 2 * fps;
    const int to = keyframe + fps;
    const int first = p.scoreFrames[0].replayFrame;
    // The fast-forward before the window moves a second a step: the first captured step lands within one.
    EXPECT_GE(first, std::min(from, last));
    EXPECT_LE(timeOf(first) - timeOf(from), 1.0 + 1e-3);
    // Then a step every 1/120 s up to the first step beyond the window, which is captured and ends it.
    for (const ScoreFrame& step : p.scoreFrames)
        ASSERT_LE(timeOf(step.replayFrame), timeOf(to + 1) + 1.0 / 120 + 1e-3) << step.replayFrame;
    EXPECT_GT(p.scoreFrames.back().replayFrame, std::min(to, last - 1));
    EXPECT_GE(p.captureCount, static_cast<int>(120 * (timeOf(to) - timeOf(first))) - 1) << "the window's steps one by one";
    ASSERT_EQ(p.keyframeCaptureIndices.size(), (*facts)["keyframes"].size());
    EXPECT_GE(p.scoreFrames[static_cast<std::size_t>(p.keyframeCaptureIndices[0])].replayFrame, keyframe);
    EXPECT_EQ(p.keyframeWindowCursor, 1);
}

// A viewer capture and a conversion from the file of the same real replay, at the same settings.
struct CaptureSettings {
    float resolution = 3;
    bool keyframeWindows = false;  // two seconds before each keyframe, one after
};
void PrintTo(const CaptureSettings& settings, std::ostream* out) {
    *out << "resolution " << settings.resolution << (settings.keyframeWindows ? ", keyframe windows" : "");
}
class FileAgainstViewerTest : public testing::TestWithParam<CaptureSettings> {};

struct Capture {
    std::vector<NameAndTeam> header;
    std::vector<ScoreFrame> scores;
    std::vector<BallFrame> balls;
    std::vector<CarFrame> cars;
    std::vector<std::int32_t> keyframeMarks;
    std::size_t steps() const { return scores.size(); }
};

// `open` puts the replay in the viewer.
std::optional<Capture> CaptureOf(const std::function<bool(emu::Emulator&)>& open, const CaptureSettings& settings,
                                 bool fromFile) {
    SeatswapHost host;
    if (!host.loadSeatswap() || !open(*host)) return std::nullopt;
    if (!fromFile) {
        // The viewer's header holds the cars shown when it starts: once every car is on the field.
        const emu::Recording& recording = host->viewer()->timeline().recording();
        std::size_t mostCars = 0;
        for (const emu::RecordedFrame& frame : recording.frames) mostCars = std::max(mostCars, frame.cars.size());
        for (int i = 0; i < 100000 && host->game()->cars.size() < mostCars; ++i) host->steps(1);
    }
    host->console("takeOver_resolution " + std::to_string(settings.resolution));
    if (settings.keyframeWindows) {
        host->console("takeOver_convertKeyframes 1");
        host->console("takeOver_timeBeforKeyframe 2");
        host->console("takeOver_timeAfterKeyframe 1");
    }
    host->console(std::string("takeOver_convertFromFile ") + (fromFile ? "1" : "0"));
    host->console("takeOver_replaySave 1");
    if (StepUntilCaptureEnds(*host, 2000000) < 0) return std::nullopt;
    const Seatswap& plugin = host.seatswap();
    if (fromFile && LinesStartingWith(host.pluginLog(), ConvertedLine).size() != 1) return std::nullopt;
    return Capture{HeaderOf(plugin),
                   {plugin.scoreFrames.begin(), plugin.scoreFrames.end()},
                   {plugin.ballFrames.begin(), plugin.ballFrames.end()},
                   {plugin.carFrames.begin(), plugin.carFrames.end()},
                   plugin.keyframeCaptureIndices};
}

std::optional<Capture> CaptureOf(const std::filesystem::path& file, const CaptureSettings& settings, bool fromFile) {
    return CaptureOf([&file](emu::Emulator& host) { return host.openReplayFile(file); }, settings, fromFile);
}

// The file's cars a viewer car may be: the viewer finds a header car by its owner's name, so when
// several drivers bear one name each of its viewer cars shows one of theirs, whichever comes first
// among the shown cars at that step.
struct CarsOfAName {
    std::size_t viewerSlot;
    std::vector<std::size_t> fileSlots;
};

// A viewer car with the file's cars of its name: for a name of its own one car, and theirs both ways.
std::vector<CarsOfAName> CarsByName(const Capture& viewer, const Capture& file) {
    std::vector<CarsOfAName> cars;
    for (std::size_t v = 0; v < viewer.header.size(); ++v) {
        CarsOfAName& named = cars.emplace_back(CarsOfAName{v, {}});
        for (std::size_t f = 0; f < file.header.size(); ++f)
            if (file.header[f].first == viewer.header[v].first) named.fileSlots.push_back(f);
    }
    return cars;
}

// Steps where the two captures differ in frame, scores, the ball or a viewer car, which must be shown
// when one of its name's file cars is and then lie within a unit of one of them; each is reported, up
// to five.
int MismatchedSteps(const Capture& viewer, const Capture& file, const std::vector<CarsOfAName>& sameName) {
    const std::size_t steps = std::min(file.steps(), viewer.steps());
    int wrong = 0;
    for (std::size_t s = 0; s < steps && wrong < 5; ++s) {
        const ScoreFrame& a = viewer.scores[s];
        const ScoreFrame& b = file.scores[s];
        // The replay's own time: the same sums of the same steps, to a float's rounding.
        const bool timesMatch = std::abs(a.replayTime - b.replayTime) <= 1e-3f;
        const bool scoresMatch = a.replayFrame == b.replayFrame && timesMatch && a.team0Score == b.team0Score &&
                                 a.team1Score == b.team1Score && a.secondsRemaining == b.secondsRemaining &&
                                 a.roundCountdown == b.roundCountdown;
        bool bodiesMatch = Distance(viewer.balls[s].location, file.balls[s].location) <= 1.0f;
        for (const CarsOfAName& named : sameName) {
            const CarFrame& seen = viewer.cars[s * viewer.header.size() + named.viewerSlot];
            bool anyRead = false, oneThere = false;
            for (const std::size_t f : named.fileSlots) {
                const CarFrame& read = file.cars[s * file.header.size() + f];
                anyRead = anyRead || read.valid;
                oneThere = oneThere || (read.valid && Distance(seen.location, read.location) <= 1.0f);
            }
            bodiesMatch = bodiesMatch && seen.valid == anyRead && (!seen.valid || oneThere);
        }
        if (!scoresMatch || !bodiesMatch) {
            ++wrong;
            ADD_FAILURE() << "step " << s << ": frame " << a.replayFrame << " / " << b.replayFrame << ", time "
                          << a.replayTime << " / " << b.replayTime;
        }
    }
    return wrong;
}

bool StreamDecodes(const std::filesystem::path& file) {
    const auto read = replay::file::ReadReplayFile(file);
    if (!read.ok()) return false;
    const replay::stream::DecodedReplay decoded =
        replay::stream::DecodeNetworkStream(replay::stream::FromReplayFile(*read.replay));
    return decoded.ok() && !decoded.frames.empty();
}

TEST_P(FileAgainstViewerTest, EveryDecodableCorpusFileHoldsWhatTheViewerCaptures) {
    SKIP_WITHOUT_REPLAY_CORPUS();
    const CaptureSettings settings = GetParam();
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ReplayCorpus())) {
        if (entry.path().extension() != ".replay" || !StreamDecodes(entry.path())) continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const auto viewer = CaptureOf(entry.path(), settings, false);
        const auto file = CaptureOf(entry.path(), settings, true);
        ASSERT_TRUE(viewer && file);
        ++compared;

        // The viewer's header holds the cars on the field when it starts, found by name at every step: a
        // player shown with two cars at that moment is listed twice, players of one name share the first
        // one's car, and who joins later is missing. The file's holds every driver of the match once.
        std::set<NameAndTeam> drivers(file->header.begin(), file->header.end());
        EXPECT_EQ(drivers.size(), file->header.size()) << "each driver once";
        for (const NameAndTeam& car : viewer->header) EXPECT_TRUE(drivers.count(car)) << car.first << " " << car.second;
        // Every driver drives somewhere in the match, not necessarily inside the keyframes' windows.
        for (std::size_t f = 0; f < file->header.size() && !settings.keyframeWindows; ++f) {
            bool drives = false;
            for (std::size_t s = 0; s < file->steps() && !drives; ++s) drives = file->cars[s * file->header.size() + f].valid;
            EXPECT_TRUE(drives) << file->header[f].first << " is listed but never drives";
        }
        // Both show cars, or neither does.
        EXPECT_EQ(viewer->header.empty(), file->header.empty());

        EXPECT_NEAR(static_cast<double>(file->steps()), static_cast<double>(viewer->steps()), 1.0);
        EXPECT_EQ(file->keyframeMarks, viewer->keyframeMarks);
        MismatchedSteps(*viewer, *file, CarsByName(*viewer, *file));
    }
    if (compared == 0) GTEST_SKIP() << "no corpus file with a decodable stream";
}

// The emulator's own replays export their frames in the stream: the built-in one converts from the file.
TEST_P(FileAgainstViewerTest, TheBuiltInReplayHoldsWhatTheViewerCaptures) {
    const CaptureSettings settings = GetParam();
    const auto openBuiltIn = [](emu::Emulator& host) {
        host.openDefaultReplay();
        return true;
    };
    const auto viewer = CaptureOf(openBuiltIn, settings, false);
    const auto file = CaptureOf(openBuiltIn, settings, true);
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(file) << "no conversion from the file";

    std::vector<NameAndTeam> shown = viewer->header, read = file->header;
    std::sort(shown.begin(), shown.end());
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, shown);
    ASSERT_GT(read.size(), 1u);
    EXPECT_NEAR(static_cast<double>(file->steps()), static_cast<double>(viewer->steps()), 1.0);
    EXPECT_EQ(file->keyframeMarks, viewer->keyframeMarks);
    EXPECT_EQ(MismatchedSteps(*viewer, *file, CarsByName(*viewer, *file)), 0);
}

// Both drivers of a 1 against 1 bear one name, as in a local match: the viewer finds both by it, and
// each of its cars is one of theirs at every step.
TEST_P(FileAgainstViewerTest, DriversOfOneNameHoldWhatTheViewerCaptures) {
    const CaptureSettings settings = GetParam();
    TempFolder folder;
    const auto scenario = folder.path() / "one-name.json";
    std::ofstream(scenario) << R"({"lengthSeconds": 20, "players": [{"name": "Ada", "team": 0}, {"name": "Ada", "team": 1}],
                                   "goals": [{"at": 12, "team": 1}], "userKeyframes": [{"at": 8}]})";
    const auto openScenario = [&scenario](emu::Emulator& host) { return host.openScenarioFile(scenario); };
    const auto viewer = CaptureOf(openScenario, settings, false);
    const auto file = CaptureOf(openScenario, settings, true);
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(file) << "no conversion from the file";

    EXPECT_EQ(file->header, (std::vector<NameAndTeam>{{"Ada", 0}, {"Ada", 1}}));
    EXPECT_NEAR(static_cast<double>(file->steps()), static_cast<double>(viewer->steps()), 1.0);
    EXPECT_EQ(MismatchedSteps(*viewer, *file, CarsByName(*viewer, *file)), 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, FileAgainstViewerTest,
                         testing::Values(CaptureSettings{3, false}, CaptureSettings{20, false}, CaptureSettings{3, true}),
                         [](const testing::TestParamInfo<CaptureSettings>& info) {
                             return "resolution" + std::to_string(static_cast<int>(info.param.resolution)) +
                                    (info.param.keyframeWindows ? "_keyframeWindows" : "");
                         });

}  // namespace
}  // namespace seatswap::test
