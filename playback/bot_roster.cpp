// The bot roster: one bot per captured car, and every car on its recorded team.

#include <cstddef>
#include <string>

#include "host/outside_text.h"
#include "plugin/seatswap.h"
#include "plugin/variables.h"

// Spawning the bots

void Seatswap::SpawnBots(std::string /*oldValue*/, CVarWrapper variable) {
    if (!variable.getBoolValue()) return;
    if (game->IsInGame() && headerCaptured && !game->IsInFreeplay()) {
        Log(std::to_string(carCount));
        spectatedCar = 0;
        playbackLength = captureCount;

        ServerWrapper server = game->GetGameEventAsServer();
        // A capture without cars has no team for the user: the user's player stays where the game put it.
        if (static_cast<std::size_t>(spectatedCar) < carTeams.size())
            server.GetPRIs().Get(0).ServerChangeTeam(carTeams[static_cast<std::size_t>(spectatedCar)]);

        for (std::int32_t i = 0; i < carCount; ++i) {
            game->GetCurrentGameState().SetbRandomizedBotLoadouts(0);
            server.SpawnBot(carBodies[static_cast<std::size_t>(i)], carNames[static_cast<std::size_t>(i)]);
        }
        for (const std::string& name : carNames) Log(Garage::OneLine(name));

        server.GetCars().Get(spectatedCar + 1).SetHidden2(1);
        cvars->executeCommand(
            cvars->getCvar("takeOver_limitedBoost").getBoolValue() ? "boost set limited" : "boost set unlimited", false);

        bool startPlayback = cvars->getCvar("takeOver_convert").getBoolValue();
        if (!startPlayback) startPlayback = cvars->getCvar("takeOver_openReplay").getBoolValue();
        if (startPlayback) {
            game->SetTimeout([this](GameWrapper*) { cvars->executeCommand("takeOver_controllGame 1", true); }, 2.0f);
            cvars->getCvar("takeOver_convert").setValue(0);
            cvars->getCvar("takeOver_openReplay").setValue(0);
        }
    } else if (!cvars->getCvar("takeOver_replaySave").getBoolValue()) {
        // The match the request waited for is gone (or never was): the request is
        // over, and a 1 left would make the user's next one no change, lost.
        EndRequest(*cvars, "takeOver_convert");
        EndRequest(*cvars, "takeOver_openReplay");
    }
    cvars->getCvar("takeOver_botSpawn").setValue(0);
}

// Teams, 0.5 s after the playback started

void Seatswap::AssignTeams() {
    ServerWrapper server = game->GetGameEventAsServer();
    for (std::int32_t i = 0; i < carCount; ++i) {
        const std::string& name = carNames[static_cast<std::size_t>(i)];
        for (int j = 1; j < server.GetCars().Count(); ++j) {
            CarWrapper car = server.GetCars().Get(j);
            if (car.GetOwnerName() == name)
                car.GetPRI().SetPlayerTeam(server.GetTeams().Get(carTeams[static_cast<std::size_t>(i)]));
            // The spectated car may have left the range if a new capture replaced the store since the start.
            if (static_cast<std::size_t>(spectatedCar) < carTeams.size())
                server.GetCars().Get(0).GetPRI().SetPlayerTeam(
                    server.GetTeams().Get(carTeams[static_cast<std::size_t>(spectatedCar)]));
        }
    }
}
