/*
 * Drives a shooter's turn as a state machine: SetGamingStatus runs a status's entry actions and
 * raises its event, while Update watches for the condition that leaves it. A player's turn goes
 * from Wait through ToAim, Aim, Fire, BulletFly, ShowHitPos and LoadBullet back to Wait; an AI
 * turn enters at Aim and skips ShowHitPos. The player's shot is solved by a ray from the camera,
 * the AI's by a weighted ring draw, and both replace m_fireData. ResetPlayer stops all sequences,
 * so whatever must outlive a reset has to start after it.
 */
#include "shooting/shooting_player_controller.h"

#include <cstdio>
#include <string>

#include "app/save_manager.h"
#include "audio/sound_manager.h"
#include "audio/vok_audio.h"
#include "engine/animation.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/world.h"
#include "match/game_controller.h"
#include "match/game_level.h"
#include "match/magistrate.h"
#include "shooting/camera_controller.h"
#include "shooting/gun_to_aim_tween.h"
#include "shooting/shooting_bullet.h"
#include "shooting/shooting_gun.h"
#include "shooting/shooting_red_dot.h"
#include "shooting/shooting_target.h"
#include "shooting/shooting_target_setting.h"
#include "shooting/shooting_wind.h"
#include "toolkit/vok_tween_runtime.h"

namespace {

// Not a range limit, since the ray is normalised later: it sets how stiff the aim is against wind.
// Doubling it would halve the deflection.
constexpr float kRayLength = 200.0f;    // the forward vector is scaled before the wind is added
constexpr float kMissDistance = 50.0f;  // world units from the camera
constexpr float kViewLimit = 15.0f;     // degrees either way, yaw and pitch
constexpr float kTurnRate = 0.3f;       // degrees per second per unit of changeValue
constexpr float kDragReferenceWidth = 512.0f;
constexpr float kRaiseSeconds = 0.4f;
constexpr float kZoomSeconds = 0.7f;
constexpr float kPlayerZoom = 8.0f;
constexpr float kGunCameraZoom = 14.0f;
constexpr float kSightTweenSeconds = 0.35f;
// At this scale a projectile of 525 units per second covers about half a unit per real second,
// until its own ramp speeds time up.
constexpr float kSlowMotionScale = 0.001f;
constexpr float kHitViewDistance = 3.0f;
constexpr float kHitViewSeconds = 2.0f;

Vok_TweenRuntime* RuntimeOn(engine::Component* component) {
  return component ? component->gameObject().GetComponent<Vok_TweenRuntime>() : nullptr;
}

std::string FormatFloat(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
  return buffer;
}

// A template index read from the save store; out of range arms the first template.
size_t ChoiceIndex(const char* key, size_t count) {
  // Needs a count of at least 1: index 0 is the fallback, so callers test for an empty list first.
  const int32_t stored = SaveManager::Load(key);
  if (stored < 0 || static_cast<size_t>(stored) >= count) {
    engine::Log::Error(std::string("Saved ") + key + " " + std::to_string(stored) + " is outside the " +
                       std::to_string(count) + " templates; arming the first");
    return 0;
  }
  return static_cast<size_t>(stored);
}

}  // namespace

// ---------------------------------------------------------------- properties

ShootingGun* ShootingPlayerController::gunController() const { return m_gunController.get(); }
ShootingRedDot* ShootingPlayerController::redDot() const { return m_redDot.get(); }
ShootingBullet* ShootingPlayerController::currentFireBullet() const { return currentFireBullet_.get(); }

engine::Transform* ShootingPlayerController::cameraView() const {
  return cameraView_ ? &cameraView_->transform() : nullptr;
}

engine::Transform* ShootingPlayerController::gunRoot() const { return gunRoot_ ? &gunRoot_->transform() : nullptr; }

float ShootingPlayerController::getAimValue() const {
  // Runs from 1 when aiming starts to 0 at aimTime and is not clamped: with an aimTime of 4, one
  // second in gives 0.75 and five seconds give -0.25.
  const float elapsed = static_cast<float>(world().time().time) - aimStartTime;
  return 1.0f - elapsed / aimTime;
}

