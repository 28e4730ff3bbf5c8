/*
 * Infers per-player ball touches frame by frame from each ball's rigid-body updates and its
 * last-touch team. onFrame keeps one BallHistory per ball actor, so each sample is judged against
 * that ball's previous velocity and latest contact. A shared list of recent credits, pruned every
 * frame, stops one player being credited twice within a touch window and stops a late last-touch
 * update crediting a team again. Frames must arrive in time order, and every car's non-negative
 * player must index the players vector.
 */
#include "replay/network_stream/ball_touches.h"

#include <algorithm>
#include <cmath>

namespace replay::stream {

namespace {

constexpr float Gravity = 650.0f;        // units/s², pulling -z
constexpr float Impulse = 300.0f;        // units/s of velocity change that free flight does not explain
constexpr float Reach = 260.0f;          // car centre to ball centre at contact, plus a frame of staleness
constexpr float TeamReach = 400.0f;      // when only the last-touch team tells of a touch
constexpr float TouchWindow = 0.25f;     // seconds in which one player's contact counts once
constexpr float TeamLag = 0.5f;          // how late the last-touch team can follow its contact
constexpr float MaxGravityStep = 0.25f;  // longer gaps between updates are not free flight
constexpr float GoalLine = 5120.0f;
constexpr float BallRadius = 93.0f;

float Distance(const Vector& a, const Vector& b) {
    const float dx = a.X - b.X, dy = a.Y - b.Y, dz = a.Z - b.Z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// Cars with a negative player are skipped. The rest are kept when within `reach` and sorted
// nearest first, so callers take front() as the nearest car.
std::vector<BallTouchInference::Candidate> BallTouchInference::carsWithin(std::span<const CarState> cars,
                                                                          const Vector& ball, float reach) {
    std::vector<Candidate> near;
    for (const CarState& car : cars) {
        if (car.player < 0) continue;
        const float distance = Distance(car.location, ball);
        if (distance <= reach) near.push_back({car.player, car.team, distance});
    }
    std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
    return near;
}

// Searches the few ball actors linearly. An unseen actor gets a fresh history with known false, so
// its first rigid-body update only sets a baseline and cannot credit anyone.
BallTouchInference::BallHistory& BallTouchInference::historyOf(std::int32_t actor) {
    for (BallHistory& history : balls_)
        if (history.actor == actor) return history;
    BallHistory& added = balls_.emplace_back();
    added.actor = actor;
    return added;
}

// A negative player or team matches any. So (-1, team) asks whether anyone of that team was
// credited, and (player, -1) asks whether that player was, strictly less than `window` seconds
// before `time`.
bool BallTouchInference::creditedRecently(float time, float window, std::int32_t player, std::int32_t team) const {
    return std::any_of(recent_.begin(), recent_.end(), [&](const Credit& c) {
        return time - c.time < window && (player < 0 || c.player == player) && (team < 0 || c.team == team);
    });
}

// A player already credited within TouchWindow is not credited again, whatever the team, so
// several frames of contact from one push add one touch.
void BallTouchInference::credit(float time, std::int32_t player, std::int32_t team, std::vector<DecodedPlayer>& players) {
    if (creditedRecently(time, TouchWindow, player, -1)) return;
    ++players[static_cast<std::size_t>(player)].ballTouches;
    recent_.push_back(Credit{player, team, time});
}

void BallTouchInference::onFrame(float time, std::span<CarState> cars, std::span<const BallTouchSample> balls,
                                 std::vector<DecodedPlayer>& players) {
    // Credits older than TeamLag are dropped. TouchWindow is shorter than TeamLag, so both window
    // checks still see every credit they need.
    std::erase_if(recent_, [&](const Credit& c) { return time - c.time >= TeamLag; });
    for (const BallTouchSample& ball : balls) {
        BallHistory& history = historyOf(ball.actor);
        // The ball counts as past the goal line when |Y| is above 5213, which is 5120 plus the
        // ball radius: the whole ball is behind the line.
        const bool pastGoalLine = std::fabs(ball.location.Y) > GoalLine + BallRadius;

        if (ball.bodyUpdated) {
            if (history.known && !pastGoalLine) {
                // The gap is clamped to 0..0.25 s, and a sleeping ball gets no gravity step.
                // Example: a previous velocity of (0, 0, 500) and dt 0.1 give an expected z of
                // 435. A new velocity of (0, 400, 435) then leaves a residual of 400, above 300,
                // so it is an impulse. A new velocity of (0, 200, 435) is not.
                const float dt = std::clamp(time - history.time, 0.0f, MaxGravityStep);
                const float gravityStep = history.sleeping ? 0.0f : Gravity * dt;
                const float dx = ball.velocity.X - history.velocity.X;
                const float dy = ball.velocity.Y - history.velocity.Y;
                const float dz = ball.velocity.Z - (history.velocity.Z - gravityStep);
                if (dx * dx + dy * dy + dz * dz > Impulse * Impulse) {
                    std::vector<Candidate> near = carsWithin(cars, ball.location, TeamReach);
                    // Only a car within Reach is credited. Every candidate up to TeamReach is
                    // still kept in lastContact, for a later last-touch team to pick from.
                    if (!near.empty() && near.front().distance <= Reach) {
                        credit(time, near.front().player, near.front().team, players);
                        history.lastContact = Contact{time, std::move(near)};
                    }
                }
            }
            // The baseline moves on every rigid-body update, also past the goal line, so the next
            // comparison starts from this sample.
            history.known = true;
            history.time = time;
            history.velocity = ball.velocity;
            history.sleeping = ball.sleeping;
        }

        // Keyframes send the last-touch team again unchanged; only a change tells of a touch.
        if (ball.hitTeam < 0 || ball.hitTeam == history.hitTeam) continue;
        history.hitTeam = ball.hitTeam;
        const std::int32_t team = ball.hitTeam;
        // Teams other than 0 and 1 are ignored. A team credited within the last half second is
        // taken as already explained by that contact.
        if ((team != 0 && team != 1) || pastGoalLine || creditedRecently(time, TeamLag, -1, team)) continue;
        // The latest contact, if within TeamLag, is searched for the nearest car of the named
        // team. If there is no such contact or car, the cars near the ball now are used instead.
        if (time - history.lastContact.time <= TeamLag) {
            const auto& contactCars = history.lastContact.cars;
            const auto ofTeam = std::find_if(contactCars.begin(), contactCars.end(),
                                             [&](const Candidate& c) { return c.team == team; });
            if (ofTeam != contactCars.end()) {
                credit(time, ofTeam->player, team, players);
                continue;
            }
        }
        const std::vector<Candidate> near = carsWithin(cars, ball.location, TeamReach);
        const auto ofTeam = std::find_if(near.begin(), near.end(), [&](const Candidate& c) { return c.team == team; });
        if (ofTeam != near.end()) credit(time, ofTeam->player, team, players);
    }
    // Every car with a player gets that player's running total, including players not credited
    // this frame.
    for (CarState& car : cars)
        if (car.player >= 0) car.ballTouches = players[static_cast<std::size_t>(car.player)].ballTouches;
}

}  // namespace replay::stream
