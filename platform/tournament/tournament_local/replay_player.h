#pragma once
// Plays a recorded match again in a world of its own: a local service with the replay's one
// tournament (memory store) is made the current client, the boot scene is built, the tournament is
// entered the way the lobby enters it, and when the match's scene is about to be built the world
// is set back to how it stood then (clocks, engine generator, saved values, screen). From there
// every recorded frame is stepped with its real frame time and pointer; the player's own input is
// never read. The check values are compared as the frames go, so a replay that goes its own way is
// caught on the first check frame after it happens.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/replay.h"

namespace engine {
class World;
}

namespace tournament_local {

class LocalTournamentService;

/// What playing a replay found.
struct ReplayVerdict {
  int32_t recordedScore = 0;
  /// The score the replayed match reported; none when it reported none.
  std::optional<int32_t> replayedScore;
  /// The first recorded frame (0-based) whose check value the replay did not reproduce, and the
  /// shot that went differently (1-based: the one after those fired by the check before, at most 5).
  std::optional<uint64_t> departedFrame;
  int departedShot = 0;
  /// Every frame played, the same score, the same final state.
  bool verified = false;
  /// One line: "verified" or how it departed.
  std::string Describe() const;
};

class ReplayPlayer {
 public:
  /// How the caller steps its world one frame (headless: World::Step; a window: its whole frame).
  using Stepper = std::function<void(double realDeltaSeconds)>;

  /// world: fresh, with the game's scenes registered (bootScene among them). Starts the service
  /// (made current; gone with the player), sets the replay's pointer as the world's input and
  /// builds the boot scene. Call outside a frame.
  ReplayPlayer(engine::World& world, engine::Replay replay, const std::string& bootScene);
  ~ReplayPlayer();
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  /// The replay's pointer as the world's input again (a window attaches its own when it opens).
  void AttachPointer();
  /// Into the recorded match in 1/60 s frames; false when its scene was not built within a minute.
  bool EnterMatch(const Stepper& step);
  /// Steps the next recorded frame; false (nothing stepped) once every frame was played or the
  /// replayed match already reported its score.
  bool PlayFrame(const Stepper& step);
  /// Plays every frame left, as fast as step goes.
  void PlayAll(const Stepper& step);
  bool done() const;
  uint64_t framesPlayed() const { return next_; }
  /// The real time the next frame takes at its recorded pace: its recorded time as the world takes
  /// it (0 to the world's longest step), 0 for a time that is not a finite number, or when done.
  double NextFrameSeconds() const;
  const engine::Replay& replay() const { return replay_; }
  /// The verdict so far (final once done()).
  ReplayVerdict Verdict() const;

  LocalTournamentService& service() { return *service_; }

 private:
  void Depart(uint64_t frame);
  int ShotAt(uint64_t frame) const;

  engine::World& world_;
  engine::Replay replay_;
  std::unique_ptr<LocalTournamentService> service_;
  engine::ReplayPointer pointer_;
  uint64_t buildingListener_ = 0;
  bool matchBuilt_ = false;
  uint64_t next_ = 0;        // the next frame to play
  bool inRecorded_ = false;  // a recorded frame is being stepped
  std::optional<uint64_t> departed_;
  int departedShot_ = 0;
  std::optional<int32_t> replayedScore_;
  uint64_t scoreFrame_ = 0;  // frames played when the score came
  bool finalMatches_ = false;
};

/// Plays a replay headless in a world of its own as fast as the machine allows. registerScenes
/// registers the game's scenes in that world.
ReplayVerdict VerifyReplay(const engine::Replay& replay, const std::function<void(engine::World&)>& registerScenes,
                           const std::string& bootScene);

}  // namespace tournament_local