bool ShootingPlayerController::isPlayerControlStatus() const {
  return m_gamingStatus == PlayerGamingStatus::Wait || m_gamingStatus == PlayerGamingStatus::ToAim ||
         m_gamingStatus == PlayerGamingStatus::Aim;
}

bool ShootingPlayerController::isRotateView() const {
  // The AI turns the view through AITail instead, so drag and recoil must not write the angles
  // during its turn.
  if (m_isAIControl) return false;
  switch (m_gamingStatus) {
    case PlayerGamingStatus::Load:
    case PlayerGamingStatus::Fire:
    case PlayerGamingStatus::BulletFly:
    case PlayerGamingStatus::ShowHitPos: return false;
    default: return true;
  }
}

// ---------------------------------------------------------------- set-up

void ShootingPlayerController::Awake() { Vok_ComponentSingletonObject<ShootingPlayerController>::Awake(); }

void ShootingPlayerController::Initialization() {
  if (m_gunCamera) m_gunCamera->gameObject().SetActive(true);
  cameraView_ = nullptr;
  gunRoot_ = nullptr;
  if (engine::Transform* view = transform().Find("CameraView")) {
    cameraView_ = &view->gameObject();
    if (engine::Transform* gun = view->Find("Gun")) gunRoot_ = &gun->gameObject();
  }
  InitializeWeapon();
  ResetPlayer();
}

void ShootingPlayerController::InitializeWeapon() {
  if (!gunRoot_) return;
  engine::World& w = world();
  if (m_gunController) w.Destroy(&m_gunController->gameObject());
  if (m_redDot) w.Destroy(&m_redDot->gameObject());
  // Cleared before the early returns below, so a failed arming leaves no reference to the old
  // weapon or sight.
  m_gunController = nullptr;
  m_redDot = nullptr;

  if (weapons.empty()) {
    engine::Log::Error("ShootingPlayerController has no weapon templates");
    return;
  }
  const engine::TemplateRef& weapon = weapons[ChoiceIndex("Weapon", weapons.size())];
  if (!weapon) return;
  engine::GameObject* gunObject = weapon->Instantiate(w, &gunRoot_->transform());
  // The mount alone decides the pose; any offset stored in the template's root is dropped.
  gunObject->transform().SetLocalEulerAngles(engine::Vec3(0));
  gunObject->transform().SetLocalPosition(engine::Vec3(0));
  ShootingGun* gun = gunObject->GetComponentInChildren<ShootingGun>(true);
  m_gunController = gun;
  if (!gun || redDots.empty()) return;

  const engine::TemplateRef& sight = redDots[ChoiceIndex("RedDot", redDots.size())];
  if (!sight || !gun->redDotPosition) return;
  engine::GameObject* sightObject = sight->Instantiate(w, &gun->redDotPosition->transform());
  sightObject->transform().SetLocalEulerAngles(engine::Vec3(0));
  sightObject->transform().SetLocalPosition(engine::Vec3(0));
  m_redDot = sightObject->GetComponentInChildren<ShootingRedDot>(true);
}

// ---------------------------------------------------------------- status

