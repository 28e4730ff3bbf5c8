/*
 * Reads a scenario from JSON text or from a file into a Scenario and checks it. parseScenario
 * parses the text and rejects unknown keys at every level. It then reads each field through a
 * type-checking reader, and a field that is absent keeps Scenario's default. Finally it runs
 * validateScenario for ranges and ordering. Every problem ends in a ScenarioError whose message
 * names the field path, such as players[2].team. loadScenario checks the file itself before
 * parsing, and defaultScenario builds a scenario in code.
 */
#include "emulator/recording/scenario.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace emu {

namespace {

using Json = nlohmann::json;

// Limits that keep a generated recording to a sensible size.
constexpr double LongestReplaySeconds = 3600;
// The player list's size is compared against this, so 65 players are refused.
constexpr int MostPlayers = 64;
constexpr int HighestFps = 120;

// Every check ends here. The message has the form: scenario field "goals[0].at": must be from 0 to
// 90 seconds.
[[noreturn]] void fail(const std::string& field, const std::string& problem) {
    throw ScenarioError("scenario field \"" + field + "\": " + problem);
}

// An empty path means a top-level field, so the result is "map" rather than ".map".
std::string fieldOf(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }

// Example: itemOf("players", 2) gives "players[2]", to which callers append ".team" and the like.
std::string itemOf(const std::string& field, std::size_t index) { return field + "[" + std::to_string(index) + "]"; }

// Reading typed fields

void rejectUnknownFields(const Json& object, const std::string& path, std::initializer_list<std::string_view> known) {
    // Each key is compared with every known name, so a misspelt key such as "tema" fails with
    // "unknown field" instead of being ignored.
    for (const auto& [key, value] : object.items()) {
        bool isKnown = false;
        for (const std::string_view k : known) isKnown = isKnown || key == k;
        if (!isKnown) fail(fieldOf(path, key), "unknown field");
    }
}

// This only checks the type and returns the same value, so each item reader can report a list
// entry that is not an object.
const Json& objectAt(const Json& value, const std::string& field) {
    if (!value.is_object()) fail(field, "must be an object");
    return value;
}

// at() would throw the library's own exception for a missing key, so callers check presence first.
// readList passes an empty path because lists exist only at the top level.
const Json& arrayAt(const Json& object, const std::string& key, const std::string& path) {
    const Json& value = object.at(key);
    if (!value.is_array()) fail(fieldOf(path, key), "must be a list");
    return value;
}

// Integers and fractions are both accepted and returned as double, so "at": 25 and "at": 25.5 both
// read.
double readNumber(const Json& object, const std::string& key, const std::string& path) {
    const Json& value = object.at(key);
    if (!value.is_number()) fail(fieldOf(path, key), "must be a number");
    return value.get<double>();
}

std::int64_t readWholeNumber(const Json& object, const std::string& key, const std::string& path,
                             std::int64_t lowest, std::int64_t highest) {
    const Json& value = object.at(key);
    const std::string field = fieldOf(path, key);
    // Both signed and unsigned JSON integers pass here, while 3.0 does not.
    if (!value.is_number_integer()) fail(field, "must be a whole number");
    // Unsigned values beyond the signed range are out of every range we accept.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(highest)) {
        fail(field, "must be from " + std::to_string(lowest) + " to " + std::to_string(highest));
    }
    const auto number = value.get<std::int64_t>();
    if (number < lowest || number > highest) {
        fail(field, "must be from " + std::to_string(lowest) + " to " + std::to_string(highest));
    }
    return number;
}

std::string readText(const Json& object, const std::string& key, const std::string& path) {
    const Json& value = object.at(key);
    if (!value.is_string()) fail(fieldOf(path, key), "must be a text");
    return value.get<std::string>();
}

bool readFlag(const Json& object, const std::string& key, const std::string& path) {
    const Json& value = object.at(key);
    if (!value.is_boolean()) fail(fieldOf(path, key), "must be true or false");
    return value.get<bool>();
}

// Presence is checked here so a missing field reports "is missing" and not the library's
// out-of-range exception from at().
const Json& required(const Json& object, const std::string& key, const std::string& path) {
    if (!object.contains(key)) fail(fieldOf(path, key), "is missing");
    return object.at(key);
}

// Fields stored in an int are read within int's range, so the static_cast that follows never
// truncates.
constexpr std::int64_t IntMax = std::numeric_limits<int>::max();
constexpr std::int64_t IntMin = std::numeric_limits<int>::min();

// Sections

