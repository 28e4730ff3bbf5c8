#pragma once
// Where the viewer's replays come from: a generated recording, which exports
// as a file composed from what it shows and its frames, or a real replay file, which exports
// as its own bytes and moves as its network stream recorded it (or, when the
// stream cannot be decoded, with motion generated from its players, length
// and goals).

#include <filesystem>
#include <memory>
#include <string>

#include "emulator/recording/recording.h"
#include "replay/file/replay_facts.h"
#include "emulator/viewer/replay_viewer.h"

namespace emu {

struct ViewerReplay {
    std::shared_ptr<const Recording> recording;
    ReplayViewer::Exporter exporter;
    // Empty when the replay moves as recorded; else why its motion is generated.
    std::string generatedMotionReason;
};

// What a replay file made from the recording states: map, length, frame rate,
// team size, the players of its last frame, its goals and "User" tick marks.
replay::file::ReplayFacts FactsOfRecording(const Recording& recording);

// Exports the recording as a file of the game's container, its frames in the network stream.
ReplayViewer::Exporter ComposedFileExporter(const Recording& recording);

// A real replay file for the viewer; nothing, with one line naming the file
// and the problem in `error`, when it cannot be read.
std::optional<ViewerReplay> LoadReplayFile(const std::filesystem::path& file, std::uint64_t seed, std::string& error);

// A replay generated from a scenario file (JSON); nothing, with one line naming
// the file and the problem in `error`, when it cannot be read.
std::optional<ViewerReplay> LoadScenarioFile(const std::filesystem::path& file, std::uint64_t seed, std::string& error);

// A recording with the file's map, frame rate, frame count, players, goals and
// "User" keyframes, whose motion is generated.
Recording GeneratedRecordingFor(const replay::file::ReplayFacts& facts, std::uint64_t seed);

// The recording the file's network stream tells; nothing, with the reason, when
// the stream is missing, empty or cannot be decoded to its end.
std::optional<Recording> DecodedRecordingFor(const replay::file::ReplayFile& file, std::string& reason);

}  // namespace emu
