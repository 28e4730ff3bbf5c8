#pragma once
// Where the viewer's replays come from: a generated recording, which exports
// as a file composed from what it shows, or a real replay file, which exports
// as its own bytes and whose motion is generated from its players, length and
// goals (the network stream is decoded elsewhere).

#include <filesystem>
#include <memory>
#include <string>

#include "emulator/replay/recording.h"
#include "emulator/replay_file/replay_facts.h"
#include "emulator/viewer/replay_viewer.h"

namespace emu {

struct ViewerReplay {
    std::shared_ptr<const Recording> recording;
    ReplayViewer::Exporter exporter;
};

// What a replay file made from the recording states: map, length, frame rate,
// team size, the players of its last frame, its goals and "User" tick marks.
replay_file::ReplayFacts FactsOfRecording(const Recording& recording);

// Exports the recording as a file of the game's container.
ReplayViewer::Exporter ComposedFileExporter(const Recording& recording);

// A real replay file for the viewer; nothing, with one line naming the file
// and the problem in `error`, when it cannot be read.
std::optional<ViewerReplay> LoadReplayFile(const std::filesystem::path& file, std::uint64_t seed, std::string& error);

// A recording with the file's map, frame rate, frame count, players, goals and
// "User" keyframes, whose motion is generated.
Recording GeneratedRecordingFor(const replay_file::ReplayFacts& facts, std::uint64_t seed);

}  // namespace emu
