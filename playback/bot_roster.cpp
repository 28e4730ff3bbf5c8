// The bot roster: one bot per seat, and every car on its recorded team.

#include <cstddef>
#include <span>
#include <string>

#include "host/outside_text.h"
#include "plugin/names.h"
#include "plugin/seatswap.h"
#include "plugin/variables.h"

// Spawning the bots

void Seatswap::SpawnBots(std::string /*oldValue*/, CVarWrapper variable) {
    if (!variable.getBoolValue()) return;
    if (game->IsInGame() && headerCaptured && !game->IsInFreeplay()) {
        playbackLength = captureCount;
        seats = MakeSeatTable(std::span<const CarFrame>(carFrames.data(), carFrames.size()), carCount, playbackLength,
                              carTeams);
        Log(std::to_string(seats.SeatCount()));
        // Seat 0 is the first driver's to come on the field: the first seat with a driver at the
        // playback's first step, whenever any seat has one.
        spectatedCar = 0;

        ServerWrapper server = game->GetGameEventAsServer();
        // A capture without cars has no team for the user: the user's player stays where the game put it.
        if (SeatTeam(spectatedCar) >= 0) server.GetPRIs().Get(0).ServerChangeTeam(SeatTeam(spectatedCar));

        // A bot is named once, so a seat's bot is its first driver's: the one the seat shows from the
        // start, and the name AssignTeams finds it by. The HUD names whoever sits in it.
        for (const std::int32_t driver : seats.firstDrivers) {
            game->GetCurrentGameState().SetbRandomizedBotLoadouts(0);
            server.SpawnBot(carBodies[static_cast<std::size_t>(driver)], carNames[static_cast<std::size_t>(driver)]);
        }
        for (const std::int32_t driver : seats.firstDrivers)
            Log(Garage::OneLine(carNames[static_cast<std::size_t>(driver)]));

        server.GetCars().Get(spectatedCar + 1).SetHidden2(1);
        cvars->executeCommand(
            cvars->getCvar(LimitedBoostVariable).getBoolValue() ? "boost set limited" : "boost set unlimited", false);

        bool startPlayback = cvars->getCvar(ConvertVariable).getBoolValue();
        if (!startPlayback) startPlayback = cvars->getCvar(OpenReplayVariable).getBoolValue();
        if (startPlayback) {
            game->SetTimeout([this](GameWrapper*) { cvars->executeCommand(SetLine(ControllGameVariable, "1"), true); }, 2.0f);
            cvars->getCvar(ConvertVariable).setValue(0);
            cvars->getCvar(OpenReplayVariable).setValue(0);
        }
    } else if (!cvars->getCvar(ReplaySaveVariable).getBoolValue()) {
        // The match the request waited for is gone (or never was): the request is
        // over, and a 1 left would make the user's next one no change, lost.
        EndRequest(*cvars, ConvertVariable);
        EndRequest(*cvars, OpenReplayVariable);
    }
    cvars->getCvar(BotSpawnVariable).setValue(0);
}

// Teams, 0.5 s after the playback started

void Seatswap::AssignTeams() {
    ServerWrapper server = game->GetGameEventAsServer();
    for (std::int32_t seat = 0; seat < seats.SeatCount(); ++seat) {
        // The seats may have outlived their store if a new capture replaced it since the start.
        const auto driver = static_cast<std::size_t>(seats.firstDrivers[static_cast<std::size_t>(seat)]);
        if (driver >= carNames.size() || SeatTeam(seat) < 0) continue;
        const std::string& name = carNames[driver];
        for (int j = 1; j < server.GetCars().Count(); ++j) {
            CarWrapper car = server.GetCars().Get(j);
            if (car.GetOwnerName() == name) car.GetPRI().SetPlayerTeam(server.GetTeams().Get(SeatTeam(seat)));
            if (SeatTeam(spectatedCar) >= 0)
                server.GetCars().Get(0).GetPRI().SetPlayerTeam(server.GetTeams().Get(SeatTeam(spectatedCar)));
        }
    }
}
