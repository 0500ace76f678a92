/*
 * Asks the current tournament client for the lobby theme at scene start.
 */
#include "app/empty_room.h"

#include "tournament/tournament_client.h"

void EmptyRoom::Start() {
  if (tournament::TournamentClient* client = tournament::TournamentClient::Current())
    client->SetLobbyMusic(std::string(tournament::kLobbyTheme));
}
