// A capture filled in one go from the replay file the host exported: the steps a viewer capture at
// the same settings would take, each car and the ball as the viewer shows them at that step.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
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
#include "replay/network_stream/frame_clock.h"
#include "replay/network_stream/network_stream_decoder.h"
#include "replay/network_stream/replay_file_input.h"
#include "replay/viewing/between_frames.h"
#include "replay/viewing/viewer_time.h"

namespace {

using replay::stream::BallState;
using replay::stream::CarState;
using replay::stream::DecodedPlayer;
using replay::stream::FrameState;

// The file's loadouts are not decoded, so every bot of a conversion from the file gets the game's
// default body.
constexpr std::int32_t DefaultCarBody = 23;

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

// The first pass over the stream: when each frame was recorded, and who drove which car. The frames
// are not kept: the second pass writes the store from the stream again.
class FrameTimesAndDrivers final : public replay::stream::FrameSink {
public:
    // Room for the frames the stream holds at most, so the times are not copied as they grow.
    explicit FrameTimesAndDrivers(std::int32_t frames) { times_.reserve(static_cast<std::size_t>(frames)); }

    void onFrame(const FrameState& frame, std::span<const CarState> cars, std::span<const BallState>,
                 std::span<const DecodedPlayer>) override {
        // As the viewer keeps them: the same plan of steps.
        times_.push_back(clock_.timeOf(frame.time));
        cars_.onCars(cars);
        for (const CarState& car : cars) {
            if (car.player < 0 || car.actor < 0) continue;
            const auto actor = static_cast<std::size_t>(car.actor);
            if (actor >= arrivalOfActor_.size()) arrivalOfActor_.resize(actor + 1, -1);
            if (arrivalOfActor_[actor] >= 0) continue;
            arrivalOfActor_[actor] = arrivals_++;
            actorsByArrival_.push_back(actor);
        }
    }

    const std::vector<float>& times() const { return times_; }
    // Once the plan is made, only the last time and the count are needed.
    void releaseTimes() { times_ = {}; }

    // Once the stream has been read: the names and teams the drivers end with.
    Drivers drivers(const replay::stream::StreamCast& cast) const {
        Drivers drivers;
        const std::vector<std::int32_t> teams = cars_.teams(cast.actors.size(), cast.players);
        drivers.headerOfActor.assign(cast.actors.size(), -1);
        drivers.arrivalOfActor.assign(cast.actors.size(), -1);
        for (const std::size_t actor : actorsByArrival_) {
            drivers.arrivalOfActor[actor] = arrivalOfActor_[actor];
            const auto player = static_cast<std::size_t>(cars_.firstPlayerOf(actor));
            HeaderCar driver{cast.players[player].name, teams[actor]};
            const auto known = std::find_if(drivers.header.begin(), drivers.header.end(), [&](const HeaderCar& h) {
                return h.team == driver.team && h.name == driver.name;
            });
            drivers.headerOfActor[actor] = static_cast<std::int32_t>(known - drivers.header.begin());
            if (known == drivers.header.end()) drivers.header.push_back(std::move(driver));
        }
        return drivers;
    }

private:
    std::vector<float> times_;
    replay::stream::FrameClock clock_;
    replay::stream::CarTeamSurvey cars_;  // teams and first players
    std::vector<std::int32_t> arrivalOfActor_;
    std::vector<std::size_t> actorsByArrival_;
    std::int32_t arrivals_ = 0;
};

// The store's series, which the second pass fills.
struct Series {
    FrameSeries<ScoreFrame>& scores;
    FrameSeries<BallFrame>& balls;
    FrameSeries<CarFrame>& cars;
};

// The second pass: each frame's steps are written once the frame after it has come, since every
// step stands between the two. Holds one frame back, never the stream.
class StoreWriter final : public replay::stream::FrameSink {
public:
    StoreWriter(const FileCapturePlan& plan, const Drivers& drivers, Series series)
        : plan_(plan), drivers_(drivers), series_(series), shown_(drivers.header.size()),
          shownValid_(drivers.header.size(), false), shownArrival_(drivers.header.size(), -1),
          next_(drivers.header.size(), nullptr) {}

