// `garage-emu demo`: the road a user takes, on the emulated host with the
// Seatswap module loaded. Everything goes through the host as a user would
// reach it: console lines, key presses, the controller input; the demo only
// reads what the game shows (world, HUD text, console) to decide its next move.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/conversion_progress.h"
#include "app/host_output.h"
#include "app/host_session.h"
#include "app/subcommands.h"
#include "emulator/emulator.h"
#include "emulator/console/cvar_registry.h"
#include "emulator/events/game_clock.h"
#include "emulator/match/match.h"
#include "emulator/recording/replay_timeline.h"
#include "emulator/viewer/replay_viewer.h"
#include "replay/viewing/viewer_time.h"

namespace garage_emu {

namespace {

constexpr double Pi = 3.14159265358979323846;

// "m:ss" as seconds; -1 for anything else.
int Seconds(const std::string& clock) {
    int minutes = 0, seconds = 0;
    return std::sscanf(clock.c_str(), "%d:%d", &minutes, &seconds) == 2 ? minutes * 60 + seconds : -1;
}

// What the summary tells at the end.
struct DemoReport {
    std::string replay;
    std::vector<std::string> cars;
    int stepsCaptured = 0;
    double captureRealSeconds = 0;
    std::string resolution;
    std::string fromFile;  // the conversion from the file and what a viewer capture would take; empty: none
    std::vector<int> keyframes;  // replay frames
    int replayFps = 30;
    double replaySeconds = 0;  // from the first frame to the last
    double replayLength = 0;   // and one mean frame interval more: the replay's own length
    std::vector<double> keyframeSeconds;  // when each keyframe was recorded, from the first frame
    std::vector<std::string> done;
    std::vector<std::filesystem::path> pictures;
};

class Demo {
public:
    Demo(emu::Emulator& emulator, std::filesystem::path out, bool fromFile)
        : emu_(emulator), out_(std::move(out)), fromFile_(fromFile) {}

    void run(const ReplayChoice& choice) {
        const auto started = std::chrono::steady_clock::now();
        showReplay(choice);
        convert();
        waitForPlayback();
        seekToTakeOverMoment();
        takeOverAndTouchTheBall();
        retry();
        handBack();
        skipAround();
        switchCars();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        printSummary(wall);
    }

private:
    // The replay in the viewer

    void showReplay(const ReplayChoice& choice) {
        section("the replay in the viewer");
        OpenChosenReplay(emu_, choice);
        emu::ReplayViewer* viewer = emu_.viewer();
        const emu::Recording& recording = viewer->timeline().recording();
        report_.replayFps = recording.fps;
        if (!recording.frames.empty()) report_.replaySeconds = recording.frames.back().time - recording.frames.front().time;
        for (const std::uint32_t frame : recording.userKeyframes)
            if (frame < static_cast<std::uint32_t>(recording.frameCount())) {
                report_.keyframes.push_back(int(frame));
                report_.keyframeSeconds.push_back(viewer->frameTime(int(frame)));
            }
        report_.replayLength =
            replay::viewing::ReplayLengthSeconds(report_.replaySeconds, recording.frameCount(), recording.fps);
        report_.replay = (choice.replayFile ? choice.replayFile->filename().string() : std::string("built-in replay")) +
                         " (" + recording.mapName + ", " + clockText(report_.replayLength) + ", " +
                         std::to_string(recording.frameCount()) + " frames at " + std::to_string(recording.fps) +
                         " fps)";
        say("showing " + report_.replay);

        // A real replay starts before its players have spawned; the capture
        // takes its list of cars from what the viewer shows when it starts.
        // Counted by player: a car respawning may stand beside its wreck for a frame.
        std::size_t mostPlayers = 0;
        for (const emu::RecordedFrame& frame : recording.frames) {
            std::set<std::pair<std::string, int>> players;
            for (const emu::CarSample& car : frame.cars)
                if (car.actorId >= 0 && static_cast<std::size_t>(car.actorId) < recording.cars.size())
                    players.emplace(recording.cars[std::size_t(car.actorId)].ownerName,
                                    recording.cars[std::size_t(car.actorId)].team);
            mostPlayers = std::max(mostPlayers, players.size());
        }
        const auto playersShown = [&] {
            std::set<std::pair<std::string, int>> players;
            for (const emu::Car& car : emu_.viewer()->cars) players.emplace(car.ownerName, car.team);
            return players.size();
        };
        const bool allThere = stepUntil([&] { return emu_.viewer() && playersShown() >= mostPlayers; }, 60);
        if (!allThere) say("not every car of the replay showed up within a minute; converting what is there");
        for (const emu::Car& car : emu_.viewer()->cars)
            report_.cars.push_back(car.ownerName + (car.team == 0 ? " (blue)" : " (orange)"));
        say(std::to_string(report_.cars.size()) + " cars on the field at " + clockText(emu_.viewer()->currentTime()));
        picture("01-replay-viewer", "the replay in the viewer");
    }

