/*
 * Advances one world by fixed steps: each step() moves every car (driving on a surface or flying),
 * then, if the ball is in play, the ball, then settles car–ball contact, holds the ball inside the
 * arena again, and looks for a goal, and last lets cars take boost from pads. keepInsideArena is
 * shared by cars and ball: it clamps a position and hands each surface normal to a callback that
 * fixes the velocity. The report is one member cleared at the start of each step, so the reference
 * step() returns only describes the latest step.
 */
#include "emulator/physics/physics_world.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "emulator/physics/vec3.h"

namespace emu {

namespace {

using namespace physics;

constexpr float Dt = PhysicsWorld::StepSeconds;
// A Rotator turn is 65536 units, so π radians are 32768 units; a quarter turn (π/2) is 16384.
constexpr double RotatorUnitsPerRadian = 32768.0 / std::numbers::pi;

// Ball
constexpr float BallRestitution = 0.6f;
// A bounce keeps 85% of the speed along the surface.
constexpr float BallBounceFriction = 0.15f;  // tangential speed lost at a bounce
// With restitution 0.6, a ball hitting a surface at under 50 uu/s rebounds at under 30 and
// settles: 40 uu/s in gives 24, so it stops bouncing.
constexpr float BallSettleSpeed = 30;        // a rebound slower than this ends in rolling
constexpr float BallRollingDecel = 230;      // uu/s² while rolling on a surface
constexpr float BallMaxSpin = 6;             // rad/s

// Car driving
constexpr float ThrottleAccelAtRest = 1600;
// Applied only while the throttle points against the current forward speed, scaled by how far the
// stick is pushed.
constexpr float BrakeDecel = 3500;
constexpr float CoastDecel = 525;
constexpr float GroundBoostAccel = 991.667f;
constexpr float AirBoostAccel = 1058.333f;
constexpr float AirThrottleAccel = 66.667f;
constexpr float AirYawRate = 3;              // rad/s at full steer
constexpr float JumpSpeed = 291.667f;
// Sideways speed is multiplied by 1 - 20·Dt ≈ 0.833 each step; with the handbrake's 1.5 it keeps
// about 0.9875, so the car slides.
constexpr float GripRate = 20;               // 1/s: how fast sideways sliding dies out
constexpr float HandbrakeGripRate = 1.5f;
constexpr float HandbrakeTurnFactor = 1.6f;

// Car body (an Octane-like hitbox, centred a little ahead of and above the car's origin)
constexpr Vec3 CarArenaExtent = {60, 60, CarRestHeight};
// Half sizes along forward, right and up for car–ball contact. The arena uses CarArenaExtent
// instead, whose equal x and y let the wall checks ignore the car's yaw.
constexpr Vec3 HitboxHalf = {59, 42, 18};
constexpr float HitboxForwardOffset = 13.88f;
constexpr float HitboxUpOffset = 20.75f;
constexpr float CarBallRestitution = 0.6f;
// Together with the restitution the ball's closing speed is reversed with a factor of 1.95:
// closing at 1000 uu/s, it leaves at 950.
constexpr float CarBallExtraPush = 0.35f;    // share of the closing speed added as a shove

// Boost pads
constexpr float BigPadAmount = 1;
constexpr float SmallPadAmount = 0.12f;
constexpr float BigPadRespawn = 10;
constexpr float SmallPadRespawn = 4;
// Pad reach is a circle in the horizontal plane; PadReachHeight caps how far above the pad a car's
// centre may be.
constexpr float BigPadRadius = 208;
constexpr float SmallPadRadius = 144;
constexpr float PadReachHeight = 170;

// Turning curvature (1/uu) by forward speed, the game's usual shape.
constexpr std::array<std::array<float, 2>, 6> CurvatureBySpeed = {{
    {0, 0.00690f},
    {500, 0.00398f},
    {1000, 0.00235f},
    {1500, 0.001375f},
    {1750, 0.0011f},
    {2500, 0.00088f},
}};

// Linear interpolation between table rows by absolute speed; at 750 uu/s: 0.00398 + (0.00235 -
// 0.00398)·0.5 = 0.003165. Speeds past 2500 use the last row.
float curvatureAt(float speed) {
    speed = std::abs(speed);
    for (std::size_t i = 1; i < CurvatureBySpeed.size(); ++i) {
        const auto [s1, c1] = CurvatureBySpeed[i];
        if (speed <= s1) {
            const auto [s0, c0] = CurvatureBySpeed[i - 1];
            return c0 + (c1 - c0) * (speed - s0) / (s1 - s0);
        }
    }
    return CurvatureBySpeed.back()[1];
}

// Steps towards the target by at most maxChange and never past it: 10 towards 0 by 29 gives 0, not
// -19.
float moveToward(float value, float target, float maxChange) {
    if (value < target) return std::min(value + maxChange, target);
    return std::max(value - maxChange, target);
}

// Keeps the low 16 bits and reads them as signed, so any sum lands in -32768..32767: 40000 becomes
// -25536.
std::int32_t wrapRotator(std::int64_t units) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(units & 0xFFFF));
}

