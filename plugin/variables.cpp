// The plugin's console variables and its default key bindings.

#include <array>
#include <string>

#include "plugin/seatswap.h"

namespace {

using ChangeHandler = void (Seatswap::*)(std::string, CVarWrapper);

struct VariableRow {
    const char* name;
    const char* defaultValue;
    float min;
    float max;
    bool listed;
    bool persistent;
    ChangeHandler handler;  // null: a setting read where it is needed
    const char* description;
};

// Registration order; the first twelve carry change handlers.
const std::array<VariableRow, 23> variableTable = {{
    {"takeOver_replaySave", "0", 0, 1, true, false, &Seatswap::ReplaySave,
     "Starts saving the replay for private match"},
    {"takeOver_privateMatch", "0", 0, 1, true, false, &Seatswap::StartPrivateMatch, "Starts a private Match"},
    {"takeOver_botSpawn", "0", 0, 1, true, false, &Seatswap::SpawnBots, "Spawns right amount of bots"},
    {"takeOver_controllGame", "0", 0, 1, true, false, &Seatswap::ControllGame, "replays the replay as Seatswap"},
    {"takeOver_switchPlayer", "0", 0, 1, true, false, &Seatswap::SwitchPlayer,
     "switches the player you are spectating"},
    {"takeOver_switchBack", "0", 0, 1, true, false, &Seatswap::SwitchBack,
     "switches back to the player you where previosly spectating"},
    {"takeOver_takeOver", "0", 0, 1, true, false, &Seatswap::TakeOver,
     "lets the player take controll of current spectated car"},
    {"takeOver_skip", "0", -2000, 2000, true, false, &Seatswap::Skip, "skips given amount of seconds"},
    {"takeOver_bindings", "0", 0, 1, true, false, &Seatswap::BindDefaultKeys, "binds standard binds"},
    {"takeOver_convert", "0", 0, 1, true, false, &Seatswap::Convert, "converts replays into Seatswaps"},
    {"takeOver_openReplay", "0", 0, 1, true, false, &Seatswap::OpenReplay, "opens saved Seatswap"},
    {"takeOver_autoConvert", "0", 0, 1, true, true, &Seatswap::AutoConvert,
     "automaticly converts replays into Seatswaps"},
    {"takeOver_doNotAskForDisableOfIncompatiblePlugins", "0", 0, 1, true, true, nullptr,
     "asks for disableing plugins by Seatswap"},
    {"takeOver_pause", "0", 0, 1, true, false, nullptr, "pauses replay"},
    {"takeOver_inputToUnpause", "1", 0, 1, true, true, nullptr, "unpauses replay when tookOver via controller input"},
    {"takeOver_resolution", "3", 0.01f, 20, true, true, nullptr,
     "resolution how the replay is converted (lower better Resolution->slower Conversion)"},
    {"takeOver_limitedBoost", "1", 0, 1, true, true, nullptr, "limits boost in Seatswaps"},
    {"takeOver_showHud", "1", 0, 1, true, true, nullptr, "shows hud in Seatswaps"},
    {"takeOver_convertKeyframes", "0", 0, 1, true, true, nullptr,
     "only converts the replay for the keyframe sequences"},
    {"takeOver_timeBeforKeyframe", "20", 0, 1200, true, true, nullptr, "time that is converted before the keyframe"},
    {"takeOver_timeAfterKeyframe", "5", 0, 1200, true, true, nullptr, "time  that is converted after the keyframe"},
    {"takeOver_disableGoal", "1", 0, 1, false, true, nullptr, "disables the goal"},
    {"takeOver_convertFromFile", "0", 0, 1, true, true, nullptr,
     "converts from the exported replay file in one go instead of playing the replay through"},
}};

// Controller set first, then keyboard.
const std::array<const char*, 12> defaultBindings = {
    "bind XboxTypeS_DPad_Right 'default_right; takeOver_skip 10'",
    "bind XboxTypeS_DPad_Left 'default_left; takeOver_skip -5'",
    "bind XboxTypeS_DPad_Up 'default_up; takeOver_switchPlayer 1'",
    "bind XboxTypeS_DPad_Down 'default_down; takeOver_switchBack 1'",
    "bind XboxTypeS_Back 'toggle takeOver_takeOver 1 0'",
    "bind XboxTypeS_LeftThumbStick 'toggle takeOver_pause 1 0'",
    "bind Right 'takeOver_skip 10'",
    "bind Left 'takeOver_skip -5'",
    "bind Up 'takeOver_switchPlayer 1'",
    "bind Down 'takeOver_switchBack 1'",
    "bind V 'toggle takeOver_takeOver 1 0'",
    "bind B 'toggle takeOver_pause 1 0'",
};

}  // namespace

void Seatswap::RegisterVariables() {
    for (const VariableRow& row : variableTable) {
        CVarWrapper variable = cvars->registerCvar(row.name, row.defaultValue, row.description, row.listed, true,
                                                   row.min, true, row.max, row.persistent);
        if (row.handler != nullptr) {
            variable.addOnValueChanged([this, handler = row.handler](std::string oldValue, CVarWrapper changed) {
                (this->*handler)(std::move(oldValue), changed);
            });
        }
    }
}

void Seatswap::BindDefaultKeys(std::string /*oldValue*/, CVarWrapper variable) {
    if (!variable.getBoolValue()) return;
    for (const char* line : defaultBindings) cvars->executeCommand(line, true);
    variable.setValue(0);
}
