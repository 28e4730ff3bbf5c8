#pragma once
// The game's open command for an offline match, as a console line carries it:
//   unreal_command 'open MAP?Game=TAGame.GameInfo_MODE_TA?Offline?Gametags=TAG,TAG'

#include <optional>
#include <string>
#include <vector>

namespace emu {

struct MatchRequest {
    std::string map;
    std::string mode;  // Soccar, Hockey, Basketball, Football, GodBall, Breakout
    std::vector<std::string> gameTags;
    bool hasTag(const std::string& tag) const;
};

// The request in the command's argument ("open ..."), or nothing with the reason in `error`.
std::optional<MatchRequest> ParseOpenCommand(const std::string& argument, std::string& error);

}  // namespace emu
