#pragma once
// An offline match (or free play): the user's car, bots, the ball, two teams,
// the clock; the physics moves whatever nobody forces. Goals count while goals
// are on; without DisableGoalDelay a goal replay follows, announced by the
// game's begin and end events; every kickoff counts down 3, 2, 1.

#include <functional>
#include <string>
#include <vector>

#include "emulator/match/open_command.h"
#include "emulator/physics/physics_world.h"
#include "emulator/world/game_event.h"

namespace emu {

class Match : public GameEvent {
public:
    // How long a goal replay lasts, and each number of a kickoff countdown.
    static constexpr int GoalReplaySteps = 3 * PhysicsWorld::StepsPerSecond;
    static constexpr int CountdownNumberSteps = PhysicsWorld::StepsPerSecond;

    struct Message {
        double atSeconds;
        std::string text;  // "3", "2", "1" or "GO!"
    };

    // raiseEvent lets the match raise the game's events through the host; the
    // match is played on `field` (the map's arena, or what the emulator made of it).
    Match(std::uint64_t serial, const MatchRequest& request, Arena field, bool freeplay,
          std::function<void(const std::string&)> raiseEvent);

    // The physics always steps 1/120 s: the match runs at speed 1.
    void step(double seconds) override;

    void spawnBot(int body, const std::string& name) override;
    void broadcastCountdown(int number) override;
    void broadcastGo() override;
    void resetPickups() override;
    // Goals the match has seen scored; the recorded score set by plugins does not count.
    int totalScore() const override { return goalsScored_; }

    // The game's commands that act on the match.
    void setLimitedBoost(bool limited) { limitedBoost_ = limited; }
    void setGoalsEnabled(bool enabled) { goalsEnabled_ = enabled; }
    bool limitedBoost() const { return limitedBoost_; }
    bool goalsEnabled() const { return goalsEnabled_; }

    const MatchRequest& request() const { return request_; }
    bool inGoalReplay() const { return goalReplayStepsLeft_ > 0; }
    // Every countdown and go message shown, in order; the one on screen now.
    const std::vector<Message>& messages() const { return messages_; }
    std::string messageOnScreen() const;
    const std::vector<BoostPad>& boostPads() const { return physics_.pads; }

private:
    void addCar(const std::string& name, int body, int team, bool bot);
    void startKickoff();
    void scoreGoal(int team);
    void show(std::string text);

    MatchRequest request_;
    std::function<void(const std::string&)> raiseEvent_;
    PhysicsWorld physics_;
    bool limitedBoost_ = true;
    bool goalsEnabled_ = true;
    int goalReplayStepsLeft_ = 0;
    int countdownStepsLeft_ = 0;
    int clockSteps_ = 0;
    int goalsScored_ = 0;
    std::int64_t stepCount_ = 0;
    std::uint64_t nextObject_ = 1;
    std::vector<Message> messages_;
};

}  // namespace emu
