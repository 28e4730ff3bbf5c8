// Random sequences of what can happen to the plugin in the game: every variable
// set in and out of its range, key presses, replays opened and left, captures
// started, stalled and restarted, matches, free play, the plugin unloaded and
// loaded again, navigation, take-over and hand-back, canvas frames at odd
// sizes. After every host callback the capture store and the playback state
// must hold what their readers rely on, and after the sequence a conversion
// and a reopening asked for by the user still reach a match and a playback.
//
// SEATSWAP_RANDOM_SEED (default 1) and SEATSWAP_RANDOM_SEQUENCES (default 200)
// choose the sequences; a failure prints the seed and the shortest sequence
// found that still fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "emulator/recording/recording_generator.h"
#include "emulator/recording/scenario.h"
#include "emulator/viewer/replay_sources.h"
#include "tests/reliability/store_checks.h"
#include "tests/support/corpus.h"
#include "tests/support/seatswap_host.h"

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define SEATSWAP_HAVE_DEATH_CALLBACK 1
#endif

namespace seatswap::test {
namespace {

// Settings

std::uint64_t SettingOr(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    return std::strtoull(text, nullptr, 10);
}

// Replays to open, made once for every sequence

struct ReplaySource {
    std::string name;
    std::shared_ptr<const emu::Recording> recording;
    emu::ReplayViewer::Exporter exporter;
};

// Six seconds of 2 against 1 with a goal, a keyframe, a stretch without ball
// and a player who leaves: short enough to convert within a sequence.
emu::Scenario TinyScenario() {
    emu::Scenario scenario;
    scenario.lengthSeconds = 6;
    scenario.fps = 30;
    scenario.players = {{"Ada", 23, 0}, {"Bram", 403, 0, 0, 4.5}, {"Cleo", 4284, 1}};
    scenario.goals = {{4.0, 1}};
    scenario.userKeyframes = {{3.0}};
    scenario.ballAbsent = {{1.0, 1.5}};
    return scenario;
}

emu::Scenario OnePlayerScenario() {
    emu::Scenario scenario;
    scenario.lengthSeconds = 4;
    scenario.fps = 60;
    scenario.players = {{"Solo", 22, 1, 0, std::nullopt, false}};
    scenario.userKeyframes = {{{}, 4294967295u}, {1.0}};
    return scenario;
}

ReplaySource Generated(const std::string& name, const emu::Scenario& scenario, std::uint64_t seed) {
    auto recording = std::make_shared<const emu::Recording>(emu::generateRecording(scenario, seed));
    return {name, recording, emu::ComposedFileExporter(*recording)};
}

// Replays no generator makes: no cars, one frame, no ball at all.
ReplaySource Crafted(const std::string& name, int frames, int cars, bool ball) {
    auto recording = std::make_shared<emu::Recording>();
    recording->mapName = "Stadium_P";
    recording->playlistId = 11;
    for (int c = 0; c < cars; ++c) recording->cars.push_back({"Car " + std::to_string(c), 23, c % 2});
    for (int f = 0; f < frames; ++f) {
        emu::RecordedFrame frame;
        frame.time = static_cast<float>(f) / 30.0f;
        for (int c = 0; c < cars; ++c) {
            emu::CarSample sample;
            sample.actorId = c;
            sample.body.location = Vector{static_cast<float>(f), static_cast<float>(c), 17};
            frame.cars.push_back(sample);
        }
        if (ball) frame.ball = emu::RigidBodyState{};
        recording->frames.push_back(std::move(frame));
    }
    return {name, recording, emu::ComposedFileExporter(*recording)};
}

const std::vector<ReplaySource>& Replays() {
    static const std::vector<ReplaySource> sources = [] {
        std::vector<ReplaySource> list;
        for (std::uint64_t seed : {1, 2, 3}) list.push_back(Generated("tiny/" + std::to_string(seed), TinyScenario(), seed));
        list.push_back(Generated("one player", OnePlayerScenario(), 1));
        for (std::uint64_t seed : {1, 7}) list.push_back(Generated("default/" + std::to_string(seed), emu::defaultScenario(), seed));
        list.push_back(Crafted("no cars", 200, 0, true));
        list.push_back(Crafted("one frame", 1, 2, true));
        list.push_back(Crafted("no ball", 120, 2, false));
        ReplaySource failing = Crafted("export fails", 150, 2, true);
        failing.exporter = [](const std::filesystem::path&, std::string& error) {
            error = "the game could not write the replay";
            return false;
        };
        list.push_back(failing);
        if (HaveReplayCorpus()) {
            for (const char* file : {"6688.replay", "0ad2.replay", "no-frames.replay"}) {
                std::string error;
                if (auto replay = emu::LoadReplayFile(ReplayCorpus() / file, 1, error))
                    list.push_back({file, replay->recording, replay->exporter});
            }
        }
        return list;
    }();
    return sources;
}

// What can happen

// Steps a conversion goes on for once its playback runs.
constexpr int PlaybackStepsAfterConvert = 120;

struct Action {
    enum class Kind { Line, Key, OpenReplay, Convert, LeaveGame, Freeplay, OpenMatch, Steps, WaitForPlayback, Frame,
                      ReloadSeatswap, UnloadSeatswap, LoadSeatswap, IncompatiblePlugin, Click, Input };
    Kind kind = Kind::Steps;
    std::string text;  // console line, key, replay name, clicked text
    int number = 0;    // steps, replay index, width
    int other = 0;     // height; input flags
    float value = 0;   // throttle