    // Conversion

    void convert() {
        section("conversion");
        // Left on from an earlier session in the same folder, it would start the capture over 4 s in.
        if (emu_.cvar("takeOver_autoConvert") == "1") type("takeOver_autoConvert 0");
        type("takeOver_bindings 1");
        // The variable persists: left at 1 from an earlier session, the demo without the flag would convert from the file.
        if (fromFile_) type("takeOver_convertFromFile 1");
        else if (emu_.cvar("takeOver_convertFromFile") == "1") type("takeOver_convertFromFile 0");
        report_.resolution = emu_.cvar("takeOver_resolution");
        if (fromFile_ && convertFromFile()) return;
        ConversionProgress progress(stdout, isatty(fileno(stdout)) != 0);
        // What the host prints meanwhile goes above the bar, not into it.
        PrintHostOutput(emu_, [&progress](const std::string& line) {
            progress.makeRoom();
            std::printf("%s\n", line.c_str());
        });
        if (!fromFile_) type("takeOver_convert 1");
        const double captureStarted = emu_.realSeconds();
        while (emu_.cvar("takeOver_replaySave") == "1" && emu_.viewer() != nullptr) {
            progress.show(emu_.viewer()->currentFrame() + 1, emu_.viewer()->numFrames());
            emu_.steps(1);
            ++report_.stepsCaptured;
        }
        progress.finish();
        report_.captureRealSeconds = emu_.realSeconds() - captureStarted;
        EchoHostOutput(emu_, stdout);
        say(std::to_string(report_.stepsCaptured) + " physics steps captured at takeOver_resolution " +
            report_.resolution + " in " + secondsText(report_.captureRealSeconds) + " of real time");
        report_.done.push_back("converted the replay (" + std::to_string(report_.stepsCaptured) + " steps)");
    }

    // True when the plugin says it filled the capture from the file inside the command; false when it
    // fell back to the viewer (saying why), whose capture then runs as without the flag.
    bool convertFromFile() {
        const auto& transcript = emu_.consoleState().transcript();
        const std::size_t before = transcript.size();
        const auto started = std::chrono::steady_clock::now();
        type("takeOver_convert 1");
        const double milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        const bool converted =
            std::any_of(transcript.begin() + static_cast<std::ptrdiff_t>(before), transcript.end(), [](const auto& entry) {
                return entry.kind == emu::TranscriptEntry::Kind::Log && entry.text.starts_with("converted from the replay file: ");
            });
        if (!converted) return false;
        char text[160];
        std::snprintf(text, sizeof text, "converted from the file in %.0f ms; a viewer capture at takeOver_resolution %s takes %s of real time",
                      milliseconds, report_.resolution.c_str(), durationText(viewerCaptureRealSeconds()).c_str());
        report_.fromFile = text;
        say(report_.fromFile);
        report_.done.push_back("converted the replay from its file");
        return true;
    }

    // The viewer's time model: a step covers 1/120 s of replay up to the sub-step limit, and the
    // game speed (the resolution) is how much faster than real time the steps run.
    double viewerCaptureRealSeconds() const {
        const double speed = std::max(static_cast<double>(emu::CvarFloat(report_.resolution)), 0.01);
        const double steps = std::ceil(report_.replaySeconds / replay::viewing::ReplaySecondsPerStep(speed));
        return steps * replay::viewing::GameSecondsPerStep(speed) / speed;
    }

    void waitForPlayback() {
        section("the match");
        if (!stepUntil([&] { return emu_.match() != nullptr; }, 5)) fail("the match did not open");
        say("match opened on " + emu_.match()->request().map + " (" + emu_.match()->request().mode + ")");
        if (!stepUntil([&] { return emu_.cvar("takeOver_controllGame") == "1"; }, 10))
            fail("the playback did not start");
        std::string bots;
        for (std::size_t i = 1; i < emu_.match()->cars.size(); ++i)
            bots += (bots.empty() ? "" : ", ") + emu_.match()->cars[i].ownerName;
        say("bots: " + bots);
        report_.done.push_back("opened the match with " + std::to_string(emu_.match()->cars.size() - 1) + " bots");
        emu_.runFor(1.0);
        say("playback runs; the HUD reads " + hudTime() + ", you play " + spectatedName() + "'s part");
        picture("02-playback", "the playback, a second in");
    }