ScenarioPlayer readPlayer(const Json& value, const std::string& path) {
    // name and team are required, and the other four fields are optional. team is read as any int
    // here and limited to 0 or 1 later, in validateScenario.
    const Json& object = objectAt(value, path);
    rejectUnknownFields(object, path, {"name", "body", "team", "joinAt", "leaveAt", "boostComponent"});
    ScenarioPlayer player;
    required(object, "name", path);
    player.name = readText(object, "name", path);
    required(object, "team", path);
    player.team = static_cast<int>(readWholeNumber(object, "team", path, IntMin, IntMax));
    if (object.contains("body")) player.body = static_cast<int>(readWholeNumber(object, "body", path, IntMin, IntMax));
    if (object.contains("joinAt")) player.joinAt = readNumber(object, "joinAt", path);
    if (object.contains("leaveAt")) player.leaveAt = readNumber(object, "leaveAt", path);
    if (object.contains("boostComponent")) player.boostComponent = readFlag(object, "boostComponent", path);
    return player;
}

ScenarioGoal readGoal(const Json& value, const std::string& path) {
    const Json& object = objectAt(value, path);
    rejectUnknownFields(object, path, {"at", "team"});
    required(object, "at", path);
    required(object, "team", path);
    return {readNumber(object, "at", path),
            static_cast<int>(readWholeNumber(object, "team", path, IntMin, IntMax))};
}

ScenarioKeyframe readKeyframe(const Json& value, const std::string& path) {
    const Json& object = objectAt(value, path);
    rejectUnknownFields(object, path, {"at", "frame"});
    ScenarioKeyframe keyframe;
    // Exactly one of the two must be given. Having both fails, and having neither fails.
    if (object.contains("frame") == object.contains("at")) fail(path, "needs either \"at\" or \"frame\"");
    if (object.contains("frame")) {
        // A frame number is read up to the uint32 maximum and is not checked against the length of
        // the replay.
        keyframe.frame = static_cast<std::uint32_t>(
            readWholeNumber(object, "frame", path, 0, std::numeric_limits<std::uint32_t>::max()));
    } else {
        keyframe.at = readNumber(object, "at", path);
    }
    return keyframe;
}

ScenarioStretch readStretch(const Json& value, const std::string& path) {
    const Json& object = objectAt(value, path);
    rejectUnknownFields(object, path, {"from", "to"});
    required(object, "from", path);
    required(object, "to", path);
    return {readNumber(object, "from", path), readNumber(object, "to", path)};
}

template <typename Item, typename Read>
std::vector<Item> readList(const Json& object, const std::string& key, Read read) {
    std::vector<Item> items;
    if (!object.contains(key)) return items;
    const Json& list = arrayAt(object, key, "");
    for (std::size_t i = 0; i < list.size(); ++i) items.push_back(read(list[i], itemOf(key, i)));
    return items;
}

// Value rules

void requireTeam(int team, const std::string& field) {
    if (team != 0 && team != 1) fail(field, "must be 0 or 1");
}

void requireWithin(double seconds, double from, double to, const std::string& field) {
    // isfinite is needed because NaN fails both comparisons below and would otherwise pass. The
    // JSON reader cannot produce NaN, but a Scenario built in code can.
    if (!std::isfinite(seconds) || seconds < from || seconds > to) {
        std::ostringstream range;
        range << "must be from " << from << " to " << to << " seconds";
        fail(field, range.str());
    }
}

}  // namespace

// The checks run in a fixed order and stop at the first failure: map, fps, length, players, goals,
// keyframes, then ball stretches.
void validateScenario(const Scenario& s) {
    if (s.mapName.empty()) fail("map", "must not be empty");
    if (s.fps < 1 || s.fps > HighestFps) fail("fps", "must be from 1 to " + std::to_string(HighestFps));
    // The length must be in (0, 3600] seconds. Example: 0 fails, 90 passes and 3600.5 fails.
    if (!std::isfinite(s.lengthSeconds) || s.lengthSeconds <= 0 || s.lengthSeconds > LongestReplaySeconds) {
        fail("lengthSeconds", "must be above 0 and at most " + std::to_string(static_cast<int>(LongestReplaySeconds)));
    }
    const double end = s.lengthSeconds;
    if (s.players.empty()) fail("players", "must name at least one player");
    if (s.players.size() > MostPlayers) fail("players", "must name at most " + std::to_string(MostPlayers) + " players");
    for (std::size_t i = 0; i < s.players.size(); ++i) {
        const ScenarioPlayer& p = s.players[i];
        const std::string path = itemOf("players", i);
        if (p.name.empty()) fail(path + ".name", "must not be empty");
        requireTeam(p.team, path + ".team");
        requireWithin(p.joinAt, 0, end, path + ".joinAt");
        // Together with requireWithin, this keeps joinAt in [0, end). A player joining exactly at
        // the end would never appear.
        if (p.joinAt >= end) fail(path + ".joinAt", "must be before the end of the replay");
        if (p.leaveAt) {
            requireWithin(*p.leaveAt, 0, end, path + ".leaveAt");
            // leaveAt must be later than joinAt and no later than the end. Equal times fail.
            if (*p.leaveAt <= p.joinAt) fail(path + ".leaveAt", "must be after joinAt");
        }
    }
    for (std::size_t i = 0; i < s.goals.size(); ++i) {
        const std::string path = itemOf("goals", i);
        requireWithin(s.goals[i].at, 0, end, path + ".at");
        requireTeam(s.goals[i].team, path + ".team");
    }
    for (std::size_t i = 0; i < s.userKeyframes.size(); ++i) {
        // Keyframes given by frame number skip the time check entirely.
        if (!s.userKeyframes[i].frame) requireWithin(s.userKeyframes[i].at, 0, end, itemOf("userKeyframes", i) + ".at");
    }
    for (std::size_t i = 0; i < s.ballAbsent.size(); ++i) {
        const std::string path = itemOf("ballAbsent", i);
        requireWithin(s.ballAbsent[i].from, 0, end, path + ".from");
        requireWithin(s.ballAbsent[i].to, 0, end, path + ".to");
        // Each stretch must have to > from. Stretches are checked one at a time, so their order
        // and any overlap between them are not compared.
        if (s.ballAbsent[i].to <= s.ballAbsent[i].from) fail(path + ".to", "must be after from");
    }
}