// Radians are rounded to whole units before the add, so rates too small to reach half a unit in
// one step do not turn the body.
std::int32_t turnBy(std::int32_t angle, double radians) {
    return wrapRotator(angle + std::llround(radians * RotatorUnitsPerRadian));
}

// Only yaw is used: pitch and roll never affect the car's heading here.
float yawRadians(const Rotator& r) { return static_cast<float>(r.Yaw / RotatorUnitsPerRadian); }

// The direction the car's nose points, flat on the floor.
Vec3 headingOf(const Rotator& r) {
    const float yaw = yawRadians(r);
    return {std::cos(yaw), std::sin(yaw), 0};
}

// Scales down only; a vector already within the limit, including a zero one, is returned as it is.
Vec3 clampLength(Vec3 v, float maxLength) {
    const float l = length(v);
    return l > maxLength ? v * (maxLength / l) : v;
}

// Arena

// The goal a body behind an end wall is in: the one whose opening is nearest its height.
const GoalMouth& goalAtHeight(const Arena& a, float z) {
    // Zero for any height inside an opening, else the gap to the nearer edge. Callers must make
    // sure goals is not empty, since front() is read; on a tie the earlier goal wins.
    const auto distance = [z](const GoalMouth& g) { return z < g.bottom ? g.bottom - z : z > g.top ? z - g.top : 0; };
    const GoalMouth* nearest = &a.goals.front();
    for (const GoalMouth& goal : a.goals)
        if (distance(goal) < distance(*nearest)) nearest = &goal;
    return *nearest;
}