    // Taking a car over

    void seekToTakeOverMoment() {
        section("seeking");
        if (report_.keyframes.empty()) {
            say("the replay has no keyframes: taking over three seconds into the playback");
            emu_.runFor(2.0);
            return;
        }
        // A jump lands takeOver_jumpLead seconds before the next goal or keyframe; each goal before
        // the keyframe takes a press of its own.
        constexpr int JumpLeadSeconds = 2;
        type("takeOver_jumpLead " + std::to_string(JumpLeadSeconds));
        const int keyframeSeconds = static_cast<int>(report_.keyframeSeconds.front());
        constexpr int MostPresses = 100;
        int before = Seconds(hudTime());
        for (int presses = 0; presses < MostPresses; ++presses) {
            press("PageDown", presses == 0 ? "jump to the next goal or keyframe, 2 s of replay before it"
                                           : "jump again: a goal came first");
            const int now = Seconds(hudTime());
            // At the keyframe's lead point (a second's slack for the HUD's rounding), or no further
            // on (no mark ahead, or nothing shown): stop.
            if (now >= keyframeSeconds - JumpLeadSeconds - 1 || now <= before) break;
            before = now;
        }
        const std::string stoppedAt = hudTime();
        const int secondsShort = keyframeSeconds - Seconds(stoppedAt);
        const std::string keyframeAt = clockText(report_.keyframeSeconds.front());
        const std::string where = secondsShort >= 0 && secondsShort <= JumpLeadSeconds + 1
                                      ? stoppedAt + ", " + std::to_string(secondsShort) + " s before the keyframe at " + keyframeAt
                                      : stoppedAt + ", short of the keyframe at " + keyframeAt;
        say("landed at " + where);
        emu_.runFor(2.0);
        say("two seconds on: the HUD reads " + hudTime() + startedOver(stoppedAt, hudTime()));
        report_.done.push_back("jumped to " + where);
    }

    void takeOverAndTouchTheBall() {
        section("taking over");
        press("V", "take the car over");
        takeOverAt_ = hudTime();
        say("held at " + takeOverAt_ + " until you give input; the HUD offers HandBack");
        picture("03-taken-over", "the moment taken over");
        const bool touched = driveToTheBall();
        report_.done.push_back(touched ? "took " + spectatedName() + "'s car over at " + takeOverAt_ +
                                             " and touched the ball"
                                       : "took " + spectatedName() + "'s car over at " + takeOverAt_ +
                                             " and drove after the ball");
        picture("04-driving", touched ? "the ball touched" : "driving after the ball");
    }

    // Drives at the ball for at most ten seconds; true when the car touched it.
    bool driveToTheBall() {
        startLocation_.reset();
        const int touchesBefore = emu_.match()->pris.front().ballTouches;
        const bool touched = stepUntil(
            [&] {
                driveTowardsTheBall();
                return emu_.match()->pris.front().ballTouches > touchesBefore;
            },
            10);
        emu_.game()->userInput = ControllerInput{};
        emu_.frames(1);
        say(touched ? "you touched the ball at " + hudTime() + " (" + distanceDriven() + ")"
                    : "the ball stayed out of reach for ten seconds");
        return touched;
    }

    void retry() {
        section("trying again");
        press("R", "back to the moment taken over, to try again");
        report_.done.push_back("tried again from " + hudTime() + " (" + lastAttempt() + ")");
        say("held at " + hudTime() + " again until you give input");
        driveToTheBall();
    }