    std::string Describe() const {
        switch (kind) {
            case Kind::Line: return "console: " + text;
            case Kind::Key: return "press key " + text;
            case Kind::OpenReplay: return "open replay " + Replays()[static_cast<std::size_t>(number)].name;
            case Kind::Convert:
                return "open replay " + Replays()[static_cast<std::size_t>(number)].name +
                       ", takeOver_convert 1, up to " + std::to_string(other) + " steps until playback runs, " +
                       std::to_string(PlaybackStepsAfterConvert) + " more";
            case Kind::LeaveGame: return "leave the game";
            case Kind::Freeplay: return "start free play";
            case Kind::OpenMatch: return "open a match by the console";
            case Kind::Steps: return std::to_string(number) + " physics steps";
            case Kind::WaitForPlayback: return "up to " + std::to_string(number) + " steps until playback runs";
            case Kind::Frame: return "draw a frame at " + std::to_string(number) + "x" + std::to_string(other);
            case Kind::ReloadSeatswap: return "plugin unload seatswap, then load it again";
            case Kind::UnloadSeatswap: return "unload seatswap";
            case Kind::LoadSeatswap: return "load seatswap";
            case Kind::IncompatiblePlugin: return "load the incompatible plugin";
            case Kind::Click: return "click '" + text + "'";
            case Kind::Input: return "user input throttle " + std::to_string(value) + " flags " + std::to_string(other);
        }
        return "?";
    }
};

struct VariableRange {
    const char* name;
    float min;
    float max;
};

// The plugin's twenty-seven variables and their ranges.
constexpr VariableRange Variables[] = {
    {"takeOver_replaySave", 0, 1}, {"takeOver_privateMatch", 0, 1}, {"takeOver_botSpawn", 0, 1},
    {"takeOver_controllGame", 0, 1}, {"takeOver_switchPlayer", 0, 1}, {"takeOver_switchBack", 0, 1},
    {"takeOver_takeOver", 0, 1}, {"takeOver_skip", -2000, 2000}, {"takeOver_jump", -1, 1},
    {"takeOver_jumpLead", 0, 30}, {"takeOver_retry", 0, 1}, {"takeOver_bindings", 0, 1},
    {"takeOver_convert", 0, 1}, {"takeOver_openReplay", 0, 1}, {"takeOver_autoConvert", 0, 1},
    {"takeOver_doNotAskForDisableOfIncompatiblePlugins", 0, 1}, {"takeOver_pause", 0, 1},
    {"takeOver_inputToUnpause", 0, 1}, {"takeOver_resolution", 0.01f, 20}, {"takeOver_limitedBoost", 0, 1},
    {"takeOver_showHud", 0, 1}, {"takeOver_ghostSeconds", 0, 10}, {"takeOver_convertKeyframes", 0, 1}, {"takeOver_timeBeforKeyframe", 0, 1200},
    {"takeOver_timeAfterKeyframe", 0, 1200}, {"takeOver_disableGoal", 0, 1}, {"takeOver_convertFromFile", 0, 1},
};

const char* const OutOfRange[] = {"-1", "2", "-1e9", "1e9", "abc", "''", "1e40", "-0.5", "0.5", "nan", "inf", "-2001"};

// The user's commands, as typed or sent by the default bindings.
const char* const Commands[] = {
    "takeOver_replaySave 1", "takeOver_replaySave 0", "takeOver_convert 1", "takeOver_convert 0",
    "takeOver_openReplay 1", "takeOver_privateMatch 1", "takeOver_botSpawn 1", "takeOver_controllGame 1",
    "takeOver_controllGame 0", "takeOver_skip 10", "takeOver_skip -5", "takeOver_skip 2000", "takeOver_skip -2000",
    "takeOver_skip 0.5", "takeOver_switchPlayer 1", "takeOver_switchBack 1", "toggle takeOver_takeOver 1 0",
    "toggle takeOver_pause 1 0", "takeOver_autoConvert 1", "takeOver_autoConvert 0", "takeOver_bindings 1",
    "takeOver_convertKeyframes 1", "takeOver_resolution 20", "togglemenu Seatswap", "takeOver_convertFromFile 1",
    "takeOver_jump 1", "takeOver_jump -1", "takeOver_retry 1",
};

const char* const Keys[] = {"Right", "Left", "Up", "Down", "V", "B", "XboxTypeS_DPad_Right", "XboxTypeS_DPad_Left",
                            "XboxTypeS_DPad_Up", "XboxTypeS_DPad_Down", "XboxTypeS_Back", "XboxTypeS_LeftThumbStick",
                            "PageDown", "PageUp", "R", "XboxTypeS_RightShoulder", "XboxTypeS_LeftShoulder",
                            "XboxTypeS_RightThumbStick"};

const char* const ClickTexts[] = {"disable floorgauge", "do not disable floorgauge",
                                  "do not ask again for disabling incompatible plugins"};

const Vector2 CanvasSizes[] = {{0, 0}, {1, 1}, {3, 2000}, {4000, 2}, {1280, 720}, {7680, 4320}, {65535, 65535}};

class SequenceMaker {
public:
    explicit SequenceMaker(std::uint64_t seed) : random_(seed) {}

