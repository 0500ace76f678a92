#pragma once
// The match-event receiver handed to the tournament client at launch, and the class-wide glue that
// reads the progression record from the service and writes it back. Failed requests are repeated
// without limit, each on the frame after its failure notification (a sequence on the live record),
// so a client that fails inside the request itself does not deepen the stack either.
#include <string>

#include "tournament/tournament_client.h"

class ZobrixController : public tournament::MatchEventReceiver {
 public:
  // progression sync (class-wide); without a live CustomData or a current client no request is made
  /// Reads every element name of the record from "PlayerData".
  static void WriteFromServer();
  /// Writes the record's Info() to "PlayerData".
  static void WriteToServer();
  /// Applies the read values to the record (CustomData::WriteToClient).
  static void OnReceivedData(const tournament::ProgressionData& data);
  /// Reads again on the next frame.
  static void OnReceivedDataFail(const std::string& reason);
  /// Logs the warning "All good".
  static void OnSentDataSuccess();
  /// Writes again on the next frame, with the record's contents at the time of the retry.
  static void OnSentDataFail(const std::string& reason);

  // receiver notifications
  /// Reads progression, then requests the scene "Game". A missing or malformed "level" is logged
  /// as an error (the match scene decides what to do with it).
  void OnMatchWillBegin(const tournament::MatchInfo& info) override;
  /// Reads progression, then requests the scene "AchievesRoom".
  void OnProgressionRoomEntered() override;
  /// Nothing.
  void OnServiceWillExit() override;

 private:
  /// A synchronous scene change; unknown scenes are logged and ignored by the engine.
  static void RequestScene(const std::string& name);
};