    // Steers the user's car towards where the ball will be, as a player would with the stick.
    void driveTowardsTheBall() {
        emu::Match& match = *emu_.match();
        const emu::RigidBody& car = match.cars.front().body;
        if (!startLocation_) startLocation_ = car.location;
        const emu::RigidBody& ball = match.balls.front().body;
        const double dx0 = ball.location.X - car.location.X, dy0 = ball.location.Y - car.location.Y;
        const double lead = std::hypot(dx0, dy0) / 1800.0;  // seconds until the car gets there, roughly
        const double dx = dx0 + ball.velocity.X * lead, dy = dy0 + ball.velocity.Y * lead;
        const double heading = car.rotation.Yaw * 2 * Pi / 65536.0;
        double turn = std::atan2(dy, dx) - heading;
        while (turn > Pi) turn -= 2 * Pi;
        while (turn < -Pi) turn += 2 * Pi;
        ControllerInput input;
        input.Throttle = 1.0f;
        input.Steer = static_cast<float>(std::clamp(turn * 2.5, -1.0, 1.0));
        if (std::abs(turn) < 0.3 && std::hypot(dx, dy) > 800) input.ButtonFlags |= ControllerInput::HoldingBoost;
        match.userInput = input;
    }

    std::string distanceDriven() const {
        const Vector& now = emu_.match()->cars.front().body.location;
        const double metres = std::hypot(now.X - startLocation_->X, now.Y - startLocation_->Y) / 100.0;
        char text[64];
        std::snprintf(text, sizeof text, "%.0f m from where you took over", metres);
        return text;
    }

    void handBack() {
        section("handing back");
        press("V", "hand the car back");
        say("back at " + hudTime() + ", paused where you took over");
        report_.done.push_back("handed the car back: paused again at " + hudTime() + " (" + lastAttempt() + ")");
        picture("05-handed-back", "handed back: paused at the take-over moment");
        press("B", "resume the playback");
        emu_.runFor(1.0);
    }

    // Navigation

    void skipAround() {
        section("skipping");
        const std::string before = hudTime();
        press("Right", "skip 10 seconds of replay forward");
        say("the HUD went from " + before + " to " + hudTime() + startedOver(before, hudTime()));
        picture("06-skipped-forward", "after skipping forward");
        const std::string middle = hudTime();
        press("Left", "skip 5 seconds of replay back");
        say("the HUD went from " + middle + " to " + hudTime());
        picture("07-skipped-back", "after skipping back");
        report_.done.push_back("skipped 10 s of replay forward and 5 s back (" + before + " → " + middle + " → " +
                               hudTime() + ")");
    }

    void switchCars() {
        section("switching cars");
        const std::string first = spectatedName();
        press("Up", "switch to the next car");
        emu_.runFor(0.5);
        const std::string second = spectatedName();
        say("you now play " + second + "'s part (was " + first + ")");
        picture("08-switched-car", "playing another car's part");
        press("Down", "switch back");
        say("back to " + spectatedName());
        report_.done.push_back("switched from " + first + " to " + second + " and back to " + spectatedName());
    }

    void printSummary(double wallSeconds) {
        section("summary");
        std::string cars, keyframes, pictures;
        for (const std::string& car : report_.cars) cars += (cars.empty() ? "" : ", ") + car;
        for (std::size_t k = 0; k < report_.keyframes.size(); ++k)
            keyframes += (keyframes.empty() ? "" : ", ") + clockText(report_.keyframeSeconds[k]) + " (frame " +
                         std::to_string(report_.keyframes[k]) + ")";
        std::printf("replay          %s\n", report_.replay.c_str());
        std::printf("cars            %s\n", cars.c_str());
        if (report_.fromFile.empty())
            std::printf("steps captured  %d at takeOver_resolution %s, in %s of real time\n", report_.stepsCaptured,
                        report_.resolution.c_str(), secondsText(report_.captureRealSeconds).c_str());
        else
            std::printf("conversion      %s\n", report_.fromFile.c_str());
        std::printf("keyframes       %s\n", keyframes.empty() ? "none" : keyframes.c_str());
        std::printf("done\n");
        for (const std::string& step : report_.done) std::printf("  - %s\n", step.c_str());
        std::printf("pictures        %zu in %s\n", report_.pictures.size(),
                    std::filesystem::absolute(out_).lexically_normal().string().c_str());
        std::printf("time            %.0f s of game time, %.0f s of real time, emulated in %.1f s\n", emu_.now(),
                    emu_.realSeconds(), wallSeconds);
    }

    // The user's hands

    void type(const std::string& line) {
        std::printf("> %s\n", line.c_str());
        emu_.console(line);
    }

    void press(const std::string& key, const std::string& why) {
        std::printf("[%s] %s\n", key.c_str(), why.c_str());
        if (!emu_.pressKey(key)) fail("nothing is bound to " + key);
        // The next rendered frame shows what the key did.
        emu_.frames(1);
    }

    // What the game shows

