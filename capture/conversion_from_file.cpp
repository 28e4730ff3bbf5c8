// A capture filled in one go from the replay file the host exported: the steps a viewer capture at
// the same settings would take, each car and the ball as the viewer shows them at that step.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "capture/file_capture_plan.h"
#include "host/outside_text.h"
#include "plugin/names.h"
#include "plugin/seatswap.h"
#include "plugin/variables.h"
#include "replay/file/reader.h"
#include "replay/file/replay_facts.h"
#include "replay/network_stream/car_teams.h"
#include "replay/network_stream/network_stream_decoder.h"
#include "replay/network_stream/replay_file_input.h"

namespace {

namespace replay_file = emu::replay_file;
using emu::CarState;
using emu::DecodedReplay;
using emu::FrameState;

// The viewer plays a decoded replay on this body: the file's loadouts are not decoded.
constexpr std::int32_t FileCarBody = 23;

// A header car: one driver, known by owner name and team, whatever car actors carry them.
struct HeaderCar {
    std::string name;
    std::int32_t team = 0;
};

// Who drives which car actor, and in which order the drivers first appeared.
struct Drivers {
    std::vector<HeaderCar> header;
    std::vector<std::int32_t> headerOfActor;   // -1: not a driven car
    std::vector<std::int32_t> arrivalOfActor;  // order of the car actor's first frame; the viewer lists cars so
};

Drivers DriversOf(const DecodedReplay& decoded) {
    Drivers drivers;
    const std::vector<std::int32_t> teams = emu::CarTeamOfActor(decoded);
    drivers.headerOfActor.assign(decoded.actors.size(), -1);
    drivers.arrivalOfActor.assign(decoded.actors.size(), -1);
    std::int32_t arrivals = 0;
    for (const CarState& car : decoded.cars) {
        if (car.player < 0 || car.actor < 0) continue;
        const auto actor = static_cast<std::size_t>(car.actor);
        if (drivers.arrivalOfActor[actor] >= 0) continue;
        drivers.arrivalOfActor[actor] = arrivals++;
        HeaderCar driver{decoded.players[static_cast<std::size_t>(car.player)].name, teams[actor]};
        const auto known = std::find_if(drivers.header.begin(), drivers.header.end(), [&](const HeaderCar& h) {
            return h.team == driver.team && h.name == driver.name;
        });
        drivers.headerOfActor[actor] = static_cast<std::int32_t>(known - drivers.header.begin());
        if (known == drivers.header.end()) drivers.header.push_back(std::move(driver));
    }
    return drivers;
}

// Recorded times from the first frame on, never decreasing, as the viewer keeps them.
std::vector<float> FrameTimes(const DecodedReplay& decoded) {
    std::vector<float> times;
    times.reserve(decoded.frames.size());
    const float start = decoded.frames.front().time;
    float last = 0;
    for (const FrameState& frame : decoded.frames) {
        last = std::max(last, frame.time - start);
        times.push_back(last);
    }
    return times;
}

float Lerp(float a, float b, float alpha) { return a + (b - a) * alpha; }

Vector Lerp(const Vector& a, const Vector& b, float alpha) {
    return {Lerp(a.X, b.X, alpha), Lerp(a.Y, b.Y, alpha), Lerp(a.Z, b.Z, alpha)};
}

std::int32_t Wrap16(std::int64_t angle) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(angle & 0xFFFF)); }

// Rotations go the shortest way round the 16-bit circle.
std::int32_t LerpAngle(std::int32_t a, std::int32_t b, float alpha) {
    const std::int32_t way = Wrap16(static_cast<std::int64_t>(b) - a);
    return Wrap16(a + std::lround(static_cast<double>(way) * alpha));
}

Rotator Lerp(const Rotator& a, const Rotator& b, float alpha) {
    return {LerpAngle(a.Pitch, b.Pitch, alpha), LerpAngle(a.Yaw, b.Yaw, alpha), LerpAngle(a.Roll, b.Roll, alpha)};
}

template <typename Body, typename Frame>
void FillBody(Frame& out, const Body& at, const Body* next, float alpha) {
    if (next == nullptr) {
        out.location = at.location;
        out.velocity = at.velocity;
        out.rotation = at.rotation;
        out.angularVelocity = at.angularVelocity;
        return;
    }
    out.location = Lerp(at.location, next->location, alpha);
    out.velocity = Lerp(at.velocity, next->velocity, alpha);
    out.rotation = Lerp(at.rotation, next->rotation, alpha);
    out.angularVelocity = Lerp(at.angularVelocity, next->angularVelocity, alpha);
}

// For each header car, the car it drives in one frame and the same car actor in the next frame.
class ShownCars {
public:
    ShownCars(const DecodedReplay& decoded, const Drivers& drivers)
        : decoded_(decoded), drivers_(drivers), shown_(drivers.header.size()), next_(drivers.header.size()) {}

    void showFrame(std::size_t frame) {
        std::fill(shown_.begin(), shown_.end(), nullptr);
        std::fill(next_.begin(), next_.end(), nullptr);
        for (const CarState& car : decoded_.carsOf(decoded_.frames[frame])) {
            if (car.player < 0 || car.actor < 0) continue;
            const auto actor = static_cast<std::size_t>(car.actor);
            const CarState*& slot = shown_[static_cast<std::size_t>(drivers_.headerOfActor[actor])];
            // Two cars of one driver in a frame: the one that arrived first, as the viewer's name search finds it.
            if (slot == nullptr ||
                drivers_.arrivalOfActor[actor] < drivers_.arrivalOfActor[static_cast<std::size_t>(slot->actor)])
                slot = &car;
        }
        if (frame + 1 >= decoded_.frames.size()) return;
        const auto later = decoded_.carsOf(decoded_.frames[frame + 1]);
        for (std::size_t h = 0; h < shown_.size(); ++h) {
            if (shown_[h] == nullptr) continue;
            const auto same = std::find_if(later.begin(), later.end(),
                                           [&](const CarState& car) { return car.player >= 0 && car.actor == shown_[h]->actor; });
            if (same != later.end()) next_[h] = &*same;
        }
    }

