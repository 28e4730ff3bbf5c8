// The match's seats, worked out once from the store when the bots are spawned.

#include "playback/seat_table.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <numeric>

namespace {

constexpr std::int32_t NeverOnTheField = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Empty = -1;

}  // namespace

SeatTable MakeSeatTable(std::span<const CarFrame> carFrames, std::int32_t driverCount, std::int32_t steps,
                        std::span<const std::int32_t> driverTeams) {
    SeatTable table;
    const auto drivers = static_cast<std::size_t>(std::max(driverCount, 0));
    // Only steps whose every record the store holds.
    const std::size_t stepsHeld = drivers == 0 ? 0 : carFrames.size() / drivers;
    const auto stepCount = std::min(static_cast<std::size_t>(std::max(steps, 0)), stepsHeld);
    const auto onField = [&](std::size_t step, std::size_t driver) { return carFrames[CarFrameIndexOf(step, driver, drivers)].valid; };
    const auto teamOf = [&](std::size_t driver) { return driver < driverTeams.size() ? driverTeams[driver] : 0; };

    // The order of first appearance
    std::vector<std::int32_t> firstStep(drivers, NeverOnTheField);
    for (std::size_t d = 0; d < drivers; ++d)
        for (std::size_t s = 0; s < stepCount; ++s)
            if (onField(s, d)) {
                firstStep[d] = static_cast<std::int32_t>(s);
                break;
            }
    std::vector<std::int32_t> order(drivers);
    std::iota(order.begin(), order.end(), 0);
    // Ties in car order, by the index itself: a sort that needs no buffer of its own.
    std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        const std::int32_t firstA = firstStep[static_cast<std::size_t>(a)];
        const std::int32_t firstB = firstStep[static_cast<std::size_t>(b)];
        return firstA != firstB ? firstA < firstB : a < b;
    });

    // Each driver the first seat of its team that is free whenever it is on the field
    std::vector<std::vector<std::int32_t>> occupants;  // per seat and step: the driver on the field, or Empty
    table.driverSeats.assign(drivers, Empty);
    for (const std::int32_t driver : order) {
        const auto d = static_cast<std::size_t>(driver);
        std::size_t seat = 0;
        for (; seat < occupants.size(); ++seat) {
            if (teamOf(static_cast<std::size_t>(table.firstDrivers[seat])) != teamOf(d)) continue;
            bool free = true;
            for (std::size_t s = 0; s < stepCount && free; ++s) free = !onField(s, d) || occupants[seat][s] == Empty;
            if (free) break;
        }
        if (seat == occupants.size()) {
            occupants.emplace_back(stepCount, Empty);
            table.firstDrivers.push_back(driver);
        }
        table.driverSeats[d] = static_cast<std::int32_t>(seat);
        for (std::size_t s = 0; s < stepCount; ++s)
            if (onField(s, d)) occupants[seat][s] = driver;
    }

    // Who each seat shows at each step. Its first driver is the first to sit in it.
    const std::size_t seats = occupants.size();
    table.stepDrivers.resize(stepCount * seats);
    for (std::size_t seat = 0; seat < seats; ++seat) {
        std::int32_t shown = table.firstDrivers[seat];
        for (std::size_t s = 0; s < stepCount; ++s) {
            if (occupants[seat][s] != Empty) shown = occupants[seat][s];
            table.stepDrivers[s * seats + seat] = shown;
        }
    }
    return table;
}
