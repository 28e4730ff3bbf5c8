#pragma once
// Where the tests find the real replay files.

#include <cstdlib>
#include <filesystem>

namespace seatswap::test {

// The folder named by SEATSWAP_REPLAY_CORPUS, else the shared corpus beside the project.
inline std::filesystem::path ReplayCorpus() {
    if (const char* named = std::getenv("SEATSWAP_REPLAY_CORPUS"); named != nullptr && *named != '\0') return named;
    return SEATSWAP_DEFAULT_CORPUS;
}

inline bool HaveReplayCorpus() { return std::filesystem::is_directory(ReplayCorpus()); }

}  // namespace seatswap::test

// Skips the current test, saying why, when the corpus folder is missing.
#define SKIP_WITHOUT_REPLAY_CORPUS()                                                                 \
    do {                                                                                             \
        if (!seatswap::test::HaveReplayCorpus())                                                     \
            GTEST_SKIP() << "replay corpus not found at " << seatswap::test::ReplayCorpus().string() \
                         << " (set SEATSWAP_REPLAY_CORPUS)";                                         \
    } while (false)
