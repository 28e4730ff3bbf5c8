/*
 * Parses the argument of the game's open command into a MatchRequest: the text after "open " is
 * split on '?', the first part must be a map name, and each later part must be Offline, Game= or
 * Gametags=. Parsing stops at the first bad part and writes one reason into the caller's error
 * string; a request comes back only with a known mode and Offline present.
 */
#include "emulator/match/open_command.h"

#include <algorithm>
#include <array>

namespace emu {

namespace {

constexpr std::array<const char*, 6> Modes = {"Soccar", "Hockey", "Basketball", "Football", "GodBall", "Breakout"};

// Always yields at least one part: an empty text gives one empty string, and adjacent separators
// give empty parts, so "a,,b" splits into "a", "" and "b".
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

bool IsMapName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
}

}  // namespace

// Tags compare exactly, so case matters.
bool MatchRequest::hasTag(const std::string& tag) const {
    return std::find(gameTags.begin(), gameTags.end(), tag) != gameTags.end();
}

std::optional<MatchRequest> ParseOpenCommand(const std::string& argument, std::string& error) {
    const std::string prefix = "open ";
    if (argument.rfind(prefix, 0) != 0) {
        error = "only 'open MAP?Game=...?Offline' is understood, not '" + argument + "'";
        return std::nullopt;
    }
    const std::vector<std::string> parts = Split(argument.substr(prefix.size()), '?');
    MatchRequest request;
    // Split always returns a part, so parts[0] exists even for "open " alone, which then fails as
    // an empty map name.
    request.map = parts[0];
    if (!IsMapName(request.map)) {
        error = "'" + request.map + "' is not a map name";
        return std::nullopt;
    }
    bool offline = false;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string& option = parts[i];
        if (option == "Offline") {
            offline = true;
        } else if (option.rfind("Game=", 0) == 0) {
            const std::string game = option.substr(5);
            const std::string head = "TAGame.GameInfo_";
            const std::string tail = "_TA";
            // For example, "TAGame.GameInfo_Soccar_TA" yields "Soccar"; the strict size check
            // keeps the mode non-empty, and a value of any other shape sets no mode.
            if (game.size() > head.size() + tail.size() && game.rfind(head, 0) == 0 &&
                game.compare(game.size() - tail.size(), tail.size(), tail) == 0)
                request.mode = game.substr(head.size(), game.size() - head.size() - tail.size());
            if (std::find(Modes.begin(), Modes.end(), request.mode) == Modes.end()) {
                error = "unknown game mode '" + game + "'";
                return std::nullopt;
            }
        } else if (option.rfind("Gametags=", 0) == 0) {
            // Empty tags from stray commas are dropped.
            for (const std::string& tag : Split(option.substr(9), ','))
                if (!tag.empty()) request.gameTags.push_back(tag);
        } else {
            error = "unknown option '" + option + "'";
            return std::nullopt;
        }
    }
    // Reached when no Game= option came; this check precedes the Offline one, so a request missing
    // both reports the mode.
    if (request.mode.empty()) {
        error = "no game mode (Game=TAGame.GameInfo_MODE_TA)";
        return std::nullopt;
    }
    if (!offline) {
        error = "only offline matches can be opened here (?Offline)";
        return std::nullopt;
    }
    return request;
}

}  // namespace emu
