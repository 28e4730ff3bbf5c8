/*
 * Plays a scenario's match step by step on a PhysicsWorld and records it as a Recording at the
 * scenario's frame rate. Each step updates the roster, advances the phase (countdown, play,
 * after-goal), records the frames due at that step, sets car inputs, steps the physics and reacts
 * to touches and goals. Scheduled goals are forced: from a few seconds before each goal's time
 * only the matching goal is open, defenders stand aside, and touches turn into shots. Three index
 * maps tie entrants, physics cars and recorded actors together and must change together when cars
 * join or leave.
 */
#include "emulator/recording/recording_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

#include "emulator/physics/arena.h"
#include "emulator/physics/kickoff.h"
#include "emulator/physics/vec3.h"
#include "emulator/recording/drivers.h"
#include "emulator/recording/seeded_random.h"

namespace emu {

namespace {

constexpr int StepsPerSecond = PhysicsWorld::StepsPerSecond;
constexpr long CountdownSteps = 3 * StepsPerSecond;     // "3", "2", "1", each for a second
constexpr long AfterGoalSteps = 3 * StepsPerSecond;     // the ball is gone between a goal and the next kickoff
constexpr double AttackLeadSeconds = 4;                 // a scheduled goal is played for from this long before
constexpr double FallbackShotDelaySeconds = 3;          // then, if nobody has scored it, the ball is shot in
constexpr long ShotRetrySteps = 4 * StepsPerSecond;
constexpr int MatchSeconds = 300;
// A third of a full tank, given at each kickoff and on joining.
constexpr float KickoffBoost = 1.0f / 3;

enum class Phase { Countdown, Play, AfterGoal };

struct Entrant {
    const ScenarioPlayer* player = nullptr;
    Driver driver;
    int actorId = -1;  // -1 until the car has joined
    bool left = false;
    int touches = 0;
    RigidBodyState kickoffSpot{};
};

// The match, played step by step and recorded frame by frame.
class MatchRecorder {
public:
    MatchRecorder(const Scenario& scenario, std::uint64_t seed);
    Recording run();

private:
    // Roster
    void joinAndLeave(double seconds);
    void join(int entrant);
    void leave(int entrant);
    int carOf(int entrant) const;
    RigidBodyState kickoffSpotFor(int team, int rank) const;

    // Phases of play
    void startKickoff();
    void moveOnPhase();
    void holdAtKickoffSpots();
    bool ballAbsentAt(double seconds) const;
    const ScenarioGoal* dueGoal(double seconds) const;

    // One step
    void recordDueFrames();
    void driveCars(const ScenarioGoal* due);
    void handleReport(const StepReport& report, const ScenarioGoal* due, double seconds);
    void shootAtGoal(int team);
    void scoreGoal(int team);

    // Held by reference, so the Scenario must outlive the recorder.
    const Scenario& scenario;
    SeededRandom random;
    // nextGoal indexes the first scheduled goal not yet scored.
    std::vector<ScenarioGoal> goals;  // by time
    std::size_t nextGoal = 0;
    int frameTotal = 0;

    Recording recording;
    PhysicsWorld world;
    std::vector<Entrant> entrants;     // one per scenario player
    // entrantOfCar[i] is the entrant driving world.cars[i] and shrinks when a car leaves;
    // entrantOfActor[a] belongs to recording.cars[a] and only grows, so actor ids stay stable.
    std::vector<int> entrantOfCar;     // alongside world.cars
    std::vector<int> entrantOfActor;   // alongside recording.cars
    std::array<int, KickoffSlotCount> kickoffOrder{};