    std::vector<Action> Make() {
        std::vector<Action> actions;
        const int length = Between(3, 20);
        for (int i = 0; i < length; ++i) actions.push_back(Next());
        return actions;
    }

private:
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    template <typename T, std::size_t N>
    const T& Pick(const T (&list)[N]) {
        return list[static_cast<std::size_t>(Between(0, static_cast<int>(N) - 1))];
    }

    Action Next() {
        using Kind = Action::Kind;
        const int roll = Between(0, 99);
        Action a;
        if (roll < 14) {
            a.kind = Kind::Line;
            a.text = Pick(Commands);
        } else if (roll < 22) {
            a.kind = Kind::Line;
            a.text = VariableLine();
        } else if (roll < 32) {
            a.kind = Kind::Key;
            a.text = Pick(Keys);
        } else if (roll < 38) {
            a.kind = Kind::OpenReplay;
            a.number = Between(0, static_cast<int>(Replays().size()) - 1);
        } else if (roll < 48) {
            // The whole road to a playback, so that most sequences reach one.
            a.kind = Kind::Convert;
            a.number = Between(0, 3);
            a.other = 2000;
        } else if (roll < 52) {
            a.kind = Kind::LeaveGame;
        } else if (roll < 54) {
            a.kind = Kind::Freeplay;
        } else if (roll < 56) {
            a.kind = Kind::OpenMatch;
        } else if (roll < 72) {
            static constexpr int counts[] = {1, 1, 2, 3, 5, 10, 30, 60, 120, 240};
            a.kind = Kind::Steps;
            a.number = Pick(counts);
        } else if (roll < 76) {
            a.kind = Kind::WaitForPlayback;
            a.number = 800;
        } else if (roll < 84) {
            const Vector2 size = Pick(CanvasSizes);
            a.kind = Kind::Frame;
            a.number = size.X;
            a.other = size.Y;
        } else if (roll < 86) {
            a.kind = Kind::ReloadSeatswap;
        } else if (roll < 87) {
            a.kind = Kind::UnloadSeatswap;
        } else if (roll < 89) {
            a.kind = Kind::LoadSeatswap;
        } else if (roll < 91) {
            a.kind = Kind::IncompatiblePlugin;
        } else if (roll < 94) {
            a.kind = Kind::Click;
            a.text = Pick(ClickTexts);
        } else {
            static constexpr float throttles[] = {0.0f, 0.05f, -1.0f, 1.0f};
            a.kind = Kind::Input;
            a.value = Pick(throttles);
            a.other = Between(0, 1) == 1 ? 8 : 0;
        }
        return a;
    }

