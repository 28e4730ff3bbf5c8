// The plugin's console variables and its default key bindings.

#include "plugin/variables.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "plugin/names.h"
#include "plugin/seatswap.h"

namespace {

using ChangeHandler = void (Seatswap::*)(std::string, CVarWrapper);

// One console variable: its registration arguments and, for a command, the member each change
// calls. The table's row order is the registration order.
struct VariableRow {
    std::string name;
    const char* defaultValue;
    // The range passed to registerCvar, and the one FloatInRange and IntInRange clamp to through
    // RowOf; Skip's is -2000 to 2000.
    float min;
    float max;
    // Passed to registerCvar as is; only DisableGoalVariable's row is false.
    bool listed;
    // Passed to registerCvar. RegisterVariables also leaves a persistent command's value alone on
    // load; AutoConvert is the only persistent row with a handler.
    bool persistent;
    ChangeHandler handler;  // null: a setting read where it is needed
    const char* description;
};

// Registration order: the first twenty-two in their long-standing order, later ones after them;
// the commands carry change handlers.
const std::array<VariableRow, 27> variableTable = {{
    {ReplaySaveVariable, "0", 0, 1, true, false, &Seatswap::ReplaySave,
     "Starts saving the replay for private match"},
    {PrivateMatchVariable, "0", 0, 1, true, false, &Seatswap::StartPrivateMatch, "Starts a private Match"},
    {BotSpawnVariable, "0", 0, 1, true, false, &Seatswap::SpawnBots, "Spawns right amount of bots"},
    {ControllGameVariable, "0", 0, 1, true, false, &Seatswap::ControllGame, "replays the replay as Seatswap"},
    {SwitchPlayerVariable, "0", 0, 1, true, false, &Seatswap::SwitchPlayer,
     "switches the player you are spectating"},
    {SwitchBackVariable, "0", 0, 1, true, false, &Seatswap::SwitchBack,
     "switches back to the player you where previosly spectating"},
    {TakeOverVariable, "0", 0, 1, true, false, &Seatswap::TakeOver,
     "lets the player take controll of current spectated car"},
    {SkipVariable, "0", -2000, 2000, true, false, &Seatswap::Skip, "skips given amount of seconds"},
    {BindingsVariable, "0", 0, 1, true, false, &Seatswap::BindDefaultKeys, "binds standard binds"},
    {ConvertVariable, "0", 0, 1, true, false, &Seatswap::Convert, "converts replays into Seatswaps"},
    {OpenReplayVariable, "0", 0, 1, true, false, &Seatswap::OpenReplay, "opens saved Seatswap"},
    {AutoConvertVariable, "0", 0, 1, true, true, &Seatswap::AutoConvert,
     "automaticly converts replays into Seatswaps"},
    {DoNotAskVariable, "0", 0, 1, true, true, nullptr,
     "asks for disableing plugins by Seatswap"},
    {PauseVariable, "0", 0, 1, true, false, nullptr, "pauses replay"},
    {InputToUnpauseVariable, "1", 0, 1, true, true, nullptr, "unpauses replay when tookOver via controller input"},
    {ResolutionVariable, "3", 0.01f, 20, true, true, nullptr,
     "resolution how the replay is converted (lower better Resolution->slower Conversion)"},
    {LimitedBoostVariable, "1", 0, 1, true, true, nullptr, "limits boost in Seatswaps"},
    {ShowHudVariable, "1", 0, 1, true, true, nullptr, "shows hud in Seatswaps"},
    {ConvertKeyframesVariable, "0", 0, 1, true, true, nullptr,
     "only converts the replay for the keyframe sequences"},
    {TimeBeforeKeyframeVariable, "20", 0, 1200, true, true, nullptr, "time that is converted before the keyframe"},
    {TimeAfterKeyframeVariable, "5", 0, 1200, true, true, nullptr, "time  that is converted after the keyframe"},
    {DisableGoalVariable, "1", 0, 1, false, true, nullptr, "disables the goal"},
    {ConvertFromFileVariable, "0", 0, 1, true, true, nullptr,
     "converts from the exported replay file in one go instead of playing the replay through"},
    {JumpVariable, "0", -1, 1, true, false, &Seatswap::Jump,
     "jumps to the next (1) or previous (-1) goal or keyframe, takeOver_jumpLead seconds before it"},
    {JumpLeadVariable, "3", 0, 30, true, true, nullptr, "seconds of replay a jump lands before its goal or keyframe"},
    {RetryVariable, "0", 0, 1, true, false, &Seatswap::Retry,
     "hands the car back and takes it over again at the same moment"},
    {GhostSecondsVariable, "3", 0, 10, true, true, nullptr,
     "seconds of the recorded car's line shown ahead while you drive (0: none)"},
}};

// The long-standing twelve (controller set, then keyboard), then the later keys in the same order.
const std::array<const char*, 18> defaultBindings = {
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
    "bind XboxTypeS_RightShoulder 'takeOver_jump 1'",
    "bind XboxTypeS_LeftShoulder 'takeOver_jump -1'",
    "bind XboxTypeS_RightThumbStick 'takeOver_retry 1'",
    "bind PageDown 'takeOver_jump 1'",
    "bind PageUp 'takeOver_jump -1'",
    "bind R 'takeOver_retry 1'",
};

// A linear search over the 27 rows. An unknown name gets the first row, ReplaySave, whose range is
// 0 to 1.
const VariableRow& RowOf(const std::string& name) {
    for (const VariableRow& row : variableTable)
        if (name == row.name) return row;
    // Only names of the table are asked for.
    return variableTable.front();
}

}  // namespace

