/*
 * Runs an offline match over a PhysicsWorld: each step copies the public cars and ball into the
 * physics, steps it, and copies the results back, so cars[i] must stay paired with
 * physics_.cars[i], as addCar keeps them. A running goal replay takes a step first, then the
 * kickoff countdown, and only after both does the world move. A goal raises the begin event
 * through the host callback, and the end event leads into startKickoff, which resets positions,
 * boost and the countdown.
 */
#include "emulator/match/match.h"

#include "emulator/physics/kickoff.h"

namespace emu {

namespace {
constexpr const char* GoalReplayBegin = "Function GameEvent_Soccar_TA.ReplayPlayback.BeginState";
constexpr const char* GoalReplayEnd = "Function GameEvent_Soccar_TA.ReplayPlayback.EndState";
constexpr int DefaultBody = 23;
}  // namespace

// The player's car is added before the ball, so it takes object number 1 and the ball 2;
// startKickoff comes last because it writes to balls.front().
Match::Match(std::uint64_t serial, const MatchRequest& request, Arena field, bool freeplay,
             std::function<void(const std::string&)> raiseEvent)
    : GameEvent(freeplay ? Kind::Freeplay : Kind::Match, serial, request.map),
      request_(request),
      raiseEvent_(std::move(raiseEvent)),
      physics_(std::move(field)) {
    arena = physics_.arena;
    addCar("Player", DefaultBody, 0, false);
    Ball ball;
    ball.id = MakeId(ObjectKind::Ball, (serial << 16) | nextObject_++);
    balls.push_back(ball);
    startKickoff();
}

// Cars and players

void Match::addCar(const std::string& name, int body, int team, bool bot) {
    const std::uint64_t serial = (SerialOf(id) << 16) | nextObject_++;
    PlayerRecord pri;
    pri.id = MakeId(ObjectKind::Pri, serial);
    pri.name = name;
    pri.team = team;
    pri.bot = bot;
    pris.push_back(pri);

    Car car;
    car.id = MakeId(ObjectKind::Car, serial);
    car.pri = pri.id;
    car.ownerName = name;
    car.loadoutBody = body;
    car.team = static_cast<std::uint8_t>(team);
    // A bot joins at a respawn spot, while the user's car takes kickoff slot 0.
    car.body = bot ? respawnSpot(team, arena) : kickoffSpot(team, 0, arena);
    cars.push_back(car);

    PhysicsCar physicsCar;
    physicsCar.body = car.body;
    physicsCar.team = team;
    physics_.cars.push_back(physicsCar);
}

// The game puts a new bot on the team with fewer players (team 0 on a tie).
void Match::spawnBot(int body, const std::string& name) {
    int onTeam[2] = {0, 0};
    for (const Car& car : cars)
        if (car.team < 2) ++onTeam[car.team];
    // For example, with only the player on team 0, the counts {1, 0} send the bot to team 1, and
    // the next bot sees {1, 1} and joins team 0.
    addCar(name, body, onTeam[1] < onTeam[0] ? 1 : 0, true);
}

// Messages on screen

void Match::broadcastCountdown(int number) { show(std::to_string(number)); }
void Match::broadcastGo() { show("GO!"); }

void Match::show(std::string text) {
    messages_.push_back({static_cast<double>(stepCount_) / PhysicsWorld::StepsPerSecond, std::move(text)});
}

std::string Match::messageOnScreen() const {
    if (messages_.empty()) return {};
    const double now = static_cast<double>(stepCount_) / PhysicsWorld::StepsPerSecond;
    // Only the latest message counts, and only for under one second of steps after it was shown;
    // older ones stay in messages_ as history.
    return now - messages_.back().atSeconds < 1.0 ? messages_.back().text : std::string();
}

void Match::resetPickups() { physics_.resetPickups(); }

// Kickoffs and goals

void Match::startKickoff() {
    int slot[2] = {0, 0};
    for (std::size_t i = 0; i < cars.size(); ++i) {
        // A car whose team is 2 or above takes team 0's kickoff slots.
        const int team = cars[i].team < 2 ? cars[i].team : 0;
        cars[i].body = kickoffSpot(team, slot[team]++, arena);
        cars[i].boostAmount = limitedBoost_ ? 1.0f / 3 : 1.0f;
    }
    physics_.placeBallForKickoff();
    balls.front().body = physics_.ball.body;
    countdownStepsLeft_ = 3 * CountdownNumberSteps;
    roundCountdown = 3;
}

void Match::scoreGoal(int team) {
    teams[static_cast<std::size_t>(team)].score += 1;
    goalsScored_ += 1;
    if (request_.hasTag("DisableGoalDelay")) {
        startKickoff();
        return;
    }
    goalReplayStepsLeft_ = GoalReplaySteps;
    raiseEvent_(GoalReplayBegin);
}

// One physics step

void Match::step(double) {
    // The count also runs through replays and countdowns, so message times keep advancing.
    ++stepCount_;

    if (goalReplayStepsLeft_ > 0) {
        // The game shows the goal again; nothing moves meanwhile.
        if (--goalReplayStepsLeft_ == 0) {
            raiseEvent_(GoalReplayEnd);
            startKickoff();
        }
        return;
    }

    if (countdownStepsLeft_ > 0) {
        // Cars and ball wait on their spots until the countdown ends.
        --countdownStepsLeft_;
        // Rounds up: with N steps per number, 3N-1 down to 2N+1 steps left show 3, 2N down to N+1
        // show 2, N down to 1 show 1, and 0 shows 0.
        roundCountdown = (countdownStepsLeft_ + CountdownNumberSteps - 1) / CountdownNumberSteps;
        // The step that brings the count to zero goes on to simulate.
        if (countdownStepsLeft_ > 0) return;
    }

    // What plugins set between steps is where the simulation goes on from.
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const Car& car = cars[i];
        PhysicsCar& simulated = physics_.cars[i];
        simulated.body = car.body;
        simulated.team = car.team;
        simulated.boost = car.boostAmount;
        CarInput input;
        // Only the first car, the user's, reads the controller; every other car starts from a
        // default-constructed CarInput.
        if (i == 0) {
            input.throttle = userInput.Throttle;
            input.steer = userInput.Steer;
            input.boost = (userInput.ButtonFlags & ControllerInput::HoldingBoost) != 0;
            input.handbrake = (userInput.ButtonFlags & ControllerInput::Handbrake) != 0;
            input.jump = (userInput.ButtonFlags & ControllerInput::Jump) != 0;
        }
        // Plugin overrides can only add boost or handbrake, never cancel the user's.
        input.boost = input.boost || car.forcedBoost;
        input.handbrake = input.handbrake || car.handbrakeOverride;
        simulated.input = input;
    }
    physics_.ball.body = balls.front().body;

