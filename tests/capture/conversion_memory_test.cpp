// The most memory a conversion from the file holds at once: the store it fills and the file it
// reads, and little more; no second copy of the file, no decoded match, no list grown by doubling.
// Counted by the benchmark program's allocation counter (the C allocator's functions replaced for
// this whole program), so operator new, malloc and realloc growth are all seen.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "bench/allocation_counter.h"
#include "emulator/viewer/replay_sources.h"
#include "tests/capture/replay_plan.h"
#include "tests/support/seatswap_host.h"
#include "tests/support/temp_folder.h"

namespace seatswap::test {
namespace {

// Lists a conversion keeps beside the store and the file: the plan (12 bytes a step), the frame
// times (4 bytes a frame), the decoder's actors and tables. A copy of the file or a doubling of
// the store would exceed it many times over.
constexpr std::int64_t Slack = 1 << 20;

template <typename Series>
std::int64_t BytesOf(const Series& series) {
    return static_cast<std::int64_t>(series.capacity() * sizeof(typename Series::value_type));
}

TEST(ConversionMemoryTest, APeakHoldsTheStoreAndTheFileAndLittleMore) {
    SeatswapHost host;
    ASSERT_TRUE(host.loadSeatswap());
    // Five minutes of 4 against 4: a file of megabytes, a store of a few times that.
    ReplayPlan plan;
    plan.frames = 5 * 60 * 30;
    for (int i = 0; i < 8; ++i) plan.cars.push_back({"Car" + std::to_string(i), 23, i % 2});
    const auto recording = Record(plan);
    TempFolder folder;
    const auto file = folder.path() / "five-minutes.replay";
    std::string error;
    ASSERT_TRUE(emu::ComposedFileExporter(*recording)(file, error)) << error;
    host->openRecording(recording, {});
    Seatswap& plugin = host.seatswap();
    plugin.replayFilePath = file.string();
    plugin.replayFileExported = true;
    const auto fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(file));
    ASSERT_GT(fileBytes, 2 * Slack) << "a file whose copy would show";

    for (const bool storeKept : {false, true}) {
        SCOPED_TRACE(storeKept ? "the store's memory kept from the conversion before" : "a first conversion");
        std::int64_t peak = 0;
        {
            const bench::HeapWatch watch;
            ASSERT_TRUE(plugin.CaptureFromFile()) << host->log().back();
            peak = watch.peakExtraBytes();
        }
        const std::int64_t store = BytesOf(plugin.carFrames) + BytesOf(plugin.ballFrames) + BytesOf(plugin.scoreFrames);
        EXPECT_LE(peak, (storeKept ? 0 : store) + fileBytes + Slack)
            << "store " << store << " bytes, file " << fileBytes << " bytes";
        // The next conversion fills the same series again.
        plugin.carFrames.clear();
        plugin.ballFrames.clear();
        plugin.scoreFrames.clear();
    }
}

}  // namespace
}  // namespace seatswap::test