void ShootingPlayerController::SetGamingStatus(PlayerGamingStatus status) {
  // Stored before the entry actions because they depend on it: StartRotateView, for one, asks
  // isRotateView about the new status.
  m_gamingStatus = status;
  switch (status) {
    case PlayerGamingStatus::Wait:
      SetUIRaycasterEnabled(true);
      ResetPlayer();
      break;
    case PlayerGamingStatus::ToAim:
      if (!m_isAIControl) {
        SetUIRaycasterEnabled(false);
        SoundManager* sound = SoundManager::Instance.get();
        if (sound && sound->Sound && breatheAudio && breatheAudio->isActiveAndEnabled()) breatheAudio->Play();
      }
      break;
    case PlayerGamingStatus::Aim:
      // Takes the current pointer as the new reference, so movement made while the weapon was
      // being raised does not count as drag.
      if (!m_isAIControl) StartRotateView();
      break;
    case PlayerGamingStatus::Fire: StopBreathing(); break;
    case PlayerGamingStatus::BulletFly:
      // PlayerFire sets this flag before the status changes. AI shots leave it false and so start
      // at the running time scale.
      if (m_isSlowMotion) {
        world().SetTimeScale(kSlowMotionScale);
        if (m_mainCamera) m_mainCamera->fieldOfView = standardField;
        if (m_gunCamera) m_gunCamera->fieldOfView = standardField;
      }
      break;
    case PlayerGamingStatus::ShowHitPos: {
      if (m_fireData && !m_fireData->targets.empty()) {
        ShootingTarget* last = m_fireData->targets.back().get();
        CameraController* rig = CameraController::Instance.get();
        if (last && rig && m_mainCamera) {
          const engine::Vec3 at = last->transform().position();
          const engine::Vec3 towardsCamera = engine::math::Normalize(m_mainCamera->transform().position() - at);
          // Stops 3 units short of the target on the line to the camera: with the target at z = 30
          // and the camera at z = 20, the view goes to z = 27.
          rig->GoToPosition(at + towardsCamera * kHitViewDistance, engine::Quat(1, 0, 0, 0));
        }
      }
      // Must precede the wait, which counts game time: at the flight's top scale of 0.25 the two
      // seconds would last eight real ones.
      world().SetTimeScale(1);
      StartSequence(ShowHitPosition(kHitViewSeconds));
      break;
    }
    case PlayerGamingStatus::Load:
    case PlayerGamingStatus::LoadBullet: break;
  }
  // Raised last, so listeners find the entry actions done. Load and LoadBullet consist of this
  // event alone.
  onPlayerGamingStatusChange(status);
}

void ShootingPlayerController::ResetPlayer() {
  // Ends a raise or a hit view in progress; otherwise a cancelled ToAim would still wake up later
  // and switch the status to Aim.
  StopAllSequences();
  world().SetTimeScale(1);
  if (m_mainCamera) {
    // The zoom is switched off before the field of view is written, or a running tween could
    // overwrite the standard value on its next step.
    if (Vok_TweenRuntime* zoom = RuntimeOn(m_mainCamera.get())) zoom->SetEnabled(false);
    m_mainCamera->fieldOfView = standardField;
  }
  if (CameraController* rig = CameraController::Instance.get()) rig->GoToStartPosition();
  if (ShootingRedDot* sight = m_redDot.get(); sight && sight->lensMast) {
    if (Vok_TweenRuntime* mast = RuntimeOn(sight->lensMast.get())) {
      mast->SetEnabled(false);
      mast->PlayAtTime(0);
    }
  }
  if (m_gunCamera) {
    if (Vok_TweenRuntime* zoom = RuntimeOn(m_gunCamera.get())) zoom->SetEnabled(false);
    m_gunCamera->fieldOfView = standardField;
  }
  if (ShootingGun* gun = m_gunController.get()) {
    if (gunRoot_) gun->gameObject().transform().SetParent(&gunRoot_->transform(), false);
    if (GunToAimTween* tween = gun->gameObject().GetComponent<GunToAimTween>()) tween->ResetPoses();
  }
  StopBreathing();
  m_isSlowMotion = false;
  // Clearing the AI flag here hands view control back to the player, and ResetView after an AI
  // turn relies on it.
  m_isAIControl = false;
  m_gamingStatus = PlayerGamingStatus::Wait;  // silently: no status event
  onResetPlayer();
}

void ShootingPlayerController::Aim() {
  // An AI raise does not set the ToAim status, so a tap may arrive while the status is still Wait;
  // this test keeps it from starting a player's aim.
  if (m_isAIControl) return;
  if (CameraController* rig = CameraController::Instance.get()) rig->ResetPosition();
  SetGunAimBool(true);
  SetGamingStatus(PlayerGamingStatus::ToAim);
  StartSequence(ToAim(false));
}

void ShootingPlayerController::CancelAim() {
  StopAllSequences();
  // Entering Wait runs the full ResetPlayer, which restores cameras, weapon pose and time scale.
  SetGamingStatus(PlayerGamingStatus::Wait);
  SetGunAimBool(false);
}

// Only changes the status. The shot itself leaves in Update's Fire case, after the breathing has
// stopped and listeners have heard of Fire.
void ShootingPlayerController::Fire() { SetGamingStatus(PlayerGamingStatus::Fire); }