    const StepReport& report = physics_.step();

    for (std::size_t i = 0; i < cars.size(); ++i) {
        Car& car = cars[i];
        // A hidden car stays where it was put: it is out of play.
        if (car.hidden) continue;
        car.body = physics_.cars[i].body;
        // Without limited boost, the tank is full again after every step.
        car.boostAmount = limitedBoost_ ? physics_.cars[i].boost : 1.0f;
    }
    balls.front().body = physics_.ball.body;
    // Touch indices point into cars, in the same order as physics_.cars.
    for (const int touching : report.touches) {
        const Car& car = cars[static_cast<std::size_t>(touching)];
        if (car.hidden) continue;
        if (PlayerRecord* pri = findPri(car.pri)) pri->ballTouches += 1;
    }
    // With goals off, a ball in the net scores nothing and the step goes on.
    if (report.goalForTeam && goalsEnabled_) scoreGoal(*report.goalForTeam);

    // secondsRemaining drops by one every StepsPerSecond simulated steps and stops at zero;
    // clockSteps_ only advances while the clock runs.
    if (!request_.hasTag("UnlimitedTime") && secondsRemaining > 0 && ++clockSteps_ >= PhysicsWorld::StepsPerSecond) {
        clockSteps_ = 0;
        --secondsRemaining;
    }
}

}  // namespace emu
