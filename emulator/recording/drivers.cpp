/*
 * Turns a car's state and a role into one step of control input for a generated replay. makeDriver
 * draws a per-player style from the seeded source. drive() picks a target point for the role,
 * steers in proportion to the heading error, and sets throttle, handbrake, boost and jump from
 * distance, speed and angle. A Driver keeps two counters between calls, so each car needs its own
 * Driver across steps: pressing throttle without moving for 46 steps in a row makes it reverse for
 * the next 60.
 */
#include "emulator/recording/drivers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "emulator/physics/arena.h"
#include "emulator/physics/vec3.h"

namespace emu {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr int StuckAfterSteps = 45;
constexpr int BackOffSteps = 60;

// Team 0 defends the negative-y end, team 1 the positive one.
float ownEnd(int team) { return team == 0 ? -1.0f : 1.0f; }

// Keeps targets 200 uu inside the side walls and goal lines, flattened to the ground.
Vec3 clampToField(Vec3 p) {
    return {std::clamp(p.x, -arena::SideWallX + 200, arena::SideWallX - 200),
            std::clamp(p.y, -arena::GoalLineY + 200, arena::GoalLineY - 200), 0};
}

Vec3 flatDirection(Vec3 from, Vec3 to) {
    Vec3 d = to - from;
    d.z = 0;
    const float l = length(d);
    // Points that coincide would divide by nearly zero, so a fixed direction is returned instead.
    return l > 1e-3f ? d * (1 / l) : Vec3{0, 1, 0};
}

float headingError(const PhysicsCar& car, Vec3 target) {
    const Vec3 p = toVec3(car.body.location);
    const float wanted = std::atan2(target.y - p.y, target.x - p.x);
    // Yaw is in 16-bit angle units where 32768 is half a turn; 16384 gives π/2.
    const float yaw = static_cast<float>(car.body.rotation.Yaw) * Pi / 32768;
    // Wrapped into -π..π so the car turns the short way: wanted 3.0 and yaw -3.0 give 6.0, which
    // becomes about -0.28.
    float error = wanted - yaw;
    while (error > Pi) error -= 2 * Pi;
    while (error < -Pi) error += 2 * Pi;
    return error;
}

// Where a chaser heads: behind the ball on the line to the opponent's goal,
// or round the ball when it is on the wrong side of it.
Vec3 chaseTarget(const PhysicsCar& car, const PhysicsWorld& world, float aimOffset) {
    const Vec3 p = toVec3(car.body.location);
    const Vec3 ball = toVec3(world.ball.body.location);
    // The goal at the end opposite the car's own.
    const Vec3 goal = {0, -ownEnd(car.team) * arena::GoalLineY, 0};
    const Vec3 toGoal = flatDirection(ball, goal);
    const Vec3 across = {-toGoal.y, toGoal.x, 0};
    const float distance = length(Vec3{ball.x - p.x, ball.y - p.y, 0});
    // A negative dot product puts the car on the far side of the ball from the goal, so it aims
    // just behind the ball, at most 350 uu back and closer as it nears: 600 uu away gives 210.
    if (dot(p - ball, toGoal) < 0) {
        return clampToField(ball - toGoal * std::min(distance * 0.35f, 350.0f) + across * aimOffset);
    }
    // Otherwise the car is goal-side of the ball and circles round: 900 uu behind it, 600 to
    // whichever side the car already is.
    const float side = dot(p - ball, across) >= 0 ? 1.0f : -1.0f;
    return clampToField(ball - toGoal * 900 + across * (600 * side));
}

}  // namespace

Driver makeDriver(SeededRandom& random) {
    Driver d;
    // The draw order fixes which random number each trait gets; reordering changes every replay
    // made from the same seed.
    d.steerGain = random.between(2.5f, 4.0f);
    d.boostDistance = random.between(1200, 2600);
    d.aimOffset = random.between(-50, 50);
    d.supportShare = random.between(0.35f, 0.6f);
    return d;
}

CarInput Driver::drive(const PhysicsCar& car, const PhysicsWorld& world, DriverRole role, bool canBoost) {
    const Vec3 p = toVec3(car.body.location);
    const Vec3 v = toVec3(car.body.velocity);
    const Vec3 ball = toVec3(world.ball.body.location);
    const float end = ownEnd(car.team);

    Vec3 target;
    float throttle = 1;
    switch (role) {
        case DriverRole::Chase:
            target = chaseTarget(car, world, aimOffset);
            break;
        case DriverRole::Support: {
            const Vec3 ownGoal = {0, end * arena::GoalLineY, 0};
            // A share of 0.5 puts the supporter halfway from the ball to the own goal.
            target = clampToField(ball + (ownGoal - ball) * supportShare);
            // Throttle eases off within 1000 uu of the target: 400 uu away gives 0.4.
            throttle = std::min(1.0f, length(target - Vec3{p.x, p.y, 0}) / 1000);
            break;
        }
        case DriverRole::StandAside:
            target = {p.x >= 0 ? 3000.0f : -3000.0f, end * 2000, 0};
            throttle = std::min(1.0f, length(target - Vec3{p.x, p.y, 0}) / 800);
            break;
        case DriverRole::Cruise:
            target = {0, end * 2500, 0};
            throttle = 0.5f;
            break;
    }

    const float error = headingError(car, target);
    const float distance = length(Vec3{target.x - p.x, target.y - p.y, 0});
    const float speed = length(v);
    CarInput in;
    in.throttle = throttle;
    // With gain 3, an error of 0.2 rad steers 0.6; errors beyond 1/gain saturate.
    in.steer = std::clamp(error * steerGain, -1.0f, 1.0f);
    in.handbrake = std::abs(error) > 1.7f && speed > 700 && distance < 2500;
    // Boost only when pointed within 0.3 rad of the target and farther than the driver's boost
    // distance.
    in.boost = canBoost && role == DriverRole::Chase && std::abs(error) < 0.3f && distance > boostDistance &&
               car.boost > 0;
    const float ballDistance = length(Vec3{ball.x - p.x, ball.y - p.y, 0});
    in.jump = role == DriverRole::Chase && car.onGround && ball.z > 150 && ball.z < 400 && ballDistance < 250;

    // Backing off from a wall the car has driven into.
    if (reverseSteps > 0) {
        // While backing off, the computed input is dropped and the stuck counter is left alone;
        // steering takes the sign opposite to the heading error.
        --reverseSteps;
        return {.throttle = -1, .steer = error > 0 ? -1.0f : 1.0f};
    }
    // Counts consecutive steps of throttle above 0.3 at under 80 uu/s; any other step resets it.
    stuckSteps = in.throttle > 0.3f && speed < 80 ? stuckSteps + 1 : 0;
    if (stuckSteps > StuckAfterSteps) {
        stuckSteps = 0;
        reverseSteps = BackOffSteps;
    }
    return in;
}

}  // namespace emu