    // The replay time the HUD shows, e.g. "0:20/1:30"; "-" when it shows none.
    std::string hudTime() const {
        static const std::regex time(R"(\d+:\d\d/\d+:\d\d)");
        for (const emu::CanvasCall& call : emu_.canvasCalls())
            if (const auto* text = std::get_if<emu::DrawString>(&call); text && std::regex_match(text->text, time))
                return text->text.substr(0, text->text.find('/'));
        return "-";
    }

    // The plugin's last line summing up an attempt at the wheel; "-" when it wrote none.
    std::string lastAttempt() const {
        const auto& transcript = emu_.consoleState().transcript();
        for (auto entry = transcript.rbegin(); entry != transcript.rend(); ++entry)
            if (entry->kind == emu::TranscriptEntry::Kind::Log && entry->text.starts_with("attempt ")) return entry->text;
        return "-";
    }

    // A note when the HUD went back although time went forward: the playback ran past its end.
    static std::string startedOver(const std::string& before, const std::string& after) {
        return Seconds(after) < Seconds(before) ? " (past the end: the playback starts over)" : "";
    }

    // The player whose part the user's car plays: the one whose bot is parked out of sight.
    std::string spectatedName() const {
        const emu::Match* match = emu_.match();
        if (match == nullptr) return "-";
        for (std::size_t i = 1; i < match->cars.size(); ++i)
            if (match->cars[i].hidden) return match->cars[i].ownerName;
        return "-";
    }

    // "m:ss", rounded up: a wait is never shorter than said.
    static std::string durationText(double seconds) {
        const long whole = static_cast<long>(std::ceil(seconds));
        char text[32];
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
        return text;
    }

    static std::string secondsText(double seconds) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f s", seconds);
        return text;
    }

    static std::string clockText(double replaySeconds) {
        const int seconds = static_cast<int>(replaySeconds);
        char text[16];
        std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
        return text;
    }

    void picture(const std::string& name, const std::string& what) {
        const std::filesystem::path file = out_ / (name + ".png");
        if (!emu_.screenshot(file)) throw std::runtime_error("cannot write " + file.string());
        report_.pictures.push_back(file);
        std::printf("  picture: %s (%s)\n", file.string().c_str(), what.c_str());
    }

    // Runs physics steps until the condition holds; false when game time runs out first.
    bool stepUntil(const std::function<bool()>& done, double maxSeconds) {
        const int maxSteps = static_cast<int>(maxSeconds * replay::viewing::PhysicsStepsPerSecond);
        for (int i = 0; i < maxSteps; ++i) {
            if (done()) return true;
            emu_.steps(1);
        }
        return done();
    }

    void section(const std::string& title) { std::printf("\n== %s\n", title.c_str()); }
    void say(const std::string& text) { std::printf("  %s\n", text.c_str()); }
    [[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

    emu::Emulator& emu_;
    std::filesystem::path out_;
    bool fromFile_;
    DemoReport report_;
    std::string takeOverAt_;
    std::optional<Vector> startLocation_;
};

}  // namespace

const SubcommandUsage DemoUsage{
    .name = "demo",
    .arguments = "[--from-file]",
    .summary = "Seatswap at work: convert, play back, jump, take over, drive, retry, hand back, skip,\n"
               "      switch cars; pictures of the key moments (the default)",
    .details =
        "  Loads Seatswap into the emulated host, converts a replay (the built-in one unless --replay\n"
        "  names one), jumps to the first keyframe, takes a car over there, drives it to the ball,\n"
        "  tries again, hands it back, skips and switches cars, and writes pictures of the key moments\n"
        "  into --out.\n"
        "  --from-file          convert straight from the replay file the game exports (types\n"
        "                       takeOver_convertFromFile 1) and print how long that took beside the\n"
        "                       time a capture through the replay viewer takes\n"
        "  Exit status 0 when the road was taken to its end, 2 when the words do not fit, the replay\n"
        "  cannot be read, a step of the road does not happen or a picture cannot be written.\n",
    .ownOptions = {},
    .ownFlags = {"--from-file"},
};

int RunDemo(const std::filesystem::path& self, const std::vector<std::string>& args) {
    const auto options = ReadSessionOptions(DemoUsage, args);
    if (!options) return 0;
    auto emulator = StartSession(self, *options);
    std::printf("== Seatswap loaded from %s\n", emulator->plugins().moduleFileFor("seatswap").string().c_str());
    Demo(*emulator, options->out, options->line.flag("--from-file")).run(options->choice);
    return 0;
}

}  // namespace garage_emu
