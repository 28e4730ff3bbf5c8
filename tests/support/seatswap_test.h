#pragma once
// The fixture most tests of the plugin start from: the emulated host with Seatswap loaded.

#include <gtest/gtest.h>

#include "plugin/seatswap.h"
#include "tests/support/seatswap_host.h"

namespace seatswap::test {

class SeatswapTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.loadSeatswap()); }

    Seatswap& plugin() { return host.seatswap(); }

    SeatswapHost host;
};

}  // namespace seatswap::test
