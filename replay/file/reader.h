#pragma once
// Reads a replay file's bytes into a ReplayFile. Nothing is thrown: every
// problem comes back as one line of text naming the file and what is wrong.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "replay/file/replay_file.h"

namespace replay::file {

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

// Whether the bytes begin as a replay does: two version numbers (three in newer files) and then the
// replay's class name. A file that does not is named for what it is, not for the first field that
// fails to parse.
bool BeginsLikeAReplay(std::span<const std::uint8_t> bytes);

// The largest file read as a replay: a few times the longest match's. A larger one, or anything
// that is no regular file (a folder, a device, a pipe), is refused before a byte is read.
inline constexpr std::uintmax_t LargestReplayFileBytes = std::uintmax_t{1} << 30;

// The bytes of the file at `path`; nothing, with one line naming the file and the problem in `error`.
std::optional<std::vector<std::uint8_t>> ReadReplayFileBytes(const std::filesystem::path& path, std::string& error);

// The file at `path`, named in errors as the path was given; one that cannot be read and does not
// begin like a replay is "not a replay file".
ReplayRead ReadReplayFile(const std::filesystem::path& path);

}  // namespace replay::file