// Keeps a body whose extent from its centre is `half` inside the arena and
// calls respond(normal) for every surface it was pushed out of. A body that
// started the step above the ceiling stands on the roof's top instead: that
// is where the match parks cars it takes out of play.
template <typename Respond>
void keepInsideArena(const Arena& a, Vec3& p, Vec3 half, const std::array<bool, 2>& goalOpen, bool onRoof,
                     Respond&& respond) {
    // A body that started above the ceiling has the roof's top as its floor and no ceiling.
    const float floorZ = onRoof ? a.ceiling + half.z : a.floor + half.z;
    if (p.z < floorZ) {
        p.z = floorZ;
        respond(Vec3{0, 0, 1});
    }
    if (!onRoof && p.z > a.ceiling - half.z) {
        p.z = a.ceiling - half.z;
        respond(Vec3{0, 0, -1});
    }
    // The body's extent is kept inside the side walls, so its centre stops half.x short of them.
    const float sideLimit = a.halfWidth - half.x;
    if (p.x > sideLimit) {
        p.x = sideLimit;
        respond(Vec3{-1, 0, 0});
    }
    if (p.x < -sideLimit) {
        p.x = -sideLimit;
        respond(Vec3{1, 0, 0});
    }
    // Checked only between the goal lines, so a body already inside a net is bounded by the net's
    // walls instead.
    if (a.cornersBoundPhysics && a.cornerAlongSide > 0 && a.cornerAlongEnd > 0 && std::abs(p.y) <= a.halfLength) {
        // The corner wall of the quarter the body is in.
        const float toSide = p.x < 0 ? -1.0f : 1.0f, toEnd = p.y < 0 ? -1.0f : 1.0f;
        // out is the unit outward normal of the corner wall in the +x,+y quarter; positions are
        // folded into that quarter with abs, and the push is mirrored back by toSide and toEnd.
        const float cornerLength = std::hypot(a.cornerAlongSide, a.cornerAlongEnd);
        const Vec3 out = {a.cornerAlongSide / cornerLength, a.cornerAlongEnd / cornerLength, 0};
        // Signed distance of the centre past the corner line through (halfWidth, halfLength -
        // cornerAlongSide), plus the box's reach along out; with both cuts 1000, out is (0.707,
        // 0.707).
        const float beyond = (std::abs(p.x) - a.halfWidth) * out.x +
                             (std::abs(p.y) - (a.halfLength - a.cornerAlongSide)) * out.y + half.x * out.x +
                             half.y * out.y;
        // The push moves the body back along the inward normal just far enough for its box to
        // touch the corner wall.
        if (beyond > 0) {
            p.x -= toSide * out.x * beyond;
            p.y -= toEnd * out.y * beyond;
            respond(Vec3{-toSide * out.x, -toEnd * out.y, 0});
        }
    }
    // end 1 is the +y wall, defended by team 1; end -1 the -y wall, defended by team 0, which
    // matches goalOpen's indexing.
    for (const float end : {1.0f, -1.0f}) {
        const int defender = end > 0 ? 1 : 0;
        const float depth = p.y * end;  // how far towards this end
        // The centre past the goal line means the body is inside a net; the net's walls then
        // replace the end wall.
        if (depth > a.halfLength && !onRoof && !a.goals.empty()) {
            // Inside a goal: its back wall, side walls, roof and floor.
            const GoalMouth& goal = goalAtHeight(a, p.z);
            // The net's back wall lies goal.depth beyond the goal line.
            const float backLimit = a.halfLength + goal.depth - half.y;
            if (depth > backLimit) {
                p.y = end * backLimit;
                respond(Vec3{0, -end, 0});
            }
            // Inside the net the posts become side walls at ±goal.halfWidth.
            const float postLimit = goal.halfWidth - half.x;
            if (p.x > postLimit) {
                p.x = postLimit;
                respond(Vec3{-1, 0, 0});
            }
            if (p.x < -postLimit) {
                p.x = -postLimit;
                respond(Vec3{1, 0, 0});
            }
            if (p.z > goal.top - half.z) {
                p.z = goal.top - half.z;
                respond(Vec3{0, 0, -1});
            }
            if (p.z < goal.bottom + half.z) {
                p.z = goal.bottom + half.z;
                respond(Vec3{0, 0, 1});
            }
        } else if (depth > a.halfLength - half.y) {
            // At the end wall: only a body that fits through an open mouth passes.
            bool fitsMouth = false;
            // A body passes the end wall only if its whole extent fits inside any one opening of
            // an open goal; a closed goal leaves fitsMouth false.
            if (!onRoof && goalOpen[static_cast<std::size_t>(defender)])
                for (const GoalMouth& goal : a.goals)
                    fitsMouth = fitsMouth || (std::abs(p.x) <= goal.halfWidth - half.x &&
                                              p.z <= goal.top - half.z && p.z >= goal.bottom + half.z);
            // Otherwise its extent is stopped at the end wall.
            if (!fitsMouth) {
                p.y = end * (a.halfLength - half.y);
                respond(Vec3{0, -end, 0});
            }
        }
    }
}

// Cars

