#pragma once
// Reads a replay file's bytes into a ReplayFile. Nothing is thrown: every
// problem comes back as one line of text naming the file and what is wrong.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "replay/file/replay_file.h"

namespace emu::replay_file {

struct ReplayRead {
    // Set when the file's layout read to its end, even if a checksum did not match.
    std::optional<ReplayFile> replay;
    // The first things wrong, e.g. "0e62.replay: header checksum mismatch"; empty when none.
    std::string error;

    // A replay to trust: read to the end with both checksums right.
    bool ok() const { return replay.has_value() && error.empty(); }
};

// `fileName` only names the file in the error.
ReplayRead ReadReplay(std::span<const std::uint8_t> bytes, std::string_view fileName);

// The file at `path`, named in errors as the path was given.
ReplayRead ReadReplayFile(const std::filesystem::path& path);

}  // namespace emu::replay_file