// ---------------------------------------------------------------- sequences

engine::Sequence ShootingPlayerController::ShowHitPosition(float waitTime) {
  co_await engine::WaitSeconds(waitTime);
  // The next Update sees LoadBullet and closes the round.
  SetGamingStatus(PlayerGamingStatus::LoadBullet);
}

engine::Sequence ShootingPlayerController::ToAim(bool isAI) {
  // This is where an AI turn takes control; it lasts until ResetPlayer clears the flag.
  m_isAIControl = isAI;
  // The sight's eye point: the weapon's eye plus the sight's own eye offset.
  auto bringSightToEye = [this](bool offCentre) {
    ShootingGun* gun = m_gunController.get();
    if (!gun) return;
    GunToAimTween* tween = gun->gameObject().GetComponent<GunToAimTween>();
    if (!tween) return;
    // Without an eye point the weapon's own origin is used. The sight's local offset is then added
    // as it stands, without being turned by the mount.
    engine::Vec3 eye = gun->viewOffset ? gun->viewOffset->transform().position() : gun->transform().position();
    if (ShootingRedDot* sight = m_redDot.get(); sight && sight->viewPosition)
      eye += sight->viewPosition->transform().localPosition();
    tween->Play(kSightTweenSeconds, m_gunCamera.get(), eye, offCentre);
  };
  auto playLoadSound = [this] {
    ShootingGun* gun = m_gunController.get();
    if (gun && Vok_AudioManager::Instance) Vok_AudioManager::Instance->Play(gun->loadBulletAudio);
  };

  if (!isAI) {
    bringSightToEye(false);
    if (ShootingRedDot* sight = m_redDot.get(); sight && sight->lensMast)
      if (Vok_TweenRuntime* mast = RuntimeOn(sight->lensMast.get())) mast->Play();
    playLoadSound();
    // The wait of 0.4 s outlasts the 0.35 s sight tween, so the zoom starts with the weapon
    // already at the eye.
    co_await engine::WaitSeconds(kRaiseSeconds);

    // These are fields of view, so a smaller number magnifies more: 8 for the main camera against
    // 14 for the gun camera.
    const float zoom = useMaxZoom ? maxZoom : kPlayerZoom;
    if (Vok_TweenRuntime* mainZoom = RuntimeOn(m_mainCamera.get())) {
      mainZoom->animationTime = kZoomSeconds;
      mainZoom->SetFirstTweenValue(standardField, zoom);
      mainZoom->Play();
    }
    if (Vok_TweenRuntime* gunZoom = RuntimeOn(m_gunCamera.get())) {
      gunZoom->SetFirstTweenValue(standardField, kGunCameraZoom);
      gunZoom->Play();
    }
    co_await engine::WaitSeconds(kZoomSeconds);
  } else {
    // The AI has no camera zoom. Its raise takes 0.4 + 0.4 = 0.8 s, against 0.4 + 0.7 = 1.1 s for
    // the player.
    co_await engine::WaitSeconds(kRaiseSeconds);
    bringSightToEye(true);
    playLoadSound();
    co_await engine::WaitSeconds(kRaiseSeconds);
  }
  SetGamingStatus(PlayerGamingStatus::Aim);
  // The clock starts only now, so raising and zooming use up none of aimTime or aiAimTime.
  aimStartTime = static_cast<float>(world().time().time);
}

// ---------------------------------------------------------------- firing

void ShootingPlayerController::PlayerFire() {
  // Solved afresh at the moment of firing, since the view, the wind or a target may have changed
  // since the last aiming frame.
  m_fireData = GetFrieData();
  ShootingGun* gun = m_gunController.get();
  // Null when there is no weapon or it launched nothing; the BulletFly case then moves on at once.
  currentFireBullet_ = gun ? gun->Fire(m_fireData) : nullptr;
  // Must be set before the BulletFly status, which reads it to slow time; the same flag later
  // selects the hit view.
  m_isSlowMotion = true;
  // A copy: a listener may replace m_fireData (a re-entrant solution) while the event runs.
  const FireDataPtr shot = m_fireData;
  onFire(shot);
  // The kick comes after the solution and the launch, so it cannot alter the shot just fired.
  CalculatingRecoil();
}

