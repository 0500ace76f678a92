#pragma once
// A tournament client that passes every call on to another client and keeps a log of every random
// draw that went through it (kind, range, value), in order. The simulator and the tests put it in
// front of the local service to see exactly which numbers shaped a match.
//
// Main loop only, like the client it wraps.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tournament/tournament_client.h"

namespace tournament_local {

/// One draw as the game asked for it and as the wrapped client answered.
struct RecordedDraw {
  enum class Kind { Int, Float };
  Kind kind = Kind::Int;
  /// The range asked for; integer draws hold whole numbers here (exact up to 2^53).
  double min = 0;
  double max = 0;
  /// What the wrapped client returned.
  double value = 0;

  /// "int" or "float".
  const char* kindName() const { return kind == Kind::Int ? "int" : "float"; }
};

class RecordingTournamentClient final : public tournament::TournamentClient {
 public:
  /// Not owned; must outlive this client.
  explicit RecordingTournamentClient(tournament::TournamentClient& inner) : inner_(&inner) {}

  tournament::TournamentClient& inner() const { return *inner_; }

  /// Every draw since construction or the last Clear, oldest first.
  const std::vector<RecordedDraw>& draws() const { return draws_; }
  /// Forgets the draws (the wrapped client is not touched).
  void Clear() { draws_.clear(); }

  // TournamentClient: each passes straight on; the two draws are logged after the answer
  void Launch(std::shared_ptr<tournament::MatchEventReceiver> receiver) override;
  void SetLobbyMusic(const std::string& fileName) override;
  void SetLobbyMusicVolume(float volume) override;
  void ReturnToLobby() override;
  std::optional<tournament::MatchInfo> GetMatchInfo() const override;
  float RandomFloat(float min, float max) override;
  int RandomInt(int min, int max) override;
  void ReportFinalScore(int score) override;
  void SubmitScore(int score, tournament::SuccessCallback onSuccess, tournament::FailureCallback onFailure) override;
  void ReadProgression(const std::string& nameSpace, const std::vector<std::string>& keys,
                       tournament::ReadCallback onSuccess, tournament::FailureCallback onFailure) override;
  void WriteProgression(const std::string& nameSpace, const tournament::ProgressionUpdates& updates,
                        tournament::SuccessCallback onSuccess, tournament::FailureCallback onFailure) override;

 private:
  tournament::TournamentClient* inner_;
  std::vector<RecordedDraw> draws_;
};

}  // namespace tournament_local