    // A variable set in its range (a whole number or not) or out of it.
    std::string VariableLine() {
        const VariableRange& v = Pick(Variables);
        std::string value;
        switch (Between(0, 2)) {
            case 0: value = Pick(OutOfRange); break;
            case 1: value = std::to_string(Between(static_cast<int>(v.min), static_cast<int>(v.max))); break;
            default: {
                std::ostringstream text;
                text << std::uniform_real_distribution<float>(v.min, v.max)(random_);
                value = text.str();
            }
        }
        return std::string(v.name) + " " + value;
    }

    std::mt19937_64 random_;
};

// Running one sequence

// The sequence running now, for the sanitizers' report when they stop the process.
struct Running {
    std::uint64_t seed = 0;
    const std::vector<Action>* actions = nullptr;
    std::size_t at = 0;
};
Running running;

#ifdef SEATSWAP_HAVE_DEATH_CALLBACK
void ReportRunningSequence() {
    if (running.actions == nullptr) return;
    std::fprintf(stderr, "\nstopped in random sequence seed %llu at action %zu of:\n",
                 static_cast<unsigned long long>(running.seed), running.at);
    for (std::size_t i = 0; i < running.actions->size() && i <= running.at; ++i)
        std::fprintf(stderr, "  %zu. %s\n", i, (*running.actions)[i].Describe().c_str());
}
#endif

// How far the sequences went, printed at the end so a run shows what it covered.
struct Tally {
    std::uint64_t actions = 0;
    std::uint64_t physicsSteps = 0;
    std::uint64_t checks = 0;
    std::uint64_t playbackSteps = 0;
};
Tally tally;

class SequenceRun {
public:
    explicit SequenceRun(const std::vector<Action>& actions) : actions_(actions) {
        host_.emulator->afterPhysicsStep = [this] {
            ++tally.physicsSteps;
            if (PlaybackRuns(*host_)) ++tally.playbackSteps;
            Check("after the physics step's handlers");
        };
        host_.emulator->onRenderFrame = [this] { Check("after a rendered frame"); };
    }

    // The first check that failed, with the action it failed in; nothing when all held.
    std::optional<std::string> Run(std::uint64_t seed) {
        running = {seed, &actions_, 0};
        seed_ = seed;
        if (!host_.loadSeatswap()) return "seatswap did not load";
        for (std::size_t i = 0; i < actions_.size() && !failure_; ++i) {
            running.at = i;
            at_ = i;
            ++tally.actions;
            Apply(actions_[i]);
            Check("after the action");
        }
        if (!failure_) CheckLiveness();
        running = {};
        return failure_;
    }

private:
    using Kind = Action::Kind;

    void Apply(const Action& a) {
        emu::Emulator& host = *host_;
        switch (a.kind) {
            case Kind::Line: host.console(a.text); break;
            case Kind::Key: host.pressKey(a.text); break;
            case Kind::OpenReplay: {
                const ReplaySource& source = Replays()[static_cast<std::size_t>(a.number)];
                host.openRecording(source.recording, source.exporter);
                break;
            }
            case Kind::Convert: {
                const ReplaySource& source = Replays()[static_cast<std::size_t>(a.number)];
                host.openRecording(source.recording, source.exporter);
                Check("after the replay opened");
                host.console("takeOver_convert 0");
                host.console("takeOver_convert 1");
                Check("after the conversion was asked for");
                StepOneByOne(a.other, [&host] { return host.cvar("takeOver_controllGame") == "1"; });
                StepOneByOne(PlaybackStepsAfterConvert, [] { return false; });
                break;
            }
            case Kind::LeaveGame: host.leaveGame(); break;
            case Kind::Freeplay: host.startFreeplay(); break;
            case Kind::OpenMatch:
                host.console("unreal_command 'open Park_P?Game=TAGame.GameInfo_Soccar_TA?Offline'");
                break;
            case Kind::Steps: StepOneByOne(a.number, [] { return false; }); break;
            case Kind::WaitForPlayback:
                StepOneByOne(a.number, [&host] { return host.cvar("takeOver_controllGame") == "1"; });
                break;
            case Kind::Frame:
                host.setCanvasSize(Vector2{a.number, a.other});
                host.renderFrame();
                break;
            case Kind::ReloadSeatswap:
                host.console("plugin unload seatswap");
                host_.loadSeatswap();
                break;
            case Kind::UnloadSeatswap: host.console("plugin unload seatswap"); break;
            case Kind::LoadSeatswap: host_.loadSeatswap(); break;
            case Kind::IncompatiblePlugin: host.addStandInPlugin("floorgauge"); break;
            case Kind::Click: host.click("Seatswap", a.text); break;
            case Kind::Input:
                if (host.game() != nullptr) {
                    host.game()->userInput.Throttle = a.value;
                    host.game()->userInput.ButtonFlags = static_cast<std::uint32_t>(a.other);
                }
                break;
        }
    }

