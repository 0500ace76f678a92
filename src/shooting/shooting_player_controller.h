#pragma once
// The local shooter of a match: arms the chosen weapon and sight, reads the primary pointer, turns
// the view, and runs each shot through PlayerGamingStatus: touch to raise and zoom, hold and drag
// to aim, release (or aimTime) to fire, watch the projectile and the hit, reload. It computes the
// shot solution (GetFrieData) and applies recoil; scores, shot counts and the match clock belong to
// the game controller and the referee.
//
// Per-frame step order: gate (match not started or ended, time scale 0) -> status switch -> drag
// (so a solution computed in Aim uses the previous frame's view) -> computer-controlled tail.
// A scene without a referee (a practice range) is never gated. A shot whose weapon launched no
// projectile leaves BulletFly on the next frame, so a weapon without a projectile cannot hang the
// match (the game controller then never hears of that shot).
#include <memory>
#include <vector>

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/physics.h"
#include "engine/ref.h"
#include "engine/sequence.h"
#include "engine/template.h"
#include "shooting/fire_data.h"
#include "toolkit/component_singleton.h"

class ShootingGun;
class ShootingRedDot;
class ShootingBullet;

enum class PlayerGamingStatus { Load = 0, Wait, ToAim, Aim, Fire, BulletFly, ShowHitPos, LoadBullet };

class ShootingPlayerController : public Vok_ComponentSingletonObject<ShootingPlayerController> {
 public:
  // events (raised only when they have listeners)
  /// After every SetGamingStatus, with the new status (also when it did not change).
  engine::Event<PlayerGamingStatus> onPlayerGamingStatusChange;
  /// Once per shot, after the projectile is launched and before recoil.
  engine::Event<const FireDataPtr&> onFire;
  /// At the end of every ResetPlayer.
  engine::Event<> onResetPlayer;
  /// Kept for the hunting mode; nothing in the game raises it.
  engine::Event<> onBeingAttacked;

  // configured (scene data)
  /// Weapon templates (each with a ShootingGun), indexed by the saved "Weapon".
  std::vector<engine::TemplateRef> weapons;
  /// Sight templates (each with a ShootingRedDot), indexed by the saved "RedDot".
  std::vector<engine::TemplateRef> redDots;
  /// Breathing sound while the weapon is raised; optional.
  engine::Ref<engine::AudioSource> breatheAudio;
  /// The world camera, zoomed while aiming; carries a Vok_TweenRuntime whose first entry tweens
  /// its field of view.
  engine::Ref<engine::Camera> m_mainCamera;
  /// The camera drawing the weapon and sight (layer 8); carries a field-of-view tween runtime too.
  engine::Ref<engine::Camera> m_gunCamera;
  /// Field of view of both cameras when not zoomed, degrees.
  float standardField = 45;
  /// Main-camera field of view with the max-zoom booster, degrees (8 without it).
  float maxZoom = 3.25f;
  /// Seconds of aiming (game time) after which the shot fires by itself.
  float aimTime = 12;
  /// Aiming time of the computer-controlled mode, seconds.
  float aiAimTime = 5;

  // booster flags: set by the booster actions for one shot, cleared by GameController::NextRound
  bool useClearWind = false;
  bool useMaxZoom = false;
  bool useScoreBouns = false;

  // aiming state
  /// Game clock (s) at which the current Aim status began.
  float aimStartTime = 0;
  /// Pointer position of the previous drag frame, screen pixels.
  engine::Vec3 inputMousePosition{0};
  /// Drag displacement accumulated since the drag began (scaled pixels).
  engine::Vec3 changeValue{0};
  /// View yaw (this object) and pitch (cameraView), degrees, each held within [-15, 15] when applied.
  float rotateViewX = 0;
  float rotateViewY = 0;

  /// Scene data: the status the component starts in (Wait unless set); no entry action, no event.
  /// Only before the first frame.
  void SetInitialGamingStatus(PlayerGamingStatus status) { m_gamingStatus = status; }