// Leaves m_isSlowMotion alone, so an AI shot goes from BulletFly straight to LoadBullet without
// the hit view.
void ShootingPlayerController::AIFire() {
  m_fireData = GetBattleFireData();
  ShootingGun* gun = m_gunController.get();
  currentFireBullet_ = gun ? gun->Fire(m_fireData) : nullptr;
  const FireDataPtr shot = m_fireData;
  onFire(shot);
  CalculatingRecoil();
}

void ShootingPlayerController::AIAim() {
  // Seconds of aiming before the AI fires, counted from the end of its raise.
  aiAimTime = world().random().Range(2.0f, 7.0f);
  StartAimSequence(true);
}

void ShootingPlayerController::StartAimSequence(bool isAI) { StartSequence(ToAim(isAI)); }

// ---------------------------------------------------------------- the per-frame step

void ShootingPlayerController::Update() {
  engine::World& w = world();
  // Without a referee (a practice scene) nothing gates the shooter.
  if (Magistrate* referee = Magistrate::Instance.get()) {
    if (referee->GameEnded() || !referee->GameStarted()) return;
  }
  // A paused game takes no input and changes no status.
  if (w.timeScale() == 0) return;
  const engine::Input& input = w.input();

  switch (m_gamingStatus) {
    case PlayerGamingStatus::Load: SetGamingStatus(PlayerGamingStatus::Wait); break;
    case PlayerGamingStatus::Wait:
      if (input.PointerWentDown() && !PointerOverUI()) Aim();
      break;
    case PlayerGamingStatus::ToAim:
      // Letting go during the raise calls the shot off, whereas letting go in Aim fires it.
      // Entering Wait also stops the ToAim sequence.
      if (input.PointerWentUp()) {
        SetGamingStatus(PlayerGamingStatus::Wait);
        SetGunAimBool(false);
      }
      if (PointerOverUI()) SetGamingStatus(PlayerGamingStatus::Wait);
      break;
    case PlayerGamingStatus::Aim:
      if (!m_isAIControl) {
        // Called for its side effect: m_fireData holds a current solution on each aiming frame.
        // PlayerFire solves again for the real shot.
        GetFrieData();
        const float aimed = static_cast<float>(w.time().time) - aimStartTime;
        if (aimed >= aimTime || input.PointerWentUp()) SetGamingStatus(PlayerGamingStatus::Fire);
      } else {
        ShootingTargetSetting* rig = nullptr;
        if (GameController* game = GameController::instance().get()) rig = game->targetSetting().get();
        engine::Transform* moving = rig ? rig->moveTran() : nullptr;
        if (ShootingGun* gun = m_gunController.get(); gun && moving) gun->transform().LookAt(moving->position());
        const float aimed = static_cast<float>(w.time().time) - aimStartTime;
        if (aimed >= aiAimTime) SetGamingStatus(PlayerGamingStatus::Fire);
      }
      break;
    case PlayerGamingStatus::Fire:
      if (m_isAIControl)
        AIFire();
      else
        PlayerFire();
      // Comes after the launch, because entering BulletFly reads the slow-motion flag that
      // PlayerFire sets.
      SetGamingStatus(PlayerGamingStatus::BulletFly);
      break;
    case PlayerGamingStatus::BulletFly: {
      // A weapon that launched nothing has no flight to wait for.
      ShootingBullet* bullet = currentFireBullet_.get();
      if (!bullet || bullet->isHit())
        SetGamingStatus(m_isSlowMotion ? PlayerGamingStatus::ShowHitPos : PlayerGamingStatus::LoadBullet);
      break;
    }
    // Left by the ShowHitPosition sequence, not by polling.
    case PlayerGamingStatus::ShowHitPos: break;
    case PlayerGamingStatus::LoadBullet:
      SetGamingStatus(PlayerGamingStatus::Wait);
      ResetPlayer();
      // Has to follow ResetPlayer: while the AI flag is set ResetView returns early, and the
      // player's stored angles would not come back after an AI turn.
      ResetView();
      // Firing slows this animator to 0.125, so normal speed is restored for the next turn.
      if (ShootingGun* gun = m_gunController.get(); gun && gun->ControllingAnimator)
        gun->ControllingAnimator->speed = 1;
      // Kept last because ResetPlayer stops every sequence, and would also end an aim that begins
      // during NextRound.
      if (GameController* game = GameController::instance().get()) game->NextRound();
      break;
  }

  // Tests the status as the switch left it, so a press that has just begun the aim also sets the
  // drag reference in this frame.
  if (isPlayerControlStatus()) {
    if (input.PointerWentDown() && !PointerOverUI()) StartRotateView();
    if (m_gamingStatus == PlayerGamingStatus::Aim && input.PointerHeld()) DragStep();
  }
  AITail();
}

