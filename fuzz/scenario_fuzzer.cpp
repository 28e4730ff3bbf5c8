// Scenario descriptions of any text: a bad one is refused with a ScenarioError
// naming the field, and a short valid one generates a recording whose frames
// name only its cars.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "emulator/recording/recording_generator.h"
#include "emulator/recording/scenario.h"
#include "fuzz/fuzz_check.h"

namespace {

// Longer scenarios are only parsed and validated: generating plays them in the physics.
constexpr double LongestGenerated = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    emu::Scenario scenario;
    try {
        scenario = emu::parseScenario(std::string_view(reinterpret_cast<const char*>(data), size));
        emu::validateScenario(scenario);
    } catch (const emu::ScenarioError&) {
        return 0;
    }
    if (scenario.lengthSeconds > LongestGenerated) return 0;
    const emu::Recording recording = emu::generateRecording(scenario, size);
    FUZZ_CHECK(!recording.frames.empty(), "a valid scenario generated no frame");
    for (const emu::RecordedFrame& frame : recording.frames)
        for (const emu::CarSample& car : frame.cars)
            FUZZ_CHECK(car.actorId >= 0 && static_cast<std::size_t>(car.actorId) < recording.cars.size(),
                       "a frame names a car the recording does not have");
    return 0;
}