    void onFrame(const FrameState& frame, std::span<const CarState> cars, std::span<const BallState> balls,
                 std::span<const DecodedPlayer>) override {
        if (frames_ > 0) writeStepsOfShownFrame(cars, balls);
        show(frame, cars, balls);
        ++frames_;
    }

    // After the last frame: its steps, with nothing to move towards.
    void finish() {
        if (frames_ > 0) writeStepsOfShownFrame({}, {});
    }

    // Whether the stream told this pass of drivers the first one never saw.
    bool diverged() const { return diverged_; }

private:
    void show(const FrameState& frame, std::span<const CarState> cars, std::span<const BallState> balls) {
        shownFrame_ = frame;
        std::fill(shownValid_.begin(), shownValid_.end(), false);
        for (const CarState& car : cars) {
            if (car.player < 0 || car.actor < 0) continue;
            const auto actor = static_cast<std::size_t>(car.actor);
            // A driver the first pass did not see: the two passes disagree, and the store is not to be trusted.
            if (actor >= drivers_.headerOfActor.size() || drivers_.headerOfActor[actor] < 0) {
                diverged_ = true;
                continue;
            }
            const auto header = static_cast<std::size_t>(drivers_.headerOfActor[actor]);
            const std::int32_t arrival = drivers_.arrivalOfActor[actor];
            // Two cars of one driver in a frame: the one that arrived first, as the viewer's name search finds it.
            if (shownValid_[header] && shownArrival_[header] <= arrival) continue;
            shown_[header] = car;
            shownValid_[header] = true;
            shownArrival_[header] = arrival;
        }
        hasBall_ = !balls.empty();
        if (hasBall_) ball_ = balls.front();
    }

    // `later`: the next frame's cars and balls, none after the last frame.
    void writeStepsOfShownFrame(std::span<const CarState> laterCars, std::span<const BallState> laterBalls) {
        const std::int32_t frame = frames_ - 1;
        if (cursor_ >= plan_.steps.size() || plan_.steps[cursor_].frame != frame) return;
        // Each shown car's actor in the next frame, and the next frame's ball, to move towards.
        for (std::size_t h = 0; h < shown_.size(); ++h) {
            next_[h] = nullptr;
            if (!shownValid_[h]) continue;
            for (const CarState& car : laterCars)
                if (car.player >= 0 && car.actor == shown_[h].actor) {
                    next_[h] = &car;
                    break;
                }
        }
        const BallState* laterBall = laterBalls.empty() ? nullptr : &laterBalls.front();
        for (; cursor_ < plan_.steps.size() && plan_.steps[cursor_].frame == frame; ++cursor_) {
            const float alpha = plan_.steps[cursor_].alpha;
            series_.scores.push_back(ScoreFrame{shownFrame_.secondsRemaining, shownFrame_.team1Score,
                                                shownFrame_.team0Score, shownFrame_.roundCountdown, frame,
                                                plan_.steps[cursor_].time});
            BallFrame ball;
            if (hasBall_) replay::viewing::ShowBodyBetween(ball, ball_, laterBall, alpha);
            series_.balls.push_back(ball);
            for (std::size_t h = 0; h < shown_.size(); ++h)
                series_.cars.push_back(shownValid_[h] ? CarFrameOf(shown_[h], next_[h], alpha, drivers_.header[h].team)
                                                      : PlaceholderCarFrame());
        }
    }

    static CarFrame CarFrameOf(const CarState& car, const CarState* next, float alpha, std::int32_t team) {
        CarFrame frame;
        replay::viewing::ShowBodyBetween(frame, car, next, alpha);
        frame.steer = static_cast<float>(car.steer);
        frame.throttle = static_cast<float>(car.throttle);
        frame.handbrake = car.handbrake;
        frame.boostAmount = replay::stream::BoostFractionOf(car.boost);
        frame.boostCheap = false;
        frame.ballTouches = car.ballTouches;
        frame.team = team & 0xFF;
        frame.valid = true;
        return frame;
    }

    const FileCapturePlan& plan_;
    const Drivers& drivers_;
    Series series_;
    std::size_t cursor_ = 0;
    std::int32_t frames_ = 0;
    bool diverged_ = false;

    // The frame whose steps come next.
    FrameState shownFrame_;
    std::vector<CarState> shown_;  // by header car
    std::vector<bool> shownValid_;
    std::vector<std::int32_t> shownArrival_;
    std::vector<const CarState*> next_;
    bool hasBall_ = false;
    BallState ball_;
};

}  // namespace

