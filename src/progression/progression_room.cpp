/*
 * Requests the scene change first, then sends the current tournament client, if there is one, back
 * to the lobby.
 */
#include "progression/progression_room.h"

#include "app/load_manager.h"
#include "tournament/tournament_client.h"

void ProgressionRoom::BackToZobrix() {
  LoadManager::LoadScene("EmptyRoom", false);
  if (tournament::TournamentClient* client = tournament::TournamentClient::Current()) client->ReturnToLobby();
}