void driveOnGround(PhysicsCar& car, Vec3& v, Vec3 forward, Vec3 right) {
    const CarInput& in = car.input;
    const float throttle = std::clamp(in.throttle, -1.0f, 1.0f);
    // Velocity is split into forward and sideways parts along the flat heading; vertical speed was
    // zeroed by the caller.
    float speed = dot(v, forward);
    float sideways = dot(v, right);

    // Throttle and motion of opposite signs: braking towards zero.
    if (throttle * speed < 0) {
        speed = moveToward(speed, 0, BrakeDecel * std::abs(throttle) * Dt);
    } else if (throttle != 0) {
        // Acceleration falls linearly from 1600 at rest to 160 at 1400 uu/s along the throttle's
        // direction: at 700 it is 1600·(1 - 0.45) = 880. The gain is capped so throttle alone
        // never passes MaxDriveSpeed.
        const float direction = throttle > 0 ? 1.0f : -1.0f;
        const float along = speed * direction;
        if (along < MaxDriveSpeed) {
            const float accel = ThrottleAccelAtRest * (1 - 0.9f * std::min(along, 1400.0f) / 1400.0f);
            speed += direction * std::min(accel * std::abs(throttle) * Dt, MaxDriveSpeed - along);
        }
    } else if (!in.boost) {
        speed = moveToward(speed, 0, CoastDecel * Dt);
    }
    // Boost pushes only forward, whatever the throttle, up to MaxCarSpeed; the tank is drained in
    // stepCar.
    if (in.boost && car.boost > 0 && speed < MaxCarSpeed) {
        speed = std::min(speed + GroundBoostAccel * Dt, MaxCarSpeed);
    }

    // max(0, …) keeps a large grip times Dt from flipping the sideways sign.
    const float grip = in.handbrake ? HandbrakeGripRate : GripRate;
    sideways *= std::max(0.0f, 1 - grip * Dt);

    const float turn = in.handbrake ? HandbrakeTurnFactor : 1.0f;
    // Yaw rate is steer × curvature × speed, so reversing (negative speed) turns the car the other
    // way for the same steer.
    const float yawRate = std::clamp(in.steer, -1.0f, 1.0f) * curvatureAt(speed) * speed * turn;
    // Driving sets pitch and roll to zero and keeps only the new yaw.
    car.body.rotation = {0, turnBy(car.body.rotation.Yaw, yawRate * Dt), 0};
    car.body.angularVelocity = {0, 0, yawRate};

    // Velocity is rebuilt on the new heading, so forward speed follows the turn while the decayed
    // sideways part stays sideways.
    const Vec3 newForward = headingOf(car.body.rotation);
    const Vec3 newRight = {-newForward.y, newForward.x, 0};
    v = newForward * speed + newRight * sideways;

    // A jump starts only on the step the button goes down; jumpHeld still holds the previous
    // step's button here.
    if (in.jump && !car.jumpHeld) v.z = JumpSpeed;
}

// In the air there is no grip or braking: gravity, a weak throttle push and boost along the flat
// heading, and yaw at a fixed rate.
void flyInAir(PhysicsCar& car, Vec3& v, Vec3 forward) {
    const CarInput& in = car.input;
    v.z += Gravity * Dt;
    v += forward * (AirThrottleAccel * std::clamp(in.throttle, -1.0f, 1.0f) * Dt);
    if (in.boost && car.boost > 0) v += forward * (AirBoostAccel * Dt);
    const float yawRate = std::clamp(in.steer, -1.0f, 1.0f) * AirYawRate;
    car.body.rotation.Yaw = turnBy(car.body.rotation.Yaw, yawRate * Dt);
    car.body.angularVelocity = {0, 0, yawRate};
}