  // properties
  PlayerGamingStatus gamingStatus() const { return m_gamingStatus; }
  int life() const { return m_life; }
  /// The live weapon copy made by InitializeWeapon, or nullptr.
  ShootingGun* gunController() const;
  /// The live sight copy made by InitializeWeapon, or nullptr.
  ShootingRedDot* redDot() const;
  /// The newest shot solution (null before the first).
  const FireDataPtr& fireData() const { return m_fireData; }
  engine::Camera* mainCamera() const { return m_mainCamera.get(); }
  engine::Camera* gunCamera() const { return m_gunCamera.get(); }
  /// The child "CameraView" (carries the pitch) and its child "Gun" (parent of the weapon), or nullptr.
  engine::Transform* cameraView() const;
  engine::Transform* gunRoot() const;
  /// The projectile of the current shot, or nullptr.
  ShootingBullet* currentFireBullet() const;
  /// 1 - (game clock - aimStartTime) / aimTime, computed when read; keeps falling after the shot.
  float getAimValue() const;
  bool isAIControl() const { return m_isAIControl; }
  /// Status is Wait, ToAim or Aim.
  bool isPlayerControlStatus() const;
  /// Not computer-controlled and status is Wait, ToAim, Aim or LoadBullet.
  bool isRotateView() const;
  bool isSlowMotion() const { return m_isSlowMotion; }

  // operations
  /// Activates the gun camera, finds "CameraView"/"Gun", arms the weapon and sight, resets.
  void Initialization();
  /// Replaces weapon and sight by the saved choice; nothing without gunRoot. An index outside the
  /// templates is logged and the first template armed (the stored value is left alone).
  void InitializeWeapon();
  /// Stores the status, runs its entry actions, then raises onPlayerGamingStatusChange.
  void SetGamingStatus(PlayerGamingStatus status);
  /// Back to the lowered, unzoomed rest state; status Wait without a status event; raises onResetPlayer.
  void ResetPlayer();
  /// Starts raising the weapon (not in computer-controlled mode).
  void Aim();
  /// Stops every sequence of this component, status Wait, weapon "Aim" := false.
  void CancelAim();
  /// SetGamingStatus(Fire).
  void Fire();

  // drag-to-turn (each does nothing unless isRotateView)
  /// Re-bases the drag at the pointer; changeValue := 0.
  void StartRotateView();
  /// Adds rotateSpeed to changeValue, turns by changeValue x dt x 0.3, clamps and applies.
  void RotateView(engine::Vec3 rotateSpeed);
  /// Re-applies the stored angles (RotateView(0)); does not centre the view.
  void ResetView();
  /// The first touch is over an interface element; false when the world has no event system.
  bool PointerOverUI() const;

  // sequences
  /// Waits waitTime s of game time, then SetGamingStatus(LoadBullet).
  engine::Sequence ShowHitPosition(float waitTime);
  /// The aim-in: 0.4 s raise then 0.7 s zoom (player), or the off-centre computer form.
  engine::Sequence ToAim(bool isAI);

  // firing
  void PlayerFire();
  void AIFire();
  /// Computer-controlled aim: aiAimTime from the engine generator in [2, 7], then ToAim(true).
  void AIAim();

  // shot solution
  /// The player's solution for the current view, bent by the game controller's wind. Stored as
  /// fireData() before it is filled. One ray cast, no random draw.
  FireDataPtr GetFrieData();
  /// The computer-controlled solution: a ring drawn by GetAIFireRing on the rig's first target
  /// that has it.
  FireDataPtr GetBattleFireData();
  /// A ring value (12, 10, 9, 8 or 7) drawn from the engine generator, weighted by the level.
  int GetAIFireRing();
  /// Two tournament draws, x then y, subtracted from the stored view angles.
  void CalculatingRecoil();

 protected:
  void Awake() override;
  void Update() override;

 private:
  void DragStep();
  void AITail();
  void SetGunAimBool(bool aim);
  void SetUIRaycasterEnabled(bool enabled);
  void StopBreathing();
  void StartAimSequence(bool isAI);

  PlayerGamingStatus m_gamingStatus = PlayerGamingStatus::Wait;
  int m_life = 100;
  engine::Ref<ShootingGun> m_gunController;
  engine::Ref<ShootingRedDot> m_redDot;
  engine::Ref<engine::GameObject> cameraView_;
  engine::Ref<engine::GameObject> gunRoot_;
  engine::Ref<ShootingBullet> currentFireBullet_;
  FireDataPtr m_fireData;
  bool m_isSlowMotion = false;
  bool m_isAIControl = false;
  // any canvas of the world: its presence means the event system exists
  mutable engine::Ref<engine::Component> uiCanvas_;
  // ray-cast storage reused by every solution (one is computed per aiming frame)
  std::vector<engine::RaycastHit> hits_;
  std::vector<engine::RaycastHit> sorted_;
};