    const CarState* shown(std::size_t header) const { return shown_[header]; }
    const CarState* next(std::size_t header) const { return next_[header]; }

private:
    const DecodedReplay& decoded_;
    const Drivers& drivers_;
    std::vector<const CarState*> shown_;
    std::vector<const CarState*> next_;
};

CarFrame CarFrameOf(const CarState& car, const CarState* next, float alpha, std::int32_t team) {
    CarFrame frame;
    FillBody(frame, car, next, alpha);
    frame.steer = static_cast<float>(car.steer);
    frame.throttle = static_cast<float>(car.throttle);
    frame.handbrake = car.handbrake;
    frame.boostAmount = static_cast<float>(car.boost) / 255.0f;
    frame.boostCheap = false;
    frame.ballTouches = car.ballTouches;
    frame.team = team & 0xFF;
    frame.valid = true;
    return frame;
}

BallFrame BallFrameOf(const DecodedReplay& decoded, std::size_t frame, float alpha) {
    BallFrame out;
    const auto balls = decoded.ballsOf(decoded.frames[frame]);
    if (balls.empty()) return out;
    const emu::BallState* next = nullptr;
    if (frame + 1 < decoded.frames.size()) {
        const auto later = decoded.ballsOf(decoded.frames[frame + 1]);
        if (!later.empty()) next = &later.front();
    }
    FillBody(out, balls.front(), next, alpha);
    return out;
}

}  // namespace

bool Seatswap::CaptureFromFile() {
    const auto started = std::chrono::steady_clock::now();
    const replay_file::ReplayRead read = replay_file::ReadReplayFile(replayFilePath);
    auto fallBack = [this](const std::string& why) {
        Log("can't convert from the replay file (" + Garage::OneLine(why) + "), capturing from the replay viewer instead");
        return false;
    };
    if (!read.ok()) return fallBack(read.error);
    const DecodedReplay decoded = emu::DecodeNetworkStream(emu::FromReplayFile(*read.replay));
    if (!decoded.ok()) return fallBack("its network stream cannot be decoded: " + decoded.error);
    if (decoded.frames.empty()) return fallBack("it has no recorded frames");
    const double decodeMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

    const std::vector<float> times = FrameTimes(decoded);
    FileCaptureSettings settings;
    settings.secondsPerStep = ViewerSecondsPerStep(FloatInRange(*cvars, ResolutionVariable));
    settings.frameCount = static_cast<std::int32_t>(decoded.frames.size());
    const replay_file::ReplayFacts facts = replay_file::FactsOf(*read.replay);
    settings.fps = replay_file::FramesPerSecondOf(facts);
    if (!keyframes.empty() && cvars->getCvar(ConvertKeyframesVariable).getBoolValue()) {
        settings.keyframeWindows = true;
        settings.secondsBeforeKeyframe = IntInRange(*cvars, TimeBeforeKeyframeVariable);
        settings.secondsAfterKeyframe = IntInRange(*cvars, TimeAfterKeyframeVariable);
    }
    if (const std::optional<std::string> tooLong = StepsBeyondLimit(times.back(), settings.secondsPerStep))
        return fallBack(*tooLong);

    const Drivers drivers = DriversOf(decoded);
    carCount = static_cast<std::int32_t>(drivers.header.size());
    carNames.clear();
    carBodies.clear();
    carTeams.clear();
    for (const HeaderCar& car : drivers.header) {
        carNames.push_back(car.name);
        carBodies.push_back(FileCarBody);
        carTeams.push_back(car.team & 0xFF);
    }
    if (facts.mapName) mapName = *facts.mapName;
    replayFps = settings.fps;
    replayFrameCount = settings.frameCount;

    // The plan first: the series are sized once, then written in order.
    const FileCapturePlan plan = PlanFileCapture(times, keyframes, settings);
    const auto steps = plan.steps.size();
    scoreFrames.reserve(steps);
    ballFrames.reserve(steps);
    carFrames.reserve(steps * drivers.header.size());
    ShownCars cars(decoded, drivers);
    std::size_t shownFrame = decoded.frames.size();
    for (const PlannedStep& step : plan.steps) {
        const auto frame = static_cast<std::size_t>(step.frame);
        if (frame != shownFrame) cars.showFrame(shownFrame = frame);
        const FrameState& state = decoded.frames[frame];
        scoreFrames.push_back(
            ScoreFrame{state.secondsRemaining, state.team1Score, state.team0Score, state.roundCountdown, step.frame});
        ballFrames.push_back(BallFrameOf(decoded, frame, step.alpha));
        for (std::size_t h = 0; h < drivers.header.size(); ++h) {
            const CarState* car = cars.shown(h);
            carFrames.push_back(car == nullptr ? PlaceholderCarFrame()
                                               : CarFrameOf(*car, cars.next(h), step.alpha, drivers.header[h].team));
        }
    }
    captureCount = static_cast<std::int32_t>(steps);
    keyframeCaptureIndices = plan.keyframeMarks;
    nextKeyframeCursor = static_cast<std::int32_t>(plan.keyframeMarks.size());
    keyframeWindowCursor = plan.windowCursor;
    Log("converted from the replay file: " + std::to_string(captureCount) + " steps, " + std::to_string(carCount) +
        " cars, decoded in " + std::to_string(static_cast<std::int64_t>(std::lround(decodeMilliseconds))) + " ms");
    return true;
}