void stepCar(const Arena& arena, PhysicsCar& car, const std::array<bool, 2>& goalOpen) {
    Vec3 p = toVec3(car.body.location);
    Vec3 v = toVec3(car.body.velocity);
    // Whether the car is on the roof is decided from where it starts the step.
    const bool onRoof = p.z > arena.ceiling;
    const float floorZ = onRoof ? arena.ceiling + CarRestHeight : arena.floor + CarRestHeight;
    // Grounded means within 0.5 uu of the floor and not rising, so a car that has just jumped
    // flies on the next step.
    const bool grounded = p.z <= floorZ + 0.5f && v.z <= 0;

    const Vec3 forward = headingOf(car.body.rotation);
    const Vec3 right = {-forward.y, forward.x, 0};

    if (grounded) {
        // Vertical speed is cleared before driving so a jump sets it from zero.
        v.z = 0;
        driveOnGround(car, v, forward, right);
    } else {
        flyInAir(car, v, forward);
    }
    // At a third of a tank per second, the kickoff's third lasts one second of boosting.
    if (car.input.boost && car.boost > 0) car.boost = std::max(0.0f, car.boost - BoostPerSecond * Dt);
    // Stored after driving so the next step can see the button's previous state.
    car.jumpHeld = car.input.jump;

    v = clampLength(v, MaxCarSpeed);
    // Explicit step: the position moves by the velocity just computed.
    p += v * Dt;
    bool landed = false;
    // Each surface removes only the velocity into it; a normal pointing mostly up (floor, net
    // floor, roof top) counts as landing.
    keepInsideArena(arena, p, CarArenaExtent, goalOpen, onRoof, [&](Vec3 n) {
        const float into = dot(v, n);
        if (into < 0) v -= n * into;
        if (n.z > 0.5f) landed = true;
    });
    // A car that stayed grounded and did not jump remains on the ground even without touching a
    // surface this step.
    car.onGround = landed || (grounded && v.z <= 0);
    if (car.onGround) {
        car.body.rotation.Pitch = 0;
        car.body.rotation.Roll = 0;
    }
    car.body.location = toVector(p);
    car.body.velocity = toVector(v);
}

// Ball

void stepBall(const Arena& arena, PhysicsBall& ball, const std::array<bool, 2>& goalOpen) {
    Vec3 p = toVec3(ball.body.location);
    Vec3 v = toVec3(ball.body.velocity);
    const bool onRoof = p.z > arena.ceiling;
    // Gravity is added before the move, so a ball resting on the floor is pushed into it each step
    // and caught again by the floor response.
    v.z += Gravity * Dt;
    v = clampLength(v, BallMaxSpeed);
    p += v * Dt;
    Vec3 spin = toVec3(ball.body.angularVelocity);
    keepInsideArena(arena, p, {BallRadius, BallRadius, BallRadius}, goalOpen, onRoof, [&](Vec3 n) {
        const float into = dot(v, n);
        // A ball already moving away from a surface is left alone.
        if (into >= 0) return;
        Vec3 along = v - n * into;
        float rebound = -into * BallRestitution;
        if (rebound < BallSettleSpeed) {
            rebound = 0;
            const float slide = length(along);
            if (slide > 0) along = along * (moveToward(slide, 0, BallRollingDecel * Dt) / slide);
        } else {
            along = along * (1 - BallBounceFriction);
        }
        v = along + n * rebound;
        // On the floor the spin is set to roll without slipping: ω = n × v / r, keeping the
        // existing spin about the vertical.
        if (n.z > 0.5f) spin = {-v.y / BallRadius, v.x / BallRadius, spin.z};  // rolls on the floor
    });
    // Spin is limited to 6 rad/s in magnitude before it turns the ball.
    spin = clampLength(spin, BallMaxSpin);
    // Spin about y turns the pitch, about z the yaw and about x the roll.
    ball.body.rotation = {turnBy(ball.body.rotation.Pitch, spin.y * Dt), turnBy(ball.body.rotation.Yaw, spin.z * Dt),
                          turnBy(ball.body.rotation.Roll, spin.x * Dt)};
    ball.body.location = toVector(p);
    ball.body.velocity = toVector(v);
    ball.body.angularVelocity = toVector(spin);
}

