// Typed console lines of any text: the line is cut into commands and words,
// then run on a console whose variables behave like a plugin's (ranges,
// handlers that reset their variable or run further lines), then every key
// the line bound is pressed. Afterwards each number a variable holds lies in its range.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/console/command_line.h"
#include "emulator/console/console.h"
#include "emulator/console/cvar_registry.h"
#include "fuzz/fuzz_check.h"

namespace {

struct Variable {
    const char* name;
    const char* defaultValue;
    float min;
    float max;
};

constexpr Variable Variables[] = {
    {"takeOver_skip", "0", -2000, 2000},
    {"takeOver_switchPlayer", "0", 0, 1},
    {"takeOver_pause", "0", 0, 1},
    {"takeOver_takeOver", "0", 0, 1},
    {"takeOver_resolution", "3", 0.01f, 20},
    {"takeOver_timeBeforKeyframe", "20", 0, 1200},
};

// A nested change deeper than this means handlers keep setting each other.
constexpr int DeepestNesting = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    for (const std::string& command : emu::SplitCommands(line)) {
        FUZZ_CHECK(!command.empty(), "an empty command");
        (void)emu::SplitWords(command);
    }

    emu::CvarRegistry cvars;
    emu::Console console(cvars);
    for (const Variable& v : Variables)
        cvars.registerCvar(1, {v.name, v.defaultValue, "", true, true, v.min, true, v.max, false});
    int nesting = 0;
    // Commands reset themselves, as the plugin's do; taking over pauses.
    const auto resets = [&](const std::string&, emu::CvarId id) {
        ++nesting;
        FUZZ_CHECK(nesting < DeepestNesting, "handlers keep setting each other");
        if (emu::CvarBool(cvars.get(id)->value)) cvars.set(id, "0");
        --nesting;
    };
    cvars.addHandler(1, cvars.find("takeOver_skip"), resets);
    cvars.addHandler(1, cvars.find("takeOver_switchPlayer"), resets);
    cvars.addHandler(1, cvars.find("takeOver_takeOver"), [&](const std::string&, emu::CvarId) {
        ++nesting;
        FUZZ_CHECK(nesting < DeepestNesting, "handlers keep setting each other");
        console.execute("takeOver_pause 1", 1);
        --nesting;
    });
    console.registerCommand("say", [&](emu::Owner, const std::vector<std::string>& words) {
        console.log(words.size() > 1 ? words[1] : "");
    });

    console.execute(line);
    const auto bindings = console.bindings();
    for (const auto& [key, commands] : bindings) console.pressKey(key);

    for (const Variable& v : Variables) {
        const float value = emu::CvarFloat(cvars.get(cvars.find(v.name))->value);
        FUZZ_CHECK(value == 0 || (value >= v.min && value <= v.max), "a variable holds a number out of its range");
    }
    return 0;
}
