/*
 * Wraps another tournament client and passes calls through to it, while keeping a log of the
 * random numbers it gave out. Only the two random draws leave a trace: each is appended to draws_
 * with its range and value, in the order asked, so floats and whole numbers share one sequence.
 * The other calls go straight to the inner client, and callbacks are moved into it, so its answers
 * reach the caller without passing through here.
 */
#include "tournament_local/recording_client.h"

#include <utility>

namespace tournament_local {

void RecordingTournamentClient::Launch(std::shared_ptr<tournament::MatchEventReceiver> receiver) {
  inner_->Launch(std::move(receiver));
}

void RecordingTournamentClient::SetLobbyMusic(const std::string& fileName) { inner_->SetLobbyMusic(fileName); }

void RecordingTournamentClient::SetLobbyMusicVolume(float volume) { inner_->SetLobbyMusicVolume(volume); }

void RecordingTournamentClient::ReturnToLobby() { inner_->ReturnToLobby(); }

std::optional<tournament::MatchInfo> RecordingTournamentClient::GetMatchInfo() const { return inner_->GetMatchInfo(); }

float RecordingTournamentClient::RandomFloat(float min, float max) {
  // The draw comes first and is logged after, so a draw that throws leaves no entry.
  const float value = inner_->RandomFloat(min, max);
  draws_.push_back({RecordedDraw::Kind::Float, min, max, value});
  return value;
}

int RecordingTournamentClient::RandomInt(int min, int max) {
  const int value = inner_->RandomInt(min, max);
  // A double holds any 32-bit int exactly, so the casts lose nothing and both kinds fit one
  // record.
  draws_.push_back(
      {RecordedDraw::Kind::Int, static_cast<double>(min), static_cast<double>(max), static_cast<double>(value)});
  return value;
}

void RecordingTournamentClient::ReportFinalScore(int score) { inner_->ReportFinalScore(score); }

void RecordingTournamentClient::SubmitScore(int score, tournament::SuccessCallback onSuccess,
                                            tournament::FailureCallback onFailure) {
  inner_->SubmitScore(score, std::move(onSuccess), std::move(onFailure));
}

void RecordingTournamentClient::ReadProgression(const std::string& nameSpace, const std::vector<std::string>& keys,
                                                tournament::ReadCallback onSuccess,
                                                tournament::FailureCallback onFailure) {
  inner_->ReadProgression(nameSpace, keys, std::move(onSuccess), std::move(onFailure));
}

void RecordingTournamentClient::WriteProgression(const std::string& nameSpace,
                                                 const tournament::ProgressionUpdates& updates,
                                                 tournament::SuccessCallback onSuccess,
                                                 tournament::FailureCallback onFailure) {
  inner_->WriteProgression(nameSpace, updates, std::move(onSuccess), std::move(onFailure));
}

}  // namespace tournament_local
