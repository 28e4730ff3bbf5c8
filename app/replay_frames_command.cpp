// `garage-emu replay-frames FILE [--from N] [--to M]`: the decoded frames, one JSON object per line.

#include <cstdio>
#include <iostream>
#include <limits>

#include "app/command_line.h"
#include "app/subcommands.h"
#include "replay/network_stream/replay_frames_json.h"

namespace garage_emu {

// The usage drives both parsing and help text: --from and --to are its only options, and the one
// positional word is the replay file.
const SubcommandUsage ReplayFramesUsage{
    .name = "replay-frames",
    .arguments = "FILE [--from N] [--to M]",
    .summary = "print the replay's decoded frames, one JSON object per line",
    .details = "  Prints each decoded frame of the replay's network stream, from frame N to frame M, as one\n"
               "  JSON object per line.\n"
               "  Exit status 0 when every frame was decoded, 2 when the file cannot be read or decoded or\n"
               "  the words do not fit.\n",
    .ownOptions = {"--from", "--to"},
    .positional = 1,
    .session = false,
};

// The unnamed first parameter is not used here. --help is answered before the file is asked for,
// so it works even with no file given.
int RunReplayFramesCommand(const std::filesystem::path&, const std::vector<std::string>& args) {
    const CommandLine line = ParseCommandLine(args, ReplayFramesUsage.ownOptions, ReplayFramesUsage.positional);
    if (line.help) {
        std::printf("%s", HelpText(ReplayFramesUsage).c_str());
        return 0;
    }
    if (line.positional.empty()) throw UsageError("which replay file?");
    const auto from = line.option("--from");
    const auto to = line.option("--to");
    // Absent bounds cover the whole stream: --from 10 alone reads from frame 10 up to the int
    // maximum.
    const int first = from ? ParseCount("--from", *from, 0) : 0;
    const int last = to ? ParseCount("--to", *to, 0) : std::numeric_limits<int>::max();
    // Only --to can make last smaller than first, since the int maximum is below no int; --from 50
    // --to 20 is refused before the file is opened.
    if (last < first) throw UsageError("--to " + *to + " is before --from " + *from + ": no frame lies between");
    return replay::stream::RunReplayFrames(line.positional.front(), first, last, std::cout, std::cerr);
}

}  // namespace garage_emu
