#include "tournament/zobrix_controller.h"

#include "app/load_manager.h"
#include "engine/log.h"
#include "engine/sequence.h"
#include "engine/world.h"
#include "tournament/custom_data.h"

using tournament::TournamentClient;

namespace {

// A client may fail inside the request itself; a retry made from that notification would nest every
// further attempt one level deeper, until the stack runs out. One frame later the stack has unwound.
engine::Sequence NextFrameThen(void (*request)()) {
  co_await engine::NextFrame();
  request();
}

// The record owns the wait: without it no request is made anyway, and it survives scene loads.
void RetryNextFrame(void (*request)()) {
  if (CustomData* record = CustomData::Instance().get()) record->StartSequence(NextFrameThen(request));
}

}  // namespace

void ZobrixController::WriteFromServer() {
  CustomData* record = CustomData::Instance().get();
  TournamentClient* client = TournamentClient::Current();
  // This also ends a retry chain: once the record or the client is gone, the next repeat makes no
  // request.
  if (!record || !client) return;
  client->ReadProgression(std::string(tournament::kPlayerData), record->Keys(), &OnReceivedData, &OnReceivedDataFail);
}

void ZobrixController::WriteToServer() {
  CustomData* record = CustomData::Instance().get();
  TournamentClient* client = TournamentClient::Current();
  if (!record || !client) return;
  client->WriteProgression(std::string(tournament::kPlayerData), record->Info(), &OnSentDataSuccess, &OnSentDataFail);
}

// The reply comes later than the request, so the record is fetched again and the data dropped if
// it no longer exists.
void ZobrixController::OnReceivedData(const tournament::ProgressionData& data) {
  if (CustomData* record = CustomData::Instance().get()) record->WriteToClient(data);
}

void ZobrixController::OnReceivedDataFail(const std::string& /*reason*/) { RetryNextFrame(&WriteFromServer); }

void ZobrixController::OnSentDataSuccess() { engine::Log::Warning("All good"); }

void ZobrixController::OnSentDataFail(const std::string& /*reason*/) { RetryNextFrame(&WriteToServer); }

void ZobrixController::OnMatchWillBegin(const tournament::MatchInfo& info) {
  // The level set-up needs "level"; say so here, where the bad information arrives.
  const auto level = info.gameParameters.find("level");
  if (level == info.gameParameters.end())
    engine::Log::Error("Tournament match information has no \"level\" parameter");
  else if (!tournament::ParseDecimalInt32(level->second))
    engine::Log::Error("Tournament match \"level\" is not a decimal integer: \"" + level->second + "\"");

  // This starts the read without waiting for it, so the scene is requested before the values have
  // arrived.
  WriteFromServer();
  RequestScene("Game");
}

void ZobrixController::OnProgressionRoomEntered() {
  WriteFromServer();
  RequestScene("AchievesRoom");
}

void ZobrixController::OnServiceWillExit() {}

void ZobrixController::RequestScene(const std::string& name) { LoadManager::LoadScene(name, false); }
