// `garage-emu replay-frames FILE [--from N] [--to M]`: the decoded frames, one JSON object per line.

#include <charconv>
#include <cstdio>
#include <iostream>
#include <limits>

#include "app/subcommands.h"
#include "replay/network_stream/replay_frames_json.h"

namespace garage_emu {

namespace {
bool ParseFrame(const std::string& text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}
}  // namespace

int RunReplayFramesCommand(const std::vector<std::string>& args) {
    const char* usage = "usage: garage-emu replay-frames FILE [--from N] [--to M]\n";
    std::string file;
    int from = 0;
    int to = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help") {
            std::printf("%s  prints each decoded frame of the replay's network stream as one JSON object per line;\n"
                        "  exit status 2 when the file cannot be read or decoded\n",
                        usage);
            return 0;
        }
        if ((args[i] == "--from" || args[i] == "--to") && i + 1 < args.size()) {
            if (!ParseFrame(args[i + 1], args[i] == "--from" ? from : to)) {
                std::fprintf(stderr, "garage-emu replay-frames: %s takes a frame number, not '%s'\n", args[i].c_str(),
                             args[i + 1].c_str());
                return 2;
            }
            ++i;
        } else if (!args[i].starts_with("--") && file.empty()) {
            file = args[i];
        } else {
            std::fprintf(stderr, "garage-emu replay-frames: unexpected '%s'\n%s", args[i].c_str(), usage);
            return 2;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    return emu::RunReplayFrames(file, from, to, std::cout, std::cerr);
}

}  // namespace garage_emu
