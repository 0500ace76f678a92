#pragma once
// A target rig: the scene object that carries the match's targets. A standard rig holds them as
// children, possibly moved by tween runtimes; a spawning rig drops copies of its target templates
// from above at random places (engine generator) and recycles the ones that finished their fall.
// The rig freezes the runtimes it found at start while a shot is in the air and resumes them when
// the shooter resets; spawned falls keep going.
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/template.h"
#include "shooting/fire_data.h"

class ShootingPlayerController;
class Vok_TweenRuntime;

class ShootingTargetSetting : public engine::Component {
 public:
  enum class TargetSettingType { Standard = 0, SpawnTarget = 1 };

  /// Height (world y) spawned targets fall from, where they end, and the first one's start.
  static constexpr float kSpawnHeight = 20;
  static constexpr float kFallEndHeight = -1;
  static constexpr float kFirstSpawnHeight = 12;
  /// Half-widths of the spawn area: x in [-3, 3], z within 2 of the rig's world z.
  static constexpr float kSpawnHalfWidthX = 3;
  static constexpr float kSpawnHalfDepthZ = 2;
  /// Game seconds between spawns after the first two: uniform in [5, 8].
  static constexpr float kMinSpawnInterval = 5;
  static constexpr float kMaxSpawnInterval = 8;

  // configured (scene data)
  TargetSettingType type = TargetSettingType::Standard;
  /// Templates a spawning rig copies from (each copy gets a Vok_PositionTween for its fall).
  std::vector<engine::TemplateRef> spawnTarget;
  /// Fall duration of a spawned target, game seconds.
  float moveTime = 18;

  // state
  /// The runtimes on the rig and its active children at start, in hierarchy order.
  std::vector<engine::Ref<Vok_TweenRuntime>> tweenRuntings;
  /// Spawned targets that finished their fall, hidden; reused last in, first out.
  std::vector<engine::Ref<engine::GameObject>> hideTarget;
  /// Game clock (s) of the last spawn.
  double spawnTimeNote = 0;
  /// Game seconds to wait after spawnTimeNote before the next spawn (0 from start on, so the first
  /// frame spawns again).
  float spawnTimeInterval = 2;

  /// The transform of the first runtime in tweenRuntings, or nullptr (none, or gone).
  engine::Transform* moveTran() const;

  /// Disables every runtime in tweenRuntings (they hold their pose).
  void Stop();
  /// Enables every runtime in tweenRuntings.
  void Play();
  /// The shooter's fire notification: Stop().
  void OnPlayerFire(const FireDataPtr& fireData);
  /// The shooter's reset notification: Play().
  void OnResetPlayer();

  /// Places one target at (x, 20, z) and starts its fall to y = -1 over moveTime; returns it, or
  /// nullptr when there is no template to copy (logged).
  engine::GameObject* SpawnTarget();
  /// The last pooled target (shown), or a fresh copy of a template drawn uniformly from spawnTarget
  /// (engine generator) with a Vok_PositionTween whose finishing calls OnFinishing; nullptr when
  /// the pool is empty and there is no live template.
  engine::GameObject* GetNewSpawnTarget();
  /// End of a fall: hides go and pools it.
  void OnFinishing(engine::GameObject* go);

 protected:
  /// Collects the runtimes, makes the first spawn (from height 12), zeroes the interval and
  /// listens to the shooter when one exists.
  void Start() override;
  /// Spawning rigs: a spawn whenever the interval has passed.
  void Update() override;
  /// Stops listening to the shooter.
  void OnDisable() override;

 private:
  engine::Ref<ShootingPlayerController> listenedShooter_;
  engine::ListenerId fireListener_ = 0;
  engine::ListenerId resetListener_ = 0;
};
