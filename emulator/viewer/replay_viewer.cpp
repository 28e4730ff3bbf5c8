/*
 * Runs the viewer's game event from a replay timeline. The constructor, step and skipToFrame each
 * set or move the timeline and then call show. show copies the timeline's current cars, ball,
 * score, clock and countdown into the GameEvent fields the host reads. Exporting is handed to the
 * exporter given at construction, and an empty exporter makes export fail with a reason.
 */
#include "emulator/viewer/replay_viewer.h"

namespace emu {

Arena ArenaOfRecording(const Recording& recording) {
    if (const Arena* known = KnownArenaOf(recording.mapName)) return *known;
    // A known map's arena is used as is; otherwise every car and ball location of every frame
    // widens the extent.
    RecordedExtent extent;
    for (const RecordedFrame& frame : recording.frames) {
        for (const CarSample& car : frame.cars) extent.include(car.body.location);
        if (frame.ball) extent.include(frame.ball->location);
    }
    return UnknownArenaAround(extent);
}

ReplayViewer::ReplayViewer(std::uint64_t serial, std::shared_ptr<const Recording> recording, Exporter exporter)
    : GameEvent(Kind::Replay, serial, recording->mapName), timeline_(recording), exporter_(std::move(exporter)) {
    playlistId = recording->playlistId;
    // Replaces the arena the base constructor took from the map name, so an unknown map gets one
    // that covers the recorded motion.
    arena = ArenaOfRecording(*recording);
    // Fills the objects for the timeline's starting frame before the host can ask for them.
    show();
}

void ReplayViewer::step(double seconds) {
    timeline_.step(seconds);
    show();
}

void ReplayViewer::skipToFrame(int frame) {
    timeline_.skipToFrame(frame);
    show();
}

bool ReplayViewer::exportReplay(const std::filesystem::path& file, std::string& error) {
    if (!exporter_) {
        error = "this replay cannot be exported";
        return false;
    }
    return exporter_(file, error);
}

ObjectId ReplayViewer::carId(int actorId) const {
    // The event's serial goes above the low 16 bits and actorId + 1 into them: event serial 3 and
    // actor 0 give (3 << 16) | 1 = 196609.
    return MakeId(ObjectKind::Car, (SerialOf(id) << 16) | static_cast<std::uint64_t>(actorId + 1));
}

// Updated in place, so a step costs no allocation once the lists have grown.
void ReplayViewer::show() {
    const Recording& recording = timeline_.recording();
    const auto& shown = timeline_.cars();
    cars.resize(shown.size());
    pris.resize(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const CarSample& sample = shown[i];
        // The sample's actorId indexes the recording's car list, so it must lie within that list.
        const RecordedCar& actor = recording.cars[static_cast<std::size_t>(sample.actorId)];
        Car& car = cars[i];
        car.id = carId(sample.actorId);
        // The player record shares the car's serial under the Pri kind, which pairs each car with
        // its record.
        car.pri = MakeId(ObjectKind::Pri, SerialOf(car.id));
        // Assigned only when it differs, so an unchanged name is not copied at every step.
        if (car.ownerName != actor.ownerName) car.ownerName = actor.ownerName;
        car.loadoutBody = actor.body;
        car.team = static_cast<std::uint8_t>(actor.team);
        car.body = sample.body;
        car.steer = sample.steer;
        car.throttle = sample.throttle;
        car.handbrake = sample.handbrake;
        car.hasBoostComponent = sample.hasBoostComponent;
        car.boostAmount = sample.boostAmount;
        car.boostCheap = sample.boostCheap;
        PlayerRecord& pri = pris[i];
        pri.id = car.pri;
        if (pri.name != actor.ownerName) pri.name = actor.ownerName;
        pri.team = actor.team;
        pri.ballTouches = sample.ballTouches;
    }
    // The list holds one ball while the timeline shows one and none otherwise.
    if (timeline_.ball()) {
        balls.resize(1);
        // Low 16 bits 0xFFFF under the event's serial, with the Ball kind.
        balls[0].id = MakeId(ObjectKind::Ball, (SerialOf(id) << 16) | 0xFFFF);
        balls[0].body = *timeline_.ball();
    } else {
        balls.clear();
    }
    const RecordedFrame& frame = timeline_.frame();
    teams[0].score = frame.team0Score;
    teams[1].score = frame.team1Score;
    secondsRemaining = frame.secondsRemaining;
    roundCountdown = frame.roundCountdown;
}

}  // namespace emu