// Clamps a finite value to the row's range: Resolution set to 0 reads 0.01, and set to 50 reads
// 20. NaN or infinity reads as the row's default text parsed instead.
float FloatInRange(CVarManagerWrapper& cvars, const std::string& name) {
    const VariableRow& row = RowOf(name);
    const float value = cvars.getCvar(name).getFloatValue();
    if (std::isfinite(value)) return std::clamp(value, row.min, row.max);
    float fallback = 0;
    // If the default text does not parse, fallback stays 0.
    std::from_chars(row.defaultValue, row.defaultValue + std::strlen(row.defaultValue), fallback);
    return fallback;
}

// The bounds are cast to int, so a fractional bound truncates: Resolution's 0.01 becomes 0. The
// int value needs no finiteness check.
std::int32_t IntInRange(CVarManagerWrapper& cvars, const std::string& name) {
    const VariableRow& row = RowOf(name);
    return std::clamp(cvars.getCvar(name).getIntValue(), static_cast<std::int32_t>(row.min),
                      static_cast<std::int32_t>(row.max));
}

// Only a true value is written back, so a variable already at 0 gets no second write.
void EndRequest(CVarManagerWrapper& cvars, const std::string& name) {
    CVarWrapper variable = cvars.getCvar(name);
    if (variable.getBoolValue()) variable.setValue(0);
}

// Registers each row in table order, passing each bound after a true flag. A command row also gets
// a callback that calls its member. onLoad calls this before it reads any of the variables.
void Seatswap::RegisterVariables() {
    for (const VariableRow& row : variableTable) {
        CVarWrapper variable = cvars->registerCvar(row.name, row.defaultValue, row.description, row.listed, true,
                                                   row.min, true, row.max, row.persistent);
        // Loaded again while a capture or playback ran: nothing runs now, and a
        // command left at 1 would make the user's next 1 no change, lost.
        if (row.handler != nullptr && !row.persistent && variable.getFloatValue() != 0.0f) variable.setValue(0);
        // A row with no handler gets no callback; the code reads that setting where it needs it.
        if (row.handler != nullptr) {
            // The member pointer is copied into each lambda, so every callback calls its own row's
            // handler, e.g. Seatswap::Skip, with the old value and the variable.
            variable.addOnValueChanged([this, handler = row.handler](std::string oldValue, CVarWrapper changed) {
                (this->*handler)(std::move(oldValue), changed);
            });
        }
    }
}

// A command: a true value runs all 18 bind lines in table order, then sets the variable back to 0
// so the user's next 1 is a change again.
void Seatswap::BindDefaultKeys(std::string /*oldValue*/, CVarWrapper variable) {
    // Any change to a false value, this handler's own reset to 0 among them, does nothing.
    if (!variable.getBoolValue()) return;
    for (const char* line : defaultBindings) cvars->executeCommand(line, true);
    variable.setValue(0);
}
