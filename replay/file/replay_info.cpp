/*
 * Reads one replay file and prints what the reader got from it as a JSON object with a one-space
 * indent, then returns an exit code that says how far the read got. RunReplayInfo reads the file
 * and asks for its size. When a replay comes back, InfoOf builds the object from the replay's own
 * fields and from the facts FactsOf derives. Any read error goes to the error stream.
 */
#include "replay/file/replay_info.h"

#include <charconv>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "replay/file/json_numbers.h"
#include <optional>
#include <system_error>

#include "replay/file/reader.h"
#include "replay/file/replay_facts.h"

namespace replay::file {

namespace {

using Json = nlohmann::ordered_json;

template <typename T>
Json OrNull(const std::optional<T>& value) {
    // An empty optional becomes JSON null, so the key is still written and every output has the
    // same keys.
    return value ? Json(*value) : Json(nullptr);
}


// Keys keep their insertion order because the JSON type is ordered. headerReadable is always true
// here, since this is only reached with a parsed replay.
Json InfoOf(std::uintmax_t size, const ReplayFile& replay) {
    const ReplayFacts facts = FactsOf(replay);
    Json players = Json::array();
    for (const ReplayPlayer& player : facts.players) players.push_back({{"name", player.name}, {"team", player.team}});
    Json info;
    info["size"] = size;
    info["engineVersion"] = replay.engineVersion;
    info["licenseeVersion"] = replay.licenseeVersion;
    info["netVersion"] = OrNull(replay.netVersion);
    info["mapName"] = OrNull(facts.mapName);
    info["numFrames"] = OrNull(facts.numFrames);
    info["recordFps"] = facts.recordFps ? Json(ShortestDecimal(*facts.recordFps)) : Json(nullptr);
    info["teamSize"] = OrNull(facts.teamSize);
    info["players"] = std::move(players);
    info["userTickFrames"] = UserTickFrames(facts.tickMarks);
    // Holds the number of tick marks, not the marks themselves.
    info["tickMarks"] = facts.tickMarks.size();
    info["headerReadable"] = true;
    return info;
}

}  // namespace

int RunReplayInfo(const std::string& path, std::ostream& out, std::ostream& err) {
    const ReplayRead read = ReadReplayFile(path);
    std::error_code error;
    // The error_code overload reports a missing or unreadable file without throwing; `size` is not
    // used when `error` is set.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!read.replay) {
        // The size is printed only when file_size succeeded, so a missing file prints nothing on
        // `out`.
        if (!error) out << Json{{"size", size}, {"headerReadable", false}}.dump(1) << '\n';
        err << read.error << '\n';
        return 2;
    }
    out << InfoOf(size, *read.replay).dump(1) << '\n';
    // A replay that parsed but whose read is not ok has already had its JSON printed; the error
    // line then follows and the exit code is 1.
    if (read.ok()) return 0;
    err << read.error << '\n';
    return 1;
}

}  // namespace replay::file
