#pragma once
// Writes a ReplayFile in the game's container: sizes and both checksums computed.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "replay/file/replay_file.h"

namespace replay::file {

// The file's bytes. Each property's value is written by its alternative, so `type`
// must name it; strings go out as Latin-1 when every character fits, else UTF-16LE.
std::vector<std::uint8_t> EncodeReplay(const ReplayFile& replay);

// The size word the game stores before a property's value: its bytes, but for a
// string 4 plus its code units, for a BoolProperty 0 and for a ByteProperty the
// bytes of its last part. (The game's rule for structs is unknown: their fields' bytes.)
std::uint64_t SizeWordOf(const PropertyValue& value);

// Writes the file at `path`, creating missing folders. The bytes go to a temporary
// file beside it that is then renamed, so a failed write leaves no partial file.
// Returns the error naming the path, empty when written.
[[nodiscard]] std::string SaveReplayFile(const ReplayFile& replay, const std::filesystem::path& path);
// The same for bytes that already make a file, written unchanged.
[[nodiscard]] std::string SaveReplayBytes(std::span<const std::uint8_t> bytes, const std::filesystem::path& path);

}  // namespace replay::file
