#pragma once
// The emulated host with nothing loaded, seen through the handles a plugin gets.

#include <gtest/gtest.h>

#include "emulator/emulator.h"
#include "host/game_wrapper.h"
#include "tests/support/temp_folder.h"

namespace emu {

class ViewerHost : public testing::Test {
protected:
    ViewerHost() : emulator(options()) {}
    EmulatorOptions options() {
        EmulatorOptions o;
        o.garageFolder = garage.path();
        return o;
    }
    ReplayServerWrapper replay() { return game.GetGameEventAsReplay(); }

    seatswap::test::TempFolder garage;
    Emulator emulator;
    GameWrapper game{0};
};

}  // namespace emu
