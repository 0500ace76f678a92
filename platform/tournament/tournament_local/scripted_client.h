#pragma once
// A tournament client for tests: records every call in order, answers match information and
// random draws from what the test configured, and keeps every request with a notification pending
// until the test resolves it. Nothing is ever notified inside a call.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tournament/tournament_client.h"
#include "tournament_local/pcg32.h"

namespace tournament_local {

class ScriptedTournamentClient final : public tournament::TournamentClient {
 public:
  // configured
  /// What GetMatchInfo returns.
  std::optional<tournament::MatchInfo> matchInfo;
  /// Unit values v in [0, 1) used for the next draws, oldest first; the generator serves after.
  std::deque<float> values;
  /// Serves draws once values is empty.
  Pcg32 generator{0};

  // what the game did
  /// One line per call, in order, e.g. "RandomInt 0 3 = 2", "ReadProgression PlayerData [A, B]",
  /// "WriteProgression PlayerData {A: 1, B: 2}", "SubmitScore 5300", "Launch".
  /// (mutable: GetMatchInfo is const but still a call the game made)
  mutable std::vector<std::string> calls;
  std::shared_ptr<tournament::MatchEventReceiver> receiver;
  std::string lobbyMusic;
  float lobbyMusicVolume = 1;

  struct Read {
    std::string nameSpace;
    std::vector<std::string> keys;
    tournament::ReadCallback onSuccess;
    tournament::FailureCallback onFailure;
  };
  struct Write {
    std::string nameSpace;
    tournament::ProgressionUpdates updates;
    tournament::SuccessCallback onSuccess;
    tournament::FailureCallback onFailure;
  };
  struct Submit {
    int score = 0;
    tournament::SuccessCallback onSuccess;
    tournament::FailureCallback onFailure;
  };
  /// Requests not resolved yet, oldest first.
  std::deque<Read> reads;
  std::deque<Write> writes;
  std::deque<Submit> submits;

  // the service's side: each resolves the oldest pending request of its kind (taken off the queue
  // before its notification runs) and returns false when there is none
  bool SucceedRead(const tournament::ProgressionData& data);
  bool FailRead(const std::string& reason = "scripted failure");
  bool SucceedWrite();
  bool FailWrite(const std::string& reason = "scripted failure");
  bool SucceedSubmit();
  bool FailSubmit(const std::string& reason = "scripted failure");
  /// Calls whose line starts with the prefix.
  size_t CallCount(const std::string& prefix) const;

  // TournamentClient
  void Launch(std::shared_ptr<tournament::MatchEventReceiver> newReceiver) override;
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
  float NextUnit();
};

}  // namespace tournament_local
