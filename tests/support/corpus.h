#pragma once
// Where the tests find the real replay files, and what the folder's expected.json says of them.
// The folder may be any set of real replays: files named by a test can be absent, expected.json
// may list files the folder lacks and lack files it has, and bad/ may be missing.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace seatswap::test {

// The folder named by SEATSWAP_REPLAY_CORPUS, else the shared corpus beside the project.
inline std::filesystem::path ReplayCorpus() {
    if (const char* named = std::getenv("SEATSWAP_REPLAY_CORPUS"); named != nullptr && *named != '\0') return named;
    return SEATSWAP_DEFAULT_CORPUS;
}

inline bool HaveReplayCorpus() { return std::filesystem::is_directory(ReplayCorpus()); }

// Damaged copies live under bad/; every other file is a replay as the game saved it.
inline bool IsDamagedCopy(const std::string& name) { return name.starts_with("bad/"); }

// The .replay files directly in the folder, in name order; none when the folder is absent.
inline std::vector<std::filesystem::path> ReplayFilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code absent;
    for (const auto& entry : std::filesystem::directory_iterator(folder, absent))
        if (entry.is_regular_file() && entry.path().extension() == ".replay") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

inline std::vector<std::filesystem::path> DamagedCopies() { return ReplayFilesIn(ReplayCorpus() / "bad"); }

// A file expected.json lists, with the facts it gives.
struct ListedReplay {
    std::string name;  // relative to the corpus, as expected.json spells it, e.g. "bad/x.replay"
    std::filesystem::path path;
    nlohmann::json facts;
};

// The files expected.json lists that are in the folder; entries for absent files are left out.
inline std::vector<ListedReplay> ListedReplays() {
    std::vector<ListedReplay> listed;
    std::ifstream in(ReplayCorpus() / "expected.json");
    if (!in) return listed;
    const nlohmann::json files = nlohmann::json::parse(in).at("files");
    for (const auto& [name, facts] : files.items())
        if (std::filesystem::is_regular_file(ReplayCorpus() / name))
            listed.push_back({name, ReplayCorpus() / name, facts});
    return listed;
}

// The entry of one file when expected.json lists it and the file is in the folder.
inline std::optional<ListedReplay> ListedReplayNamed(const std::string& name) {
    for (ListedReplay& file : ListedReplays())
        if (file.name == name) return std::move(file);
    return std::nullopt;
}

// The listed files the game saved, without the damaged copies.
inline std::vector<ListedReplay> ListedGoodReplays() {
    std::vector<ListedReplay> good = ListedReplays();
    std::erase_if(good, [](const ListedReplay& file) { return IsDamagedCopy(file.name); });
    return good;
}

// Facts real files keep in the main but not always: a player may move to the other team or share a
// name with one of the other team, a touch is only inferred, an old file sends the ball's position
// only now and then. One case in ten may disagree, and one more in a folder of few cases; a decoding
// fault makes most of them disagree.
inline bool HoldsForMost(int holding, int cases) { return cases - holding <= cases / 10 + 1; }

// The header's players who drove, over a folder, against the teams their names drove on.
struct HeaderTeamTally {
    int drivers = 0;
    std::vector<std::string> elsewhere;  // "file: name" of those who drove only on the other team

    // `teamsOfName`: the teams each owner name drove on. A player who drove none (a referee, a
    // spectator, one who joined too late to spawn) is not counted.
    void add(const std::string& file, const std::string& name, int team,
             const std::map<std::string, std::set<int>>& teamsOfName) {
        const auto drove = teamsOfName.find(name);
        if (drove == teamsOfName.end()) return;
        ++drivers;
        if (!drove->second.contains(team)) elsewhere.push_back(file + ": " + name);
    }
    bool holdsForMost() const { return HoldsForMost(drivers - static_cast<int>(elsewhere.size()), drivers); }
    // For a failure message: how many and who.
    std::string disagreement() const {
        std::string told = std::to_string(elsewhere.size()) + " of " + std::to_string(drivers) +
                           " drove only on the other team:";
        for (const std::string& driver : elsewhere) told += "\n  " + driver;
        return told;
    }
};

}  // namespace seatswap::test

// Skips the current test, saying why, when the corpus folder is missing.
#define SKIP_WITHOUT_REPLAY_CORPUS()                                                                 \
    do {                                                                                             \
        if (!seatswap::test::HaveReplayCorpus())                                                     \
            GTEST_SKIP() << "replay corpus not found at " << seatswap::test::ReplayCorpus().string() \
                         << " (set SEATSWAP_REPLAY_CORPUS)";                                         \
    } while (false)

// Skips the current test, saying why, when one file the test is written for is not in the corpus.
#define SKIP_WITHOUT_CORPUS_FILE(name)                                                                  \
    do {                                                                                                \
        SKIP_WITHOUT_REPLAY_CORPUS();                                                                   \
        if (!std::filesystem::is_regular_file(seatswap::test::ReplayCorpus() / (name)))                 \
            GTEST_SKIP() << (name) << " is not in the replay corpus at "                                \
                         << seatswap::test::ReplayCorpus().string() << ": this test is written for it"; \
    } while (false)

// Skips the current test, saying why, when expected.json lists none of the files in the corpus.
#define SKIP_WITHOUT_LISTED_REPLAYS(listed)                                                             \
    do {                                                                                                \
        SKIP_WITHOUT_REPLAY_CORPUS();                                                                   \
        if ((listed).empty())                                                                           \
            GTEST_SKIP() << "expected.json at " << seatswap::test::ReplayCorpus().string()              \
                         << " lists no file that is in the folder";                                     \
    } while (false)

// Skips the current test, saying why, when the corpus has no damaged copies under bad/.
#define SKIP_WITHOUT_DAMAGED_COPIES(files)                                                              \
    do {                                                                                                \
        SKIP_WITHOUT_REPLAY_CORPUS();                                                                   \
        if ((files).empty())                                                                            \
            GTEST_SKIP() << "no damaged copy under " << (seatswap::test::ReplayCorpus() / "bad").string(); \
    } while (false)
