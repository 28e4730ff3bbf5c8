#pragma once
// The emulated host with Seatswap loaded, for tests that read like the game:
// type console lines, press keys, let time pass, look at what was logged and sent.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "emulator/display.h"
#include "emulator/emulator.h"
#include "plugin/module_exports.h"
#include "plugin/seatswap.h"
#include "tests/support/temp_folder.h"

namespace seatswap::test {

// What a second hook of an event does in the host the tests run: SEATSWAP_SECOND_HOOK
// "replace" or "add" (the default), so the whole suite runs against either kind of host.
inline emu::SecondHook SecondHookOfEnvironment() {
    const char* mode = std::getenv("SEATSWAP_SECOND_HOOK");
    if (mode == nullptr || *mode == '\0' || std::string(mode) == "add") return emu::SecondHook::Add;
    if (std::string(mode) == "replace") return emu::SecondHook::Replace;
    throw std::invalid_argument("SEATSWAP_SECOND_HOOK must be add or replace, not " + std::string(mode));
}

// What a set to the value a variable already holds does in the host the tests run:
// SEATSWAP_SAME_VALUE "ignore" (the default) or "call" (the change handlers run all the same).
inline emu::SameValue SameValueOfEnvironment() {
    const char* mode = std::getenv("SEATSWAP_SAME_VALUE");
    if (mode == nullptr || *mode == '\0' || std::string(mode) == "ignore") return emu::SameValue::Ignore;
    if (std::string(mode) == "call") return emu::SameValue::Call;
    throw std::invalid_argument("SEATSWAP_SAME_VALUE must be ignore or call, not " + std::string(mode));
}

struct HostSettings {
    emu::SecondHook secondHook = SecondHookOfEnvironment();
    emu::SameValue sameValue = SameValueOfEnvironment();
    Vector2 canvasSize{1920, 1080};
};

class SeatswapHost {
public:
    explicit SeatswapHost(HostSettings settings = {}) { start(settings); }

    // A host restarted on the same folder, as after quitting the game.
    void restart(HostSettings settings = {}) {
        emulator.reset();
        start(settings);
    }

    // The plugin linked into the test, loaded through its exports record like a module.
    bool loadSeatswap() { return emulator->plugins().loadLinked("seatswap", exports); }
    Seatswap& seatswap() {
        auto* plugin = emulator->plugins().instance("seatswap");
        if (plugin == nullptr) throw std::runtime_error("seatswap is not loaded");
        return *static_cast<Seatswap*>(plugin);
    }

    // Runs physics steps until `done` holds, at most `maxSteps` of them; whether it holds.
    bool stepUntil(const std::function<bool()>& done, int maxSteps = 20000) {
        for (int i = 0; i < maxSteps && !done(); ++i) emulator->steps(1);
        return done();
    }
    bool stepUntil(const std::string& variable, const std::string& value, int maxSteps = 20000) {
        return stepUntil([&] { return emulator->cvar(variable) == value; }, maxSteps);
    }

    // What the plugins logged (host messages left out).
    std::vector<std::string> pluginLog() const {
        std::vector<std::string> lines;
        for (const auto& entry : emulator->consoleState().transcript())
            if (entry.kind == emu::TranscriptEntry::Kind::Log && entry.owner != 0) lines.push_back(entry.text);
        return lines;
    }
    // The lines the plugins executed, as they passed them.
    std::vector<std::string> pluginLines() const {
        std::vector<std::string> lines;
        for (const auto& entry : emulator->consoleState().transcript())
            if (entry.kind == emu::TranscriptEntry::Kind::Line && entry.owner != 0) lines.push_back(entry.text);
        return lines;
    }
    void forgetTranscript() { emulator->consoleState().clearTranscript(); }

    // Clicks the prompt's "disable" button. Its label shows first in the
    // question above it: the button is the one just left of "do not disable".
    bool clickDisableButton(const std::string& plugin = "floorgauge") {
        emu::ImGuiOverlay& overlay = emulator->display().overlay();
        const auto keep = overlay.findText("Seatswap", "do not disable " + plugin);
        if (!keep) return false;
        overlay.moveMouse(keep->left - 20, keep->centreY());
        overlay.pressMouse();
        overlay.releaseMouse();
        emulator->frames(5);
        return true;
    }

    emu::Emulator& operator*() { return *emulator; }
    emu::Emulator* operator->() { return emulator.get(); }

    TempFolder garage;
    std::unique_ptr<emu::Emulator> emulator;

private:
    void start(const HostSettings& settings) {
        emu::EmulatorOptions options;
        options.garageFolder = garage.path();
        options.pluginFolder = SEATSWAP_BINARY_DIR "/bin";
        options.secondHook = settings.secondHook;
        options.sameValue = settings.sameValue;
        options.canvasSize = settings.canvasSize;
        emulator = std::make_unique<emu::Emulator>(options);
    }
};

}  // namespace seatswap::test
