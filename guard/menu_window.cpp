// The plugin's menu window in the host's ImGui overlay: a fixed-size window
// whose only content is the incompatible-plugin prompt.

#include <imgui.h>

#include "plugin/seatswap.h"

void Seatswap::drawWindow() {
    // Every frame, so the window snaps back to its size whatever the user does.
    ImGui::SetNextWindowSize(ImVec2(750, 100), ImGuiCond_Always);
    if (!ImGui::Begin(menuTitle.c_str(), &isWindowOpen, ImGuiWindowFlags_None)) {
        ImGui::End();
        return;
    }
    if (guard.promptPending) guard.DrawDisablePrompt();
    ImGui::End();
    if (isWindowOpen) return;
    // Closed with the window's own button: the host's menu closes too.
    cvars->executeCommand("togglemenu " + menuName(), true);
}

std::string Seatswap::menuName() { return "Seatswap"; }

std::string Seatswap::windowTitle() { return menuTitle; }

void Seatswap::attachImGuiContext(std::uintptr_t context) {
    ImGui::SetCurrentContext(reinterpret_cast<ImGuiContext*>(context));
}

bool Seatswap::wantsInputBlocked() {
    // Asked before the host has handed over its context: nothing to block yet.
    if (ImGui::GetCurrentContext() == nullptr) return false;
    const ImGuiIO& io = ImGui::GetIO();
    return io.WantCaptureMouse || io.WantCaptureKeyboard;
}

bool Seatswap::isOverlay() { return true; }

void Seatswap::windowOpened() { isWindowOpen = true; }

void Seatswap::windowClosed() { isWindowOpen = false; }
