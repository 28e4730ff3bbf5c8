#include "emulator/events/game_clock.h"

#include <algorithm>
#include <cmath>

namespace emu {

void GameClock::setTimeout(std::uint64_t owner, double seconds, Callback callback) {
    const double steps = std::ceil(std::max(0.0, seconds) * PhysicsStepsPerSecond - 1e-9);
    timeouts_.push_back({step_ + static_cast<std::int64_t>(steps), nextOrder_++, owner, std::move(callback)});
}

void GameClock::cancelTimeoutsOf(std::uint64_t owner) {
    std::erase_if(timeouts_, [owner](const Timeout& t) { return t.owner == owner; });
}

void GameClock::runDue() {
    for (;;) {
        auto next = std::min_element(timeouts_.begin(), timeouts_.end(), [](const Timeout& a, const Timeout& b) {
            return a.dueStep != b.dueStep ? a.dueStep < b.dueStep : a.order < b.order;
        });
        if (next == timeouts_.end() || next->dueStep > step_) return;
        Callback callback = std::move(next->callback);
        timeouts_.erase(next);
        callback();
    }
}

}  // namespace emu