    // Whatever the sequence did, no request of the user is swallowed: one who
    // goes to the replay viewer and asks for a conversion gets a capture and
    // then a match, and one who asks to open the capture again gets a playback.
    void CheckLiveness() {
        at_ = actions_.size();
        emu::Emulator& host = *host_;
        // The console's last lines go with the failure: they say what the plugin answered.
        const auto fail = [this, &host](const std::string& what) {
            const auto& transcript = host.consoleState().transcript();
            std::string said;
            for (std::size_t i = transcript.size() > 8 ? transcript.size() - 8 : 0; i < transcript.size(); ++i)
                said += "\n    | " + transcript[i].text;
            failure_ = "liveness, after the last action: " + what + said;
        };
        if (host.plugins().instance("seatswap") == nullptr && !host_.loadSeatswap()) return fail("seatswap did not load");
        // What the sequence set going (a click the next frames handle, a match
        // loading, bots on their way) runs its course first: the user waits for
        // it before going to the viewer.
        StepOneByOne(10, [] { return false; });
        StepOneByOne(1200, [&host] { return host.clock().pending() == 0; });
        if (failure_) return;
        // The user answers the incompatible plugin by unloading it.
        host.console("plugin unload floorgauge");
        // To the viewer through the menus, as in the game: whatever runs sees the game left.
        host.leaveGame();
        StepOneByOne(1, [] { return false; });
        // Every other sequence converts from the file, whatever it left set.
        if (seed_ % 2 == 1) host.console("takeOver_convertFromFile 1");
        const ReplaySource& source = Replays().front();
        host.openRecording(source.recording, source.exporter);
        const std::size_t before = host.consoleState().transcript().size();
        host.console("takeOver_convert 1");
        // A conversion from the file ends inside the command; a viewer capture runs on.
        const bool convertedFromFile = LoggedSince(before, "converted from the replay file: ");
        if (host.cvar("takeOver_replaySave") != "1" && !convertedFromFile)
            return fail("takeOver_convert 1 in the replay viewer started no capture");
        // Its match loads a second later. Another replay converted in the viewer meanwhile would be
        // cut off by that match: the request is refused with a line, or is made and plays.
        if (convertedFromFile) {
            const ReplaySource& another = Replays()[1];
            host.openRecording(another.recording, another.exporter);
            host.console("takeOver_convertFromFile 0");
            const std::size_t asked = host.consoleState().transcript().size();
            host.console("takeOver_convert 0");
            host.console("takeOver_convert 1");
            if (host.cvar("takeOver_replaySave") != "1" && !LoggedSince(asked, "no capture while a match is opening"))
                return fail("takeOver_convert 1 while the match of a conversion from the file loaded was neither "
                            "made nor refused with a line");
        }
        // The capture runs at the capture speed the sequence left, down to 0.01: the budget follows it.
        const double speed = std::max(static_cast<double>(emu::CvarFloat(host.cvar("takeOver_resolution"))), 0.01);
        const int captureSteps = static_cast<int>(120.0 * 8.0 / speed) + 1200;
        StepOneByOne(captureSteps, [&host] { return host.match() != nullptr; });
        if (failure_) return;
        if (host.match() == nullptr) return fail("takeOver_convert 1 captured, but no match opened");
        const auto playing = [&host] { return host.cvar("takeOver_controllGame") == "1" && host.match() != nullptr; };
        StepOneByOne(1200, playing);
        if (failure_) return;
        if (!playing()) return fail("takeOver_convert 1 opened a match, but no playback started");
        host.console("takeOver_openReplay 1");
        StepOneByOne(1200, playing);
        if (!failure_ && !playing()) fail("takeOver_openReplay 1 with a capture in memory started no playback");
    }