bool Seatswap::CaptureFromFile() {
    const auto started = std::chrono::steady_clock::now();
    auto fallBack = [this](const std::string& why) {
        Log("can't convert from the replay file (" + Garage::OneLine(why) + "), capturing from the replay viewer instead");
        return false;
    };
    // A file this capture's export did not write is another replay's, or none.
    if (!replayFileExported) return fallBack("the replay was not exported");
    const replay::file::ReplayRead read = replay::file::ReadReplayFile(replayFilePath);
    if (!read.ok()) return fallBack(read.error);
    const replay::stream::NetworkStreamInput input = replay::stream::FromReplayFile(*read.replay);

    // First pass: frame times and drivers, so that the series can be sized once and written in order.
    FrameTimesAndDrivers survey(replay::stream::FrameCountThatFits(input).value_or(0));
    const replay::stream::StreamCast cast =
        replay::stream::DecodeNetworkStream(input, survey, replay::stream::FrameDetail::WithoutMotion);
    if (!cast.ok()) return fallBack("its network stream cannot be decoded: " + cast.error);
    const std::vector<float>& times = survey.times();
    if (times.empty()) return fallBack("it has no recorded frames");

    FileCaptureSettings settings;
    settings.captureSpeed = FloatInRange(*cvars, ResolutionVariable);
    settings.speedAtStart = game->GetGameEventAsReplay().GetGameSpeed();
    const replay::file::ReplayFacts facts = replay::file::FactsOf(*read.replay);
    settings.fps = replay::file::FramesPerSecondOf(facts);
    if (!keyframes.empty() && cvars->getCvar(ConvertKeyframesVariable).getBoolValue()) {
        settings.keyframeWindows = true;
        settings.secondsBeforeKeyframe = IntInRange(*cvars, TimeBeforeKeyframeVariable);
        settings.secondsAfterKeyframe = IntInRange(*cvars, TimeAfterKeyframeVariable);
    }
    if (const std::optional<std::string> tooLong =
            StepsBeyondLimit(times.back(), replay::viewing::ReplaySecondsPerStep(settings.captureSpeed)))
        return fallBack(*tooLong);
    const Drivers drivers = survey.drivers(cast);
    const FileCapturePlan plan = PlanFileCapture(times, keyframes, settings);
    const auto frameCount = static_cast<std::int32_t>(times.size());
    const float lastTime = times.back();
    survey.releaseTimes();

    // Second pass: the store, written step by step in order.
    const auto steps = plan.steps.size();
    scoreFrames.reserve(steps);
    ballFrames.reserve(steps);
    carFrames.reserve(steps * drivers.header.size());
    StoreWriter writer(plan, drivers, Series{scoreFrames, ballFrames, carFrames});
    const replay::stream::StreamCast again = replay::stream::DecodeNetworkStream(input, writer);
    writer.finish();
    if (!again.ok() || writer.diverged() || scoreFrames.size() != steps) {
        scoreFrames.clear();
        ballFrames.clear();
        carFrames.clear();
        return fallBack("its network stream decoded differently the second time");
    }
    const double decodeMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

    carCount = static_cast<std::int32_t>(drivers.header.size());
    carNames.clear();
    carBodies.clear();
    carTeams.clear();
    for (const HeaderCar& car : drivers.header) {
        carNames.push_back(car.name);
        carBodies.push_back(DefaultCarBody);
        carTeams.push_back(car.team & 0xFF);
    }
    if (facts.mapName) mapName = *facts.mapName;
    replayFps = settings.fps;
    replayFrameCount = frameCount;
    replayLength = static_cast<float>(replay::viewing::ReplayLengthSeconds(lastTime, replayFrameCount, settings.fps));
    captureCount = static_cast<std::int32_t>(steps);
    keyframeCaptureIndices = plan.keyframeMarks;
    nextKeyframeCursor = static_cast<std::int32_t>(plan.keyframeMarks.size());
    keyframeWindowCursor = plan.windowCursor;
    Log("converted from the replay file: " + std::to_string(captureCount) + " steps, " + std::to_string(carCount) +
        " cars, decoded in " + std::to_string(static_cast<std::int64_t>(std::lround(decodeMilliseconds))) + " ms");
    return true;
}
