#pragma once
// The match's seats: drivers who never share the field with a teammate share a car. Players leave a
// match and others take their place; one bot per seat, not per driver, keeps the match to the cars
// the replay had on the field.

#include <cstdint>
#include <span>
#include <vector>

#include "capture/frames.h"

struct SeatTable {
    std::vector<std::int32_t> driverSeats;   // the seat of each driver of the store, in its car order
    std::vector<std::int32_t> firstDrivers;  // each seat's first driver, in seat order: the seats' count
    // Step-major, a seat count per step: the driver in the seat at that step; while it is empty, the
    // driver who last sat in it, or before anyone has, the first who will.
    std::vector<std::int32_t> stepDrivers;

    std::int32_t SeatCount() const { return static_cast<std::int32_t>(firstDrivers.size()); }
    std::int32_t DriverCount() const { return static_cast<std::int32_t>(driverSeats.size()); }
    std::int32_t StepCount() const {
        return firstDrivers.empty() ? 0 : static_cast<std::int32_t>(stepDrivers.size() / firstDrivers.size());
    }
    // No bounds test: the playback checks once that the table covers its steps and seats.
    std::int32_t DriverAt(std::int32_t step, std::int32_t seat) const {
        return stepDrivers[static_cast<std::size_t>(step) * firstDrivers.size() + static_cast<std::size_t>(seat)];
    }
};

// Seats for `steps` captured steps of `driverCount` drivers (the store's step-major records and its
// header teams). Drivers take seats in the order they first come on the field (ties in car order,
// those never on it last): each the first seat of its team none of whose drivers is on the field at a
// step where it is, else a new seat. Every driver of a seat is of the seat's team.
SeatTable MakeSeatTable(std::span<const CarFrame> carFrames, std::int32_t driverCount, std::int32_t steps,
                        std::span<const std::int32_t> driverTeams);