// Pushes the ball out of the car's hitbox; true when they touch.
bool collideCarWithBall(const PhysicsCar& car, PhysicsBall& ball) {
    const Vec3 forward = headingOf(car.body.rotation);
    const Vec3 right = {-forward.y, forward.x, 0};
    const Vec3 up = {0, 0, 1};
    // The hitbox centre sits ahead of and above the car's origin; the box turns with the yaw only,
    // never pitch or roll.
    const Vec3 centre = toVec3(car.body.location) + forward * HitboxForwardOffset + up * HitboxUpOffset;
    const Vec3 offset = toVec3(ball.body.location) - centre;
    // Ball centre in the box's frame: forward, right, up.
    const Vec3 local = {dot(offset, forward), dot(offset, right), offset.z};
    // The point of the box nearest the ball's centre; their gap below BallRadius means contact.
    const Vec3 nearest = {std::clamp(local.x, -HitboxHalf.x, HitboxHalf.x),
                          std::clamp(local.y, -HitboxHalf.y, HitboxHalf.y),
                          std::clamp(local.z, -HitboxHalf.z, HitboxHalf.z)};
    const Vec3 gap = local - nearest;
    const float distance = length(gap);
    if (distance >= BallRadius) return false;

    // The ball's centre inside the hitbox: push it out ahead of the car.
    const Vec3 localNormal = distance > 1e-3f ? gap * (1 / distance) : Vec3{1, 0, 0};
    const Vec3 n = forward * localNormal.x + right * localNormal.y + up * localNormal.z;
    const Vec3 surface = centre + forward * nearest.x + right * nearest.y + up * nearest.z;
    // The ball is set down just touching the box's surface along the contact normal.
    ball.body.location = toVector(surface + n * BallRadius);

    Vec3 v = toVec3(ball.body.velocity);
    // Negative when ball and car close along the normal; only then does the ball's velocity
    // change. The car's velocity is never changed here.
    const float closing = dot(v - toVec3(car.body.velocity), n);
    if (closing < 0) {
        v -= n * ((1 + CarBallRestitution + CarBallExtraPush) * closing);
        ball.body.velocity = toVector(clampLength(v, BallMaxSpeed));
    }
    return true;
}

// Above or below one of the hoops: a ball whose centre drops through the scoring height there is a goal.
bool withinHoop(const Hoop& hoop, const Vector& at) {
    // |Y| folds both hoops onto one, so the horizontal distance is taken to the hoop on the ball's
    // side.
    return std::hypot(at.X, std::abs(at.Y) - hoop.centreY) < hoop.radius;
}

// Boost pads

std::vector<BoostPad> standardPads() {
    // Twenty pads: six big ones at height 73 (four corners, two at the sides of midfield) and
    // fourteen small ones at 70.
    std::vector<BoostPad> pads;
    for (const float x : {-3072.0f, 3072.0f})
        for (const float y : {-4096.0f, 4096.0f}) pads.push_back({{x, y, 73}, true, 0});
    for (const float x : {-3584.0f, 3584.0f}) pads.push_back({{x, 0, 73}, true, 0});
    for (const float y : {-4240.0f, -2816.0f, -1024.0f, 1024.0f, 2816.0f, 4240.0f}) pads.push_back({{0, y, 70}, false, 0});
    for (const float x : {-1788.0f, 1788.0f})
        for (const float y : {-2300.0f, 2300.0f}) pads.push_back({{x, y, 70}, false, 0});
    for (const float x : {-3584.0f, 3584.0f})
        for (const float y : {-2484.0f, 2484.0f}) pads.push_back({{x, y, 70}, false, 0});
    return pads;
}

