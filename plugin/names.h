#pragma once
// Names of the game's events and of the plugin's console variables. Every hook,
// lookup and line sent takes its name from here. They are strings built once:
// PlayStep looks names up at every physics step and must not allocate.

#include <string>

// Events of the game
inline const std::string PhysicsStepEvent = "Function TAGame.EngineShare_TA.EventPostPhysicsStep";
inline const std::string ReplayStartEvent = "Function TAGame.GameInfo_Replay_TA.InitGame";
inline const std::string GameStartEvent = "Function Engine.GameInfo.InitGame";
inline const std::string GoalReplayBeginEvent = "Function GameEvent_Soccar_TA.ReplayPlayback.BeginState";
inline const std::string GoalReplayEndEvent = "Function GameEvent_Soccar_TA.ReplayPlayback.EndState";
inline const std::string TimeSkipEvent = "Function TAGame.Replay_TA.EventPostTimeSkip";

// The console variables, in registration order
inline const std::string ReplaySaveVariable = "takeOver_replaySave";
inline const std::string PrivateMatchVariable = "takeOver_privateMatch";
inline const std::string BotSpawnVariable = "takeOver_botSpawn";
inline const std::string ControllGameVariable = "takeOver_controllGame";
inline const std::string SwitchPlayerVariable = "takeOver_switchPlayer";
inline const std::string SwitchBackVariable = "takeOver_switchBack";
inline const std::string TakeOverVariable = "takeOver_takeOver";
inline const std::string SkipVariable = "takeOver_skip";
inline const std::string JumpVariable = "takeOver_jump";
inline const std::string JumpLeadVariable = "takeOver_jumpLead";
inline const std::string RetryVariable = "takeOver_retry";
inline const std::string BindingsVariable = "takeOver_bindings";
inline const std::string ConvertVariable = "takeOver_convert";
inline const std::string OpenReplayVariable = "takeOver_openReplay";
inline const std::string AutoConvertVariable = "takeOver_autoConvert";
inline const std::string DoNotAskVariable = "takeOver_doNotAskForDisableOfIncompatiblePlugins";
inline const std::string PauseVariable = "takeOver_pause";
inline const std::string InputToUnpauseVariable = "takeOver_inputToUnpause";
inline const std::string ResolutionVariable = "takeOver_resolution";
inline const std::string LimitedBoostVariable = "takeOver_limitedBoost";
inline const std::string ShowHudVariable = "takeOver_showHud";
inline const std::string GhostSecondsVariable = "takeOver_ghostSeconds";
inline const std::string ConvertKeyframesVariable = "takeOver_convertKeyframes";
inline const std::string TimeBeforeKeyframeVariable = "takeOver_timeBeforKeyframe";
inline const std::string TimeAfterKeyframeVariable = "takeOver_timeAfterKeyframe";
inline const std::string DisableGoalVariable = "takeOver_disableGoal";
inline const std::string ConvertFromFileVariable = "takeOver_convertFromFile";

// "NAME VALUE": the console line that sets a variable.
inline std::string SetLine(const std::string& variable, const char* value) { return variable + " " + value; }