void ShootingPlayerController::AITail() {
  if (!m_isAIControl) return;
  // During these two statuses the camera follows the flight or shows the hit, so the AI's tracking
  // stays out of the way.
  if (m_gamingStatus == PlayerGamingStatus::BulletFly || m_gamingStatus == PlayerGamingStatus::ShowHitPos) return;
  ShootingTargetSetting* rig = nullptr;
  if (GameController* game = GameController::instance().get()) rig = game->targetSetting().get();
  engine::Transform* moving = rig ? rig->moveTran() : nullptr;
  if (m_mainCamera && moving) m_mainCamera->transform().LookAt(moving->position());
  // Only the transforms are levelled; rotateViewX and rotateViewY keep the player's angles for
  // ResetView to restore.
  if (cameraView_) cameraView_->transform().SetLocalRotation(engine::Quat(1, 0, 0, 0));
  transform().SetLocalRotation(engine::Quat(1, 0, 0, 0));
}

// ---------------------------------------------------------------- drag-to-turn

void ShootingPlayerController::StartRotateView() {
  if (!isRotateView()) return;
  const engine::Vec2 p = world().input().PointerPosition();
  inputMousePosition = engine::Vec3(p.x, p.y, 0);
  changeValue = engine::Vec3(0);
}

void ShootingPlayerController::DragStep() {
  engine::World& w = world();
  // Makes a drag count by its share of the screen width: at 1024 pixels s is 0.5, so 40 pixels
  // give a delta of 40 * 0.5 * 0.5 = 10, the same as 20 pixels at 512.
  const float s = kDragReferenceWidth / static_cast<float>(w.screen().width);
  const engine::Vec2 p = w.input().PointerPosition();
  const engine::Vec3 now(p.x, p.y, 0);
  const engine::Vec3 delta = (now - inputMousePosition) * s * 0.5f;
  inputMousePosition = now;
  RotateView(delta);
}

void ShootingPlayerController::RotateView(engine::Vec3 rotateSpeed) {
  if (!isRotateView()) return;
  const float dt = world().time().deltaTime;
  // Deltas add up from the press, so the pointer works like a joystick: its distance from the
  // start sets the turning speed, and holding it still keeps turning. A changeValue.x of 100 turns
  // 30 degrees per second.
  changeValue += rotateSpeed;
  rotateViewX += changeValue.x * dt * kTurnRate;
  // Screen y grows upwards and a negative pitch looks up: dragging up turns the view up.
  rotateViewY -= changeValue.y * dt * kTurnRate;
  rotateViewX = engine::math::Clamp(rotateViewX, -kViewLimit, kViewLimit);
  rotateViewY = engine::math::Clamp(rotateViewY, -kViewLimit, kViewLimit);
  // Pitch goes on the view and yaw on the body; keeping them on separate objects stops the view
  // from rolling.
  if (cameraView_) cameraView_->transform().SetLocalEulerAngles(engine::Vec3(rotateViewY, 0, 0));
  transform().SetLocalEulerAngles(engine::Vec3(0, rotateViewX, 0));
}

void ShootingPlayerController::ResetView() {
  if (!isRotateView()) return;
  // Does not centre the view: it sends the stored angles through RotateView, which clamps them and
  // writes them to the transforms.
  RotateView(engine::Vec3(0));
}

