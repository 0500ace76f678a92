#pragma once
// Every tournament match is recorded: from the moment its scene is built to the moment its result
// is taken, the real frame time and the primary pointer of each frame (and the focus changes in
// between), with a check value of the match state every few frames. The replay also holds what the
// match started from: the tournament's seed and match information, the clocks, the engine
// generator and the saved values that change play. Taking it never changes the match: the check
// only reads state.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/replay.h"
#include "tournament/tournament_client.h"
#include "tournament_local/service_store.h"

namespace engine {
class World;
}  // namespace engine

namespace tournament_local {

struct TournamentDef;

/// The scene a tournament match is played in.
inline constexpr const char* kMatchScene = "Game";
/// What this game writes as the replay's build.
std::string GameBuildName();
/// False for the saved values that only change how the game sounds, reads or feels (music, sound,
/// haptics and their volumes, language): a replay leaves those out.
bool SavedValueChangesPlay(std::string_view key);

class MatchRecorder {
 public:
  /// Listens on the world's frames, scene builds and focus changes (through a component on object,
  /// which must survive scene loads). Not copyable; one per world.
  MatchRecorder(engine::World& world, engine::GameObject& object);
  ~MatchRecorder();
  MatchRecorder(const MatchRecorder&) = delete;
  MatchRecorder& operator=(const MatchRecorder&) = delete;

  /// Off: nothing is recorded and the world's frame observer is left alone (a replay being played
  /// uses it). On by default.
  void SetEnabled(bool enabled);
  bool enabled() const { return enabled_; }
  /// The run's engine seed written into every replay.
  uint64_t engineSeed = 0;
  /// Frames between check values.
  uint16_t checkInterval = 30;
  /// Each finished match's replay, with the result it ended in; called on the frame after the
  /// result, once its last check has been taken.
  std::function<void(const engine::Replay&, const MatchResult&)> onReplay;
  /// The last finished match's replay (none before one finished).
  const std::optional<engine::Replay>& last() const { return last_; }

  // the service's calls
  /// A tournament match was entered: its scene's build begins the recording.
  void MatchEntered(const TournamentDef& tournament, const tournament::MatchInfo& info);
  /// The match's result was taken: the recording ends with this frame.
  void ResultTaken(const MatchResult& result);

  // the frame observer and the focus watch
  void Frame(double realDeltaSeconds, const engine::PointerFrame& pointer);
  void Focus(bool focused);
  bool recording() const { return active_; }

 private:
  void SceneBuilding(const std::string& scene);

  engine::World& world_;
  bool enabled_ = true;
  engine::ListenerId buildingListener_ = 0;
  engine::Ref<engine::Component> focusWatch_;
  std::optional<engine::ReplayHeader> entered_;
  bool active_ = false;
  engine::Replay replay_;
  std::vector<bool> focusBefore_;
  std::optional<MatchResult> finished_;
  std::optional<engine::Replay> last_;
};

/// Has every finished match's replay written to path: that file, or into that folder (one that
/// exists, or a path ending in '/') as "<tournament seed>-<n>.tsreplay", n counting from 1. A write
/// that fails is logged as an error. Replaces recorder.onReplay.
void WriteReplaysTo(MatchRecorder& recorder, const std::string& path);

/// Sets the world's starting state from a replay's header, as it stood when the match's scene was
/// about to be built: clocks, the engine generator and the saved values.
void RestoreMatchStart(engine::World& world, const engine::ReplayHeader& header);

}  // namespace tournament_local