    Phase phase = Phase::Countdown;
    long step = 0;
    long phaseStart = 0;
    long playedSteps = 0;
    std::array<int, 2> score = {0, 0};
    int lastToucher = -1;
    // Half of the minimum, so step - lastShotStep cannot overflow and the first fallback shot is
    // allowed at once.
    long lastShotStep = std::numeric_limits<long>::min() / 2;
};

MatchRecorder::MatchRecorder(const Scenario& scenario, std::uint64_t seed) : scenario(scenario), random(seed) {
    goals = scenario.goals;
    // Stable sort keeps scenario order for goals at the same time.
    std::stable_sort(goals.begin(), goals.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    // At least one frame; 10 s at 30 fps gives 300.
    frameTotal = std::max(1, static_cast<int>(std::lround(scenario.lengthSeconds * scenario.fps)));

    recording.fps = scenario.fps;
    recording.mapName = scenario.mapName;
    recording.playlistId = scenario.playlistId;
    // An explicit frame is taken as given; otherwise the time is rounded to a frame and capped at
    // the last one: 12.34 s at 30 fps gives 370.
    for (const ScenarioKeyframe& k : scenario.userKeyframes) {
        recording.userKeyframes.push_back(
            k.frame ? *k.frame
                    : static_cast<std::uint32_t>(std::min<long>(std::lround(k.at * scenario.fps), frameTotal - 1)));
    }

    for (const ScenarioPlayer& player : scenario.players) {
        // Styles are drawn in player order before any play, so one seed always gives the same
        // drivers.
        entrants.push_back({.player = &player, .driver = makeDriver(random)});
    }
    world.goalOpen = {false, false};
    startKickoff();
}

// The loop: roster, phase, what the replay shows, inputs, physics, events.
Recording MatchRecorder::run() {
    for (step = 0; recording.frameCount() < frameTotal; ++step) {
        const double seconds = static_cast<double>(step) / StepsPerSecond;
        joinAndLeave(seconds);
        moveOnPhase();
        world.ball.inPlay = phase != Phase::AfterGoal && !ballAbsentAt(seconds);
        const ScenarioGoal* due = phase == Phase::Play ? dueGoal(seconds) : nullptr;
        // At most one goal is open, in the slot of the team that does not score: a due team-1 goal
        // opens slot 0.
        world.goalOpen = {due != nullptr && due->team == 1, due != nullptr && due->team == 0};
        if (phase == Phase::Countdown) holdAtKickoffSpots();

        // Recording before driving and stepping makes a frame show the state at the start of its
        // step.
        recordDueFrames();

        driveCars(due);
        handleReport(world.step(), due, seconds);
        // The match clock runs only in play, not during countdowns or after goals.
        if (phase == Phase::Play) ++playedSteps;
    }
    return std::move(recording);
}

// Roster

void MatchRecorder::joinAndLeave(double seconds) {
    for (int e = 0; e < static_cast<int>(entrants.size()); ++e) {
        const Entrant& entrant = entrants[static_cast<std::size_t>(e)];
        // Joining and leaving are checked in the same pass, so a player whose leave time has
        // already come joins and leaves in one step.
        if (entrant.actorId < 0 && seconds >= entrant.player->joinAt) join(e);
        if (entrant.actorId >= 0 && !entrant.left && entrant.player->leaveAt && seconds >= *entrant.player->leaveAt) {
            leave(e);
        }
    }
}

void MatchRecorder::join(int e) {
    Entrant& entrant = entrants[static_cast<std::size_t>(e)];
    const ScenarioPlayer& player = *entrant.player;
    entrant.actorId = static_cast<int>(recording.cars.size());
    recording.cars.push_back({player.name, player.body, player.team});
    entrantOfActor.push_back(e);

    int teammates = 0;
    // Counts teammates already on the field, so the newcomer takes the next kickoff rank of its
    // team.
    for (const int other : entrantOfCar) teammates += entrants[static_cast<std::size_t>(other)].player->team == player.team;
    entrant.kickoffSpot = kickoffSpotFor(player.team, teammates);

    PhysicsCar car;
    car.team = player.team;
    // A car joining during a countdown starts on its kickoff spot; otherwise at a respawn point.
    car.body = phase == Phase::Countdown ? entrant.kickoffSpot : respawnSpot(player.team);
    car.boost = player.boostComponent ? KickoffBoost : 0;
    world.cars.push_back(car);
    entrantOfCar.push_back(e);
}

void MatchRecorder::leave(int e) {
    entrants[static_cast<std::size_t>(e)].left = true;
    const int car = carOf(e);
    // The physics car and its map entry go together so indices stay aligned; the actor entry
    // stays, keeping actor ids stable.
    world.cars.erase(world.cars.begin() + car);
    entrantOfCar.erase(entrantOfCar.begin() + car);
}

int MatchRecorder::carOf(int e) const {
    // Yields the size of entrantOfCar when the entrant has no car.
    return static_cast<int>(std::find(entrantOfCar.begin(), entrantOfCar.end(), e) - entrantOfCar.begin());
}

RigidBodyState MatchRecorder::kickoffSpotFor(int team, int rank) const {
    // Ranks beyond the slots take the spot of that number unshuffled.
    return kickoffSpot(team, rank < KickoffSlotCount ? kickoffOrder[static_cast<std::size_t>(rank)] : rank);
}

// Phases of play

void MatchRecorder::startKickoff() {
    phase = Phase::Countdown;
    phaseStart = step;
    // Clearing the last toucher means a goal credits only touches made since this kickoff.
    lastToucher = -1;
    world.placeBallForKickoff();
    world.resetPickups();

    // Both teams take the same spots, mirrored; which ones is the seed's choice.
    std::iota(kickoffOrder.begin(), kickoffOrder.end(), 0);
    // Fisher–Yates shuffle driven by the seed, so kickoff spots are reproducible.
    for (int i = KickoffSlotCount - 1; i > 0; --i) {
        std::swap(kickoffOrder[static_cast<std::size_t>(i)], kickoffOrder[static_cast<std::size_t>(random.below(i + 1))]);
    }
    std::array<int, 2> rank = {0, 0};
    for (std::size_t c = 0; c < world.cars.size(); ++c) {
        Entrant& entrant = entrants[static_cast<std::size_t>(entrantOfCar[c])];
        const int team = entrant.player->team;
        // Ranks follow world.cars order within each team; both teams index the same shuffled
        // order, so their spots mirror.
        entrant.kickoffSpot = kickoffSpotFor(team, rank[static_cast<std::size_t>(team)]++);
        world.cars[c].boost = entrant.player->boostComponent ? KickoffBoost : 0;
    }
    holdAtKickoffSpots();
}

void MatchRecorder::moveOnPhase() {
    if (phase == Phase::Countdown && step - phaseStart >= CountdownSteps) phase = Phase::Play;
    // After-goal leads straight into a new kickoff countdown.
    if (phase == Phase::AfterGoal && step - phaseStart >= AfterGoalSteps) startKickoff();
}

void MatchRecorder::holdAtKickoffSpots() {
    for (std::size_t c = 0; c < world.cars.size(); ++c) {
        PhysicsCar& car = world.cars[c];
        car.body = entrants[static_cast<std::size_t>(entrantOfCar[c])].kickoffSpot;
        // Cleared inputs keep cars still and make recorded steer and throttle bytes read 128.
        car.input = {};
        car.jumpHeld = false;
    }
}

bool MatchRecorder::ballAbsentAt(double seconds) const {
    return std::any_of(scenario.ballAbsent.begin(), scenario.ballAbsent.end(),
                       [&](const ScenarioStretch& s) { return seconds >= s.from && seconds < s.to; });
}

const ScenarioGoal* MatchRecorder::dueGoal(double seconds) const {
    // A goal becomes due AttackLeadSeconds before its time and stays due until scored: one at 60 s
    // is due from 56 s.
    if (nextGoal >= goals.size() || seconds < goals[nextGoal].at - AttackLeadSeconds) return nullptr;
    return &goals[nextGoal];
}

// Recording

void MatchRecorder::recordDueFrames() {
    // Frame k belongs to time k / fps: the first step at or after it records it.
    while (recording.frameCount() < frameTotal &&
           step * scenario.fps >= static_cast<long>(recording.frameCount()) * StepsPerSecond) {
        RecordedFrame frame;
        frame.time = static_cast<float>(recording.frameCount()) / static_cast<float>(scenario.fps);
        for (std::size_t actor = 0; actor < entrantOfActor.size(); ++actor) {
            const int e = entrantOfActor[actor];
            const Entrant& entrant = entrants[static_cast<std::size_t>(e)];
            // A departed car is left out; the others keep their actor ids.
            if (entrant.left) continue;
            const PhysicsCar& car = world.cars[static_cast<std::size_t>(carOf(e))];
            frame.cars.push_back({.actorId = static_cast<int>(actor),
                                  .body = car.body,
                                  .steer = replicatedAxisByte(car.input.steer),
                                  .throttle = replicatedAxisByte(car.input.throttle),
                                  .handbrake = car.input.handbrake,
                                  .hasBoostComponent = entrant.player->boostComponent,
                                  .boostAmount = entrant.player->boostComponent ? car.boost : 0,
                                  .boostCheap = false,
                                  .ballTouches = entrant.touches});
        }
        if (world.ball.inPlay) frame.ball = world.ball.body;
        frame.team0Score = score[0];
        frame.team1Score = score[1];
        // Whole played seconds only, never below zero.
        frame.secondsRemaining = std::max(0, MatchSeconds - static_cast<int>(playedSteps / StepsPerSecond));
        // Shows 3, 2, then 1 over the countdown's three seconds.
        frame.roundCountdown = phase == Phase::Countdown ? 3 - static_cast<int>((step - phaseStart) / StepsPerSecond) : 0;
        recording.frames.push_back(std::move(frame));
    }
}

// Driving

void MatchRecorder::driveCars(const ScenarioGoal* due) {
    if (phase == Phase::Countdown) return;

    // The car of each team nearest to the ball goes for it; the others support.
    std::array<int, 2> chaser = {-1, -1};
    std::array<float, 2> nearest = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    const Vec3 ball = toVec3(world.ball.body.location);
    for (std::size_t c = 0; c < world.cars.size(); ++c) {
        const auto team = static_cast<std::size_t>(world.cars[c].team);
        const float distance = length(toVec3(world.cars[c].body.location) - ball);
        if (distance < nearest[team]) {
            nearest[team] = distance;
            chaser[team] = static_cast<int>(c);
        }
    }

    for (std::size_t c = 0; c < world.cars.size(); ++c) {
        PhysicsCar& car = world.cars[c];
        Entrant& entrant = entrants[static_cast<std::size_t>(entrantOfCar[c])];
        DriverRole role = DriverRole::Support;
        if (!world.ball.inPlay) {
            role = DriverRole::Cruise;
        } else if (due != nullptr && car.team != due->team) {
            role = DriverRole::StandAside;  // the scheduled goal's defenders are beaten
        } else if (chaser[static_cast<std::size_t>(car.team)] == static_cast<int>(c)) {
            role = DriverRole::Chase;
        }
        // A car without a boost component is forced back to an empty tank each step.
        if (!entrant.player->boostComponent) car.boost = 0;
        car.input = entrant.driver.drive(car, world, role, entrant.player->boostComponent);
    }
}

// Touches and goals

void MatchRecorder::handleReport(const StepReport& report, const ScenarioGoal* due, double seconds) {
    for (const int c : report.touches) {
        // report.touches holds world.cars indices, still valid since no car joined or left during
        // the step.
        const int e = entrantOfCar[static_cast<std::size_t>(c)];
        ++entrants[static_cast<std::size_t>(e)].touches;
        lastToucher = e;
        // An attacker's touch while a goal is due becomes the shot that scores it;
        // once its time has come, any touch does (a defender's clearance turns into an own goal).
        if (due != nullptr && (world.cars[static_cast<std::size_t>(c)].team == due->team || seconds >= due->at)) {
            shootAtGoal(due->team);
            lastShotStep = step;
        }
    }
    // A real goal takes precedence over any fallback shot.
    if (report.goalForTeam) {
        scoreGoal(*report.goalForTeam);
    } else if (due != nullptr && world.ball.inPlay && seconds >= due->at + FallbackShotDelaySeconds &&
               step - lastShotStep >= ShotRetrySteps) {
        shootAtGoal(due->team);
        lastShotStep = step;
    }
}

// Sends the ball on a lob that comes down inside the goal `team` attacks; from
// a tight angle, where that line would meet the end wall, across to the middle.
void MatchRecorder::shootAtGoal(int team) {
    // Team 0 attacks the positive-y end.
    const float end = team == 0 ? 1.0f : -1.0f;
    const Vec3 from = toVec3(world.ball.body.location);
    // Aims 300 uu beyond the goal line and 250 uu up.
    Vec3 target = {0, end * (arena::GoalLineY + 300), 250};
    // The x where the straight line to the target meets the goal line; within 150 uu of a post or
    // outside, the lower target in front of the middle is used.
    const float crossingX = from.x + (target.x - from.x) * (end * arena::GoalLineY - from.y) / (target.y - from.y);
    if (std::abs(crossingX) > arena::GoalHalfWidth - 150) target = {0, end * 3600, 150};

    const Vec3 way = target - from;
    const float flat = std::hypot(way.x, way.y);
    // Horizontal speed is at least 2000 uu/s, rising to a third of the distance for long shots:
    // 3000 uu gives a 1.5 s flight, 9000 uu gives 3 s; never under 0.5 s.
    const float flight = std::max(flat / std::max(2000.0f, flat / 3), 0.5f);
    // Solves height = climb·t + ½·Gravity·t² for the starting vertical speed, so the ball reaches
    // the target height as it arrives.
    const float climb = (way.z - 0.5f * physics::Gravity * flight * flight) / flight;
    world.ball.body.velocity = {way.x / flight, way.y / flight, climb};
}

void MatchRecorder::scoreGoal(int team) {
    ++score[static_cast<std::size_t>(team)];
    const std::string scorer =
        lastToucher >= 0 ? entrants[static_cast<std::size_t>(lastToucher)].player->name : std::string();
    // Marked at the next frame to be recorded, capped at the last frame.
    recording.goals.push_back({std::min(recording.frameCount(), frameTotal - 1), team, scorer});
    // Only a goal by the scheduled team consumes it; a goal by the other team leaves it due.
    if (nextGoal < goals.size() && goals[nextGoal].team == team) ++nextGoal;
    phase = Phase::AfterGoal;
    phaseStart = step;
    world.ball.inPlay = false;
}

}  // namespace

Recording generateRecording(const Scenario& scenario, std::uint64_t seed) {
    validateScenario(scenario);
    return MatchRecorder(scenario, seed).run();
}

}  // namespace emu
