// `garage-emu demo`: Seatswap loaded the way the host loads it.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/subcommands.h"
#include "emulator/emulator.h"

namespace garage_emu {

int RunDemo(const std::filesystem::path& self, const std::vector<std::string>& args) {
    std::filesystem::path out = "garage-emu-out";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help") {
            std::printf("usage: garage-emu demo [--out DIR]\n  --out DIR  where pictures and the host folder go "
                        "(default ./garage-emu-out)\n");
            return 0;
        }
        if (args[i] == "--out" && i + 1 < args.size()) {
            out = args[++i];
        } else {
            std::fprintf(stderr, "garage-emu demo: unknown option '%s'\n", args[i].c_str());
            return 2;
        }
    }

    emu::EmulatorOptions options;
    options.garageFolder = std::filesystem::absolute(out / "garage");
    options.pluginFolder = self.parent_path();
    options.echo = true;
    emu::Emulator emulator(options);

    std::printf("== loading %s\n", emulator.plugins().moduleFileFor("seatswap").string().c_str());
    if (!emulator.loadPlugin("seatswap")) return 2;

    std::printf("== variables\n");
    for (const emu::Cvar* cvar : emulator.cvars().all())
        std::printf("%-52s %-6s %s\n", cvar->definition.name.c_str(), ("\"" + cvar->value + "\"").c_str(),
                    cvar->definition.description.c_str());

    std::printf("== default key bindings\n");
    emulator.console("takeOver_bindings 1");
    for (const auto& [key, commands] : emulator.consoleState().bindings())
        std::printf("%-28s %s\n", key.c_str(), commands.c_str());

    emulator.unloadPlugin("seatswap");
    return 0;
}

}  // namespace garage_emu