void pickUpBoost(std::vector<BoostPad>& pads, std::vector<PhysicsCar>& cars) {
    for (BoostPad& pad : pads) {
        // A pad waiting to come back only counts down this step, so it cannot be taken on the step
        // it returns to zero.
        if (pad.secondsUntilBack > 0) {
            pad.secondsUntilBack = std::max(0.0f, pad.secondsUntilBack - Dt);
            continue;
        }
        const float reach = pad.big ? BigPadRadius : SmallPadRadius;
        for (PhysicsCar& car : cars) {
            const Vec3 d = toVec3(car.body.location) - toVec3(pad.location);
            // A full car passes the pad by without taking it; the first car in the list that is in
            // reach takes it, and no other car can in that step.
            if (car.boost >= 1 || d.z > PadReachHeight || d.x * d.x + d.y * d.y > reach * reach) continue;
            car.boost = std::min(1.0f, car.boost + (pad.big ? BigPadAmount : SmallPadAmount));
            pad.secondsUntilBack = pad.big ? BigPadRespawn : SmallPadRespawn;
            break;
        }
    }
}

}  // namespace

// World

PhysicsWorld::PhysicsWorld() : PhysicsWorld(StandardArena()) {}

PhysicsWorld::PhysicsWorld(Arena bounds) : arena(std::move(bounds)) {
    // Pads are laid out only here, so changing arena later leaves the pads as they were.
    if (arena.soccarBoostPads) pads = standardPads();
    placeBallForKickoff();
}

void PhysicsWorld::placeBallForKickoff() {
    // Resetting first clears velocity, spin, overGoalLine and sets inPlay back to true.
    ball = {};
    ball.body.location = {0, 0, BallRadius};
}

void PhysicsWorld::resetPickups() {
    for (BoostPad& pad : pads) pad.secondsUntilBack = 0;
}

const StepReport& PhysicsWorld::step() {
    // Cleared here, so touches and goals from earlier steps are not carried over.
    report.touches.clear();
    report.goalForTeam.reset();

    // Cars move before the ball, so contact is judged against their new positions.
    for (PhysicsCar& car : cars) stepCar(arena, car, goalOpen);

    if (!ball.inPlay) {
        // With the ball gone no car touches it, so the first contact after it returns is reported
        // as new.
        for (PhysicsCar& car : cars) car.touchingBall = false;
    } else {
        // Kept to see whether the ball dropped through the hoop's scoring height during this step.
        const float heightBefore = ball.body.location.Z;
        stepBall(arena, ball, goalOpen);
        for (std::size_t i = 0; i < cars.size(); ++i) {
            const bool touching = collideCarWithBall(cars[i], ball);
            // A touch is reported only when contact begins, not on every step it lasts.
            if (touching && !cars[i].touchingBall) report.touches.push_back(static_cast<int>(i));
            cars[i].touchingBall = touching;
        }
        // A car may have shoved the ball into a wall.
        Vec3 p = toVec3(ball.body.location);
        // The no-op response keeps the ball's velocity; only the position is corrected.
        keepInsideArena(arena, p, {BallRadius, BallRadius, BallRadius}, goalOpen, p.z > arena.ceiling, [](Vec3) {});
        ball.body.location = toVector(p);

        const float y = ball.body.location.Y;
        if (arena.hoop) {
            const bool inHoop = withinHoop(*arena.hoop, ball.body.location);
            const float z = ball.body.location.Z;
            // A goal needs the ball within the hoop and its centre passing from at or above the
            // scoring height to below it; at +y it counts for team 0.
            if (inHoop && !ball.overGoalLine && heightBefore >= arena.hoop->scoreHeight && z < arena.hoop->scoreHeight)
                report.goalForTeam = y > 0 ? 0 : 1;
            // Once a goal is reported, overGoalLine stays true while the ball remains within the
            // hoop, so it cannot score again until it has left.
            ball.overGoalLine = inHoop && (ball.overGoalLine || report.goalForTeam);
        } else {
            // The whole ball must be behind the line: its centre past halfLength + BallRadius.
            const bool over = !arena.goals.empty() && std::abs(y) > arena.halfLength + BallRadius;
            // Reported only on the step the ball first crosses, not while it stays in the net.
            if (over && !ball.overGoalLine) report.goalForTeam = y > 0 ? 0 : 1;
            ball.overGoalLine = over;
        }
    }

    // Pads are checked against the cars' positions after this step's movement.
    pickUpBoost(pads, cars);
    return report;
}

}  // namespace emu