bool ShootingPlayerController::PointerOverUI() const {
  // The event system is a world service made on first use; every canvas makes it when it wakes.
  // Without a canvas there is no event system, and asking through EventSystem::Of would make one.
  engine::World& w = world();
  if (!uiCanvas_) {
    uiCanvas_ = w.FindObjectOfType<engine::ui::Canvas>(true);  // the scan runs only until one is found
    if (!uiCanvas_) return false;
  }
  return engine::ui::EventSystem::Of(w).IsPointerOverUI();
}

// ---------------------------------------------------------------- helpers

void ShootingPlayerController::SetGunAimBool(bool aim) {
  ShootingGun* gun = m_gunController.get();
  if (gun && gun->ControllingAnimator) gun->ControllingAnimator->SetBool("Aim", aim);
}

void ShootingPlayerController::SetUIRaycasterEnabled(bool enabled) {
  Magistrate* referee = Magistrate::Instance.get();
  if (referee && referee->UIRaycaster) referee->UIRaycaster->SetEnabled(enabled);
}

void ShootingPlayerController::StopBreathing() {
  if (breatheAudio) breatheAudio->Stop();
}

// ---------------------------------------------------------------- shot solution

FireDataPtr ShootingPlayerController::GetFrieData() {
  // A new record for each solution, so one already handed to a projectile or listener is not
  // changed by later aiming.
  auto data = std::make_shared<FireData>();
  m_fireData = data;
  data->firePlayer = this;
  ShootingGun* gun = m_gunController.get();
  if (gun && gun->firePosition) data->firePosition = gun->firePosition->transform().position();

  engine::Camera* camera = m_mainCamera.get();
  // Without a camera the record has no path points, and ShootingBullet::Update treats an empty
  // path as already flown.
  if (!camera) return data;
  engine::World& w = world();
  // The ray starts at the eye while the projectile starts at the muzzle; the two meet at the
  // solved points.
  const engine::Vec3 origin = camera->transform().position();
  const engine::Vec3 forward = camera->transform().forward();
  const engine::Vec3 missPoint = origin + forward * kMissDistance;

  engine::Vec3 direction = forward * kRayLength;
  if (GameController* game = GameController::instance().get()) {
    if (const std::shared_ptr<ShootingWind>& wind = game->gameWind()) {
      float resistance = 0;
      // Read from the template's prototype, because the projectile of this shot does not exist
      // yet.
      if (gun && gun->bulletPref)
        if (ShootingBullet* bullet = gun->bulletPref->PrototypeComponent<ShootingBullet>(w);
            bullet && bullet->windResistance)
          resistance = bullet->windResistance->value;
      // Example: a sideways unit wind of intensity 5 against resistance 40 adds 5 * 0.6 = 3 across
      // a forward length of 200, which bends the shot by about 0.86 degrees, or 0.75 units at a
      // distance of 50.
      direction = direction + wind->direction * wind->intensity * (1.0f - resistance / 100.0f);
    }
  }

  const engine::Ray ray{origin, engine::math::Normalize(direction)};
  engine::physics::RaycastAll(w, ray, hits_);
  if (hits_.empty()) {
    data->targetPositions.push_back(missPoint);
    return data;
  }

  // Stable insertion by distance: each hit goes before the first sorted one strictly farther.
  sorted_.clear();
  for (const engine::RaycastHit& hit : hits_) {
    // Measured from the camera, where the ray starts. The walk below depends on near-to-far order
    // to know what blocks what.
    const float d = glm::distance(hit.point, origin);
    auto at = sorted_.begin();
    while (at != sorted_.end() && glm::distance(at->point, origin) <= d) ++at;
    sorted_.insert(at, hit);
  }

  bool passThrough = false;
  for (const engine::RaycastHit& hit : sorted_) {
    ShootingTarget* target = hit.collider ? hit.collider->gameObject().GetComponent<ShootingTarget>() : nullptr;
    if (target) {
      // targets and targetPositions grow together here, and scenery is added only to an empty
      // path, so targets[i] always belongs to targetPositions[i].
      data->targets.emplace_back(target);
      // Kept in the target's local space, so the point travels with a moving target during the
      // flight; scenery and miss points are world positions.
      data->targetPositions.push_back(target->transform().InverseTransformPoint(hit.point));
      // Rings add up over the punctured targets: passing through a 9 and stopping in a 10 scores
      // 19.
      data->ring += target->GetRing(hit.point);
      if (target->isPuncture) {
        passThrough = true;
        continue;
      }
      return data;
    }
    // Scenery behind a puncturable target does not end the path.
    if (!data->targetPositions.empty()) continue;
    engine::Vec3 p = hit.point;
    // Distant scenery is drawn in along the same line, so a wall struck at 80 units gives a path
    // point at 50.
    if (glm::distance(p, origin) > kMissDistance)
      p = origin + engine::math::Normalize(hit.point - origin) * kMissDistance;
    data->targetPositions.push_back(p);
    return data;
  }
  // Only punctured targets need no further point: the flight ends at the last of them.
  if (passThrough) return data;
  data->targetPositions.push_back(missPoint);
  return data;
}