Scenario parseScenario(std::string_view text) {
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::exception& e) {
        // Not only syntax: a number too large for a double is refused while parsing, too.
        throw ScenarioError(std::string("scenario is not valid JSON: ") + e.what());
    }
    // Valid JSON that is an array, a string or a number is refused before any field is read.
    if (!root.is_object()) throw ScenarioError("scenario must be a JSON object");
    rejectUnknownFields(root, "",
                        {"map", "playlistId", "lengthSeconds", "fps", "players", "goals", "userKeyframes", "ballAbsent"});

    Scenario s;
    // Top-level fields other than players are optional. When one is absent, Scenario's default is
    // kept, such as "Stadium_P", 90 s or 30 fps.
    if (root.contains("map")) s.mapName = readText(root, "map", "");
    if (root.contains("playlistId")) s.playlistId = static_cast<int>(readWholeNumber(root, "playlistId", "", IntMin, IntMax));
    if (root.contains("lengthSeconds")) s.lengthSeconds = readNumber(root, "lengthSeconds", "");
    if (root.contains("fps")) s.fps = static_cast<int>(readWholeNumber(root, "fps", "", IntMin, IntMax));
    // players must be present even before validateScenario requires the list to be non-empty, so a
    // missing list and an empty list give different messages.
    required(root, "players", "");
    s.players = readList<ScenarioPlayer>(root, "players", readPlayer);
    s.goals = readList<ScenarioGoal>(root, "goals", readGoal);
    s.userKeyframes = readList<ScenarioKeyframe>(root, "userKeyframes", readKeyframe);
    s.ballAbsent = readList<ScenarioStretch>(root, "ballAbsent", readStretch);
    // Validation runs only after every field is read, so type errors are reported before range
    // errors.
    validateScenario(s);
    return s;
}

Scenario loadScenario(const std::filesystem::path& file) {
    // A device or a pipe has no end to read to; a scenario is a few lines of JSON.
    constexpr std::uintmax_t LargestScenarioBytes = 16 << 20;
    std::error_code failed;
    // The error_code overload keeps a missing file from throwing here. A file that does not exist
    // passes these checks and then fails to open below with "cannot open".
    const auto status = std::filesystem::status(file, failed);
    if (std::filesystem::is_directory(status)) throw ScenarioError("a folder, not a scenario file");
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw ScenarioError("not a regular file");
    // If the size cannot be read, failed is set and the size check is skipped rather than treated
    // as too large.
    if (std::filesystem::exists(status) && std::filesystem::file_size(file, failed) > LargestScenarioBytes && !failed)
        throw ScenarioError("larger than any scenario (" + std::to_string(LargestScenarioBytes) + " bytes)");
    // Binary mode reads the bytes as they are, leaving them to the JSON parser.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ScenarioError("cannot open scenario file " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return parseScenario(text.str());
}

Scenario defaultScenario() {
    // Only the players, goals and keyframes are set here. The map, length, fps and playlist come
    // from Scenario's defaults.
    Scenario s;
    s.players = {
        {.name = "Ada", .body = 23, .team = 0},
        {.name = "Bram", .body = 403, .team = 0},
        {.name = "Cleo", .body = 4284, .team = 1},
        {.name = "Dario", .body = 22, .team = 1},
    };
    s.goals = {{.at = 25, .team = 0}, {.at = 60, .team = 1}};
    s.userKeyframes = {{.at = 20}, {.at = 70}};
    return s;
}

}  // namespace emu
