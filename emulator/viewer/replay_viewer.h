#pragma once
// The game's replay viewer as the host exposes it: a game event whose cars,
// ball, score, clock and countdown are those of the replay where it stands.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "emulator/recording/recording.h"
#include "emulator/recording/replay_timeline.h"
#include "emulator/world/game_event.h"

namespace emu {

// The arena a recording was played on: its map's, or, on a map the emulator does
// not know, the extent its cars and ball needed.
Arena ArenaOfRecording(const Recording& recording);

class ReplayViewer : public GameEvent {
public:
    // Writes the replay shown to a file; false with the reason when it cannot.
    using Exporter = std::function<bool(const std::filesystem::path& file, std::string& error)>;

    ReplayViewer(std::uint64_t serial, std::shared_ptr<const Recording> recording, Exporter exporter);

    void step(double seconds) override;
    int replayFps() const override { return timeline_.recording().fps; }
    int numFrames() const override { return timeline_.recording().frameCount(); }
    int currentFrame() const override { return timeline_.currentFrame(); }
    double currentTime() const override { return timeline_.secondsFromFirstFrame(); }
    double frameTime(int frame) const override { return timeline_.frameTimeFromFirst(frame); }
    void skipToFrame(int frame) override;
    bool exportReplay(const std::filesystem::path& file, std::string& error) override;

    const ReplayTimeline& timeline() const { return timeline_; }

private:
    // Copies what the timeline shows into the game objects the host hands out.
    void show();
    ObjectId carId(int actorId) const;

    ReplayTimeline timeline_;
    Exporter exporter_;
};

}  // namespace emu