    // Whether the plugin logged a line starting with `text` after `from` transcript entries.
    bool LoggedSince(std::size_t from, const std::string& text) {
        const auto& transcript = host_->consoleState().transcript();
        return std::any_of(transcript.begin() + static_cast<std::ptrdiff_t>(from), transcript.end(),
                           [&text](const emu::TranscriptEntry& entry) {
                               return entry.kind == emu::TranscriptEntry::Kind::Log && entry.text.starts_with(text);
                           });
    }

    // One step at a time, so timeouts and frames are checked as they happen.
    void StepOneByOne(int count, const std::function<bool()>& done) {
        for (int i = 0; i < count && !failure_ && !done(); ++i) {
            host_->steps(1);
            Check("after a physics step's timeouts");
        }
    }

    void Check(const char* when) {
        if (failure_) return;
        ++tally.checks;
        auto* plugin = host_->plugins().instance("seatswap");
        if (plugin == nullptr) return;
        if (auto broken = BrokenInvariant(*static_cast<Seatswap*>(plugin), *host_))
            failure_ = "action " + std::to_string(at_) + ", " + when + ": " + *broken;
    }

    const std::vector<Action>& actions_;
    SeatswapHost host_;
    std::size_t at_ = 0;
    std::uint64_t seed_ = 0;
    std::optional<std::string> failure_;
};

// Shrinking a failing sequence

// Drops actions one at a time, from the last, as long as the sequence still fails.
std::vector<Action> Shrunk(std::vector<Action> actions, std::uint64_t seed) {
    bool shorter = true;
    while (shorter) {
        shorter = false;
        for (std::size_t i = actions.size(); i-- > 0;) {
            std::vector<Action> without = actions;
            without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
            if (SequenceRun(without).Run(seed)) {
                actions = std::move(without);
                shorter = true;
            }
        }
    }
    return actions;
}

std::string Listed(const std::vector<Action>& actions) {
    std::string text;
    for (std::size_t i = 0; i < actions.size(); ++i) text += "  " + std::to_string(i) + ". " + actions[i].Describe() + "\n";
    return text;
}

// The sequences are dealt to two halves by seed, so that two cores share them.
constexpr std::uint64_t Halves = 2;

class RandomSequences : public testing::TestWithParam<std::uint64_t> {};

TEST_P(RandomSequences, KeepTheStoreAndThePlaybackConsistentAfterEveryCallback) {
#ifdef SEATSWAP_HAVE_DEATH_CALLBACK
    __sanitizer_set_death_callback(ReportRunningSequence);
#endif
    const std::uint64_t firstSeed = SettingOr("SEATSWAP_RANDOM_SEED", 1);
    const std::uint64_t sequences = SettingOr("SEATSWAP_RANDOM_SEQUENCES", 200);
    Replays();  // made before the first sequence, outside any of them
    tally = {};
    std::uint64_t ran = 0;
    for (std::uint64_t n = GetParam(); n < sequences; n += Halves, ++ran) {
        const std::uint64_t seed = firstSeed + n;
        const std::vector<Action> actions = SequenceMaker(seed).Make();
        const auto failure = SequenceRun(actions).Run(seed);
        if (!failure) continue;
        const std::vector<Action> shortest = Shrunk(actions, seed);
        FAIL() << "random sequence seed " << seed << " (rerun with SEATSWAP_RANDOM_SEED=" << seed
               << " SEATSWAP_RANDOM_SEQUENCES=1): " << *failure << "\nshortest sequence that still fails ("
               << *SequenceRun(shortest).Run(seed) << "):\n"
               << Listed(shortest);
    }
    std::printf("%llu of %llu sequences (seeds %llu to %llu): %llu actions, %llu physics steps (%llu of them in a running "
                "playback), %llu checks\n",
                static_cast<unsigned long long>(ran), static_cast<unsigned long long>(sequences),
                static_cast<unsigned long long>(firstSeed),
                static_cast<unsigned long long>(firstSeed + sequences - 1), static_cast<unsigned long long>(tally.actions),
                static_cast<unsigned long long>(tally.physicsSteps), static_cast<unsigned long long>(tally.playbackSteps),
                static_cast<unsigned long long>(tally.checks));
}

INSTANTIATE_TEST_SUITE_P(Halves, RandomSequences, testing::Range(std::uint64_t{0}, Halves));

}  // namespace
}  // namespace seatswap::test
