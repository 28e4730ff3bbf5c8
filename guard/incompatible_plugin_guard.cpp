// The incompatible-plugin guard: before a capture, finds a listed plugin among
// the loaded ones and unloads it or asks the user through the menu window.

#include "guard/incompatible_plugin_guard.h"

#include <fmt/format.h>
#include <imgui.h>

#include "host/plugin.h"
#include "plugin/global_cvars.h"
#include "plugin/names.h"

namespace {


const ImVec4 DisableButtonColour(0.0f, 0.7f, 0.0f, 1.0f);
const ImVec4 KeepButtonColour(0.78f, 0.0f, 0.0f, 1.0f);

}  // namespace

bool IncompatiblePluginGuard::CheckIncompatiblePlugins() {
    for (const std::string& listed : incompatiblePlugins) {
        for (const auto& loaded : game->GetPluginManager().GetLoadedPlugins()) {
            if (loaded->name != listed) continue;
            globalCvars->log("found incompatiable plugin");
            HandleIncompatiblePlugin(listed);
            return false;
        }
    }
    // Unloaded some other way (the console): a question still pending is moot, and would refuse what follows.
    promptPending = false;
    return true;
}

void IncompatiblePluginGuard::HandleIncompatiblePlugin(const std::string& name) {
    incompatiblePluginName = name;
    if (globalCvars->getCvar(DoNotAskVariable).getBoolValue()) {
        UnloadIncompatiblePlugin(name);
        return;
    }
    globalCvars->log("does ask for disable");
    promptPending = true;
    globalCvars->executeCommand("togglemenu Seatswap", true);
    // The request is refused until the user answers: left at 1, the capture
    // command would make the user's next 1 (after "disable") no change, lost.
    globalCvars->getCvar(ReplaySaveVariable).setValue(0);
}

void IncompatiblePluginGuard::UnloadIncompatiblePlugin(const std::string& name) {
    globalCvars->executeCommand(fmt::format("plugin unload {}", name), true);
    globalCvars->log(fmt::format("{} was disabled by Seatswap", name));
    // The capture command is still 1 from the request that found the plugin, and
    // the host runs a variable's handlers only when its value changes: without
    // going through 0 (for which the handler does nothing) the new request would
    // be lost and the capture never start. Run after the unload, so the new
    // check no longer finds the plugin.
    globalCvars->getCvar(ReplaySaveVariable).setValue(0);
    globalCvars->executeCommand(SetLine(ReplaySaveVariable, "1"), true);
}

void IncompatiblePluginGuard::DrawDisablePrompt() {
    const std::string& name = incompatiblePluginName;
    ImGui::Text("%s",
                fmt::format("the plugin {0} is unfortunatly incompatible with Seatswap do you want to disable {0}?", name)
                    .c_str());

    ImGui::PushStyleColor(ImGuiCol_Button, DisableButtonColour);
    if (ImGui::Button(fmt::format("disable {}", name).c_str())) {
        globalCvars->executeCommand(fmt::format("plugin unload {}", name), true);
        globalCvars->log(fmt::format("{} was disabled by Seatswap", name));
        globalCvars->executeCommand("togglemenu Seatswap", true);
        promptPending = false;
    }
    ImGui::PopStyleColor();

    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Button, KeepButtonColour);
    if (ImGui::Button(fmt::format("do not disable {}", name).c_str())) {
        globalCvars->executeCommand(SetLine(ReplaySaveVariable, "0"), true);
        globalCvars->executeCommand("togglemenu Seatswap", true);
        promptPending = false;
    }
    ImGui::PopStyleColor();

    bool doNotAsk = globalCvars->getCvar(DoNotAskVariable).getBoolValue();
    if (ImGui::Checkbox("do not ask again for disabling incompatible plugins", &doNotAsk))
        globalCvars->getCvar(DoNotAskVariable).setValue(doNotAsk ? 1 : 0);
}