void ShootingPlayerController::CalculatingRecoil() {
  rotateViewX -= Magistrate::ZobrixRandom(-0.525f, 0.525f);
  // Negative pitch looks up, so subtracting a positive amount kicks the view upwards, while the
  // yaw kick may go either way.
  rotateViewY -= Magistrate::ZobrixRandom(0.525f, 1.25f);
  // Called from Update the status is still Fire, so this returns early; the kick waits in the
  // stored angles until the view may turn again.
  ResetView();
}

int ShootingPlayerController::GetAIFireRing() {
  float level = 0;
  if (GameController* game = GameController::instance().get(); game && game->gameLevel)
    level = static_cast<float>(game->gameLevel->levelID());
  // The weight of 12 grows with the level while the others shrink. Level 0 gives about 0.67, 1.67,
  // 1.29 and 1 for rings 12, 10, 9 and 8, a 14 percent chance of a 12; level 10 makes that about
  // 90 percent.
  const float w12 = (2 * level + 8) / 12;
  const float w10 = 10 / (level * level + 6);
  const float w9 = 9 / (level * level + 7);
  const float w8 = 8 / (level * level + 8);
  const float total = w8 + w9 + w10 + w12;
  const float r = world().random().Range(0.0f, total);
  engine::Log::Debug("Total:" + FormatFloat(total) + "  Pro:" + FormatFloat(r));
  // The weights are stacked down from total. At level 0, with a total near 4.62, a draw of 4.2
  // gives 12, 3 gives 10, 1.5 gives 9 and 0.5 gives 8.
  if (r > total - w12) return 12;
  if (r > total - w12 - w10) return 10;
  if (r > total - w12 - w10 - w9) return 9;
  if (r > total - w12 - w10 - w9 - w8) return 8;
  // Left for a draw at the very bottom of the range, such as exactly 0.
  return 7;
}

FireDataPtr ShootingPlayerController::GetBattleFireData() {
  auto data = std::make_shared<FireData>();
  m_fireData = data;
  data->firePlayer = this;
  if (ShootingGun* gun = m_gunController.get(); gun && gun->firePosition)
    data->firePosition = gun->firePosition->transform().position();

  std::vector<ShootingTarget*> candidates;
  if (GameController* game = GameController::instance().get())
    if (ShootingTargetSetting* rig = game->targetSetting().get())
      candidates = rig->gameObject().GetComponentsInChildren<ShootingTarget>(false);
  const int ring = GetAIFireRing();  // drawn even when there is nothing to aim at
  for (ShootingTarget* target : candidates) {
    const engine::Vec3 p = target->GetRingPosition(ring);
    engine::Log::Debug("AIFireRing:" + std::to_string(ring));
    // A zero position counts as no place for this ring on that target, and the next candidate is
    // tried.
    if (engine::math::Approximately(p, engine::Vec3(0))) continue;
    data->targets.emplace_back(target);
    data->targetPositions.push_back(target->transform().InverseTransformPoint(p));
    // Assigned rather than added, because the loop stops at the first target that offers the ring.
    // Neither wind nor a ray is involved, so the drawn ring stands as the score.
    data->ring = ring;
    break;
  }
  // If no candidate offered the ring, the record leaves with no points and a projectile flying it
  // finishes at once.
  return data;
}
