#pragma once
// garage-emu's "replay-info": what the reader reads of one replay file, as JSON.

#include <ostream>
#include <string>

namespace replay::file {

// Prints one JSON object on `out`: size, engineVersion, licenseeVersion, netVersion,
// mapName, numFrames, recordFps, teamSize (null where the file has none), players
// (name, team), userTickFrames, tickMarks (their number) and headerReadable.
// Returns 0 for a sound file; 1 for a file whose layout reads but whose checksum
// does not match (printed all the same, the mismatch on `err`); 2 for a file that
// cannot be read: one error line on `err`, and on `out` only its size and
// "headerReadable": false when the file exists.
int RunReplayInfo(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace replay::file
