// The shooter controller: arming, the status machine and its events, the aim-in, auto-fire,
// drag-to-turn, the UI guard and a whole shot through to the next round.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/save_manager.h"
#include "engine/expect_near.h"
#include "engine/store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "match/magistrate.h"
#include "shooter_fixture.h"

namespace {

using engine::Vec3;
using shooter_test::Range;

// The status value itself is the index into the table, with no bounds check. The names must
// therefore stay in the enum's numeric order, and a new status needs its name added at the
// matching place before any test logs it.
const char* Name(PlayerGamingStatus s) {
  static const char* names[] = {"Load", "Wait", "ToAim", "Aim", "Fire", "BulletFly", "ShowHitPos", "LoadBullet"};
  return names[static_cast<int>(s)];
}

// Records the shooter's events in the order they are raised.
struct EventLog {
  // Status changes, resets and shots share this one list, so a test can check the order between
  // different kinds of event and not only how often each occurred.
  std::vector<std::string> lines;
  // The handlers capture this, so a log must stay at one address while the shooter can still raise
  // events; copying or moving it would leave them writing to the old object. Events raised before
  // construction are not recorded.
  explicit EventLog(ShootingPlayerController& shooter) {
    shooter.onPlayerGamingStatusChange.Subscribe([this](PlayerGamingStatus s) { lines.push_back(Name(s)); });
    shooter.onResetPlayer.Subscribe([this] { lines.push_back("reset"); });
    shooter.onFire.Subscribe([this](const FireDataPtr&) { lines.push_back("fire"); });
  }
  // The match is exact and case matters: "fire" counts shots raised through onFire, while "Fire"
  // counts entries into the status of that name.
  int Count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
};

// Uses the default Range, which has already armed the shooter by the time its constructor returns.
// The checks follow the chain from view to gun root to gun to sight, because each link is the
// parent the next one hangs from.
TEST(ShooterArmingTest, InitialisationArmsTheSavedChoiceUnderTheViewChildren) {
  Range range;
  ShootingPlayerController& shooter = *range.shooter;
  ASSERT_TRUE(shooter.cameraView());
  ASSERT_TRUE(shooter.gunRoot());
  EXPECT_EQ(shooter.gunRoot()->gameObject().name(), "Gun");
  ASSERT_TRUE(shooter.gunController());
  EXPECT_EQ(shooter.gunController()->transform().parent(), shooter.gunRoot());
  ASSERT_TRUE(shooter.redDot());
  EXPECT_EQ(&shooter.redDot()->transform().parent()->gameObject(), shooter.gunController()->redDotPosition.get());
  EXPECT_EQ(shooter.gamingStatus(), PlayerGamingStatus::Wait);
  EXPECT_FLOAT_EQ(range.mainCamera->fieldOfView, 45);
}

// Passing false leaves initialisation to the test, so the bad indexes are in the store before the
// shooter reads them. One is too high and the other negative, which covers both ends of the range
// check.
TEST(ShooterArmingTest, ASavedIndexOutsideTheTemplatesArmsTheFirstAndKeepsTheValue) {
  Range range(0, false);
  range.world.store().SetInt("Weapon", 7);
  range.world.store().SetInt("RedDot", -2);
  // Clearing the records first makes the count below cover this one initialisation only.
  engine::Log::ClearRecords();
  range.shooter->Initialization();
  EXPECT_TRUE(range.shooter->gunController());
  EXPECT_TRUE(range.shooter->redDot());
  EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error, "Weapon"), 1u);
  // The fallback applies to what is armed, not to what is stored: 7 and -2 must still be readable
  // afterwards, so the correction is never written back.
  EXPECT_EQ(SaveManager::Load("Weapon"), 7);
  EXPECT_EQ(SaveManager::Load("RedDot"), -2);
}

TEST(ShooterArmingTest, ReArmingReplacesTheWeaponAndSight) {
  Range range;
  engine::Ref<ShootingGun> oldGun = range.shooter->gunController();
  engine::Ref<ShootingRedDot> oldSight = range.shooter->redDot();
  range.shooter->InitializeWeapon();
  // The old objects are checked after a frame has run, so the test does not depend on destruction
  // being immediate.
  range.Step();
  EXPECT_FALSE(oldGun);
  EXPECT_FALSE(oldSight);
  ASSERT_TRUE(range.shooter->gunController());
  // Exactly one of each must remain in the world. A valid new gun alone would not reveal an old
  // one left standing beside it.
  EXPECT_EQ(range.world.FindObjectsOfType<ShootingGun>().size(), 1u);
  EXPECT_EQ(range.world.FindObjectsOfType<ShootingRedDot>().size(), 1u);
}

// The world is put together by hand because Range supplies the view children. A weapon template is
// still given, so the only reason for the missing gun is the missing view.
TEST(ShooterArmingTest, WithoutACameraViewChildThereIsNoWeapon) {
  engine::World world;
  auto* shooter = world.CreateObject("Shooter")->AddComponent<ShootingPlayerController>();
  shooter->weapons = {shooter_test::WeaponTemplate(shooter_test::BulletTemplate())};
  shooter->Initialization();
  EXPECT_FALSE(shooter->gunRoot());
  EXPECT_FALSE(shooter->gunController());
}

// The shooter is already in Wait here, so this also shows that setting the same status again is
// not filtered out: the reset and the announcement both happen. ResetPlayer called directly raises
// the reset without any status event.
TEST(ShooterStatusTest, EnteringWaitResetsFirstThenAnnounces) {
  Range range;
  EventLog log(*range.shooter);
  range.shooter->SetGamingStatus(PlayerGamingStatus::Wait);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"reset", "Wait"}));
  log.lines.clear();
  range.shooter->ResetPlayer();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"reset"}));
}

// The log is attached after the status is forced to Load, so it holds only what the single frame
// produces. Load reaches Wait by the ordinary entry, with the reset coming first.
TEST(ShooterStatusTest, LoadMovesToWaitOnTheFirstFrame) {
  Range range;
  range.shooter->SetInitialGamingStatus(PlayerGamingStatus::Load);
  EventLog log(*range.shooter);
  range.Step();
  EXPECT_EQ(range.shooter->gamingStatus(), PlayerGamingStatus::Wait);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"reset", "Wait"}));
}

TEST(ShooterAimTest, ReleasingDuringTheAimInReturnsToWaitUnzoomedWithoutAShot) {
  Range range;
  EventLog log(*range.shooter);
  range.pointer().Press(range.centre());
  range.Step();
  ASSERT_EQ(range.shooter->gamingStatus(), PlayerGamingStatus::ToAim);
  EXPECT_TRUE(range.shooter->gunController()->ControllingAnimator->GetBool("Aim"));
  // 40 frames are about 0.67 s. That is beyond the 0.4 s raise but well short of the 1.1 s at
  // which Aim would begin, so the release lands in the middle of the zoom.
  range.Step(40);  // past the raise, into the zoom
  EXPECT_LT(range.mainCamera->fieldOfView, 45);
  engine::Transform& gun = range.shooter->gunController()->transform();
  EXPECT_GT(glm::length(gun.localPosition()), 0.01f);  // the sight was brought to the eye
  range.pointer().Release();
  range.Step();
  EXPECT_EQ(range.shooter->gamingStatus(), PlayerGamingStatus::Wait);
  ExpectNear(gun.localPosition(), Vec3(0));  // lowered
  ExpectNear(gun.localEulerAngles(), Vec3(0));
  EXPECT_FLOAT_EQ(range.mainCamera->fieldOfView, 45);
  EXPECT_FLOAT_EQ(range.gunCamera->fieldOfView, 45);
  EXPECT_FALSE(range.shooter->gunController()->ControllingAnimator->GetBool("Aim"));
  // Two seconds is longer than the whole 1.1 s aim-in. If the release had only changed the status
  // and left the sequence running, it would have zoomed and entered Aim by now.
  range.Step(120);  // the stopped aim-in never reaches Aim
  EXPECT_EQ(range.shooter->gamingStatus(), PlayerGamingStatus::Wait);
  EXPECT_FLOAT_EQ(range.mainCamera->fieldOfView, 45);
  EXPECT_EQ(log.Count("fire"), 0);
  EXPECT_EQ(log.Count("Aim"), 0);
}

// mainField is the main camera's field of view once the zoom is complete. The gun camera has no
// column here because it ends at 14 in both cases.
struct ZoomCase {
  bool maxZoom;
  float mainField;
};

class ShooterZoomTest : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ShooterZoomTest, TheAimInZoomsBothCameras) {
  Range range;
  range.shooter->useMaxZoom = GetParam().maxZoom;
  range.PressAndAim();
  // Another half second in Aim shows that the fields of view stay at their end values instead of
  // drifting or being reset.
  range.Step(30);
  EXPECT_NEAR(range.mainCamera->fieldOfView, GetParam().mainField, 1e-3f);
  EXPECT_NEAR(range.gunCamera->fieldOfView, 14, 1e-3f);
  // 1.1 s of aim-in: 0.4 s raise, 0.7 s zoom.
  EXPECT_NEAR(range.shooter->aimStartTime, 1.1f + 1.0f / 60, 1.5f / 60);
}

// Starting from a field of 45, the booster narrows the main camera to 3.25 and without it the zoom
// stops at 8.
INSTANTIATE_TEST_SUITE_P(Boosters, ShooterZoomTest, ::testing::Values(ZoomCase{true, 3.25f}, ZoomCase{false, 8}));

// The pointer is never released, so the shot can only come from the timer. The aim value runs down
// to about 0 at the 12 second mark and is not clamped: half a second later it is negative.
TEST(ShooterAimTest, HoldingFiresByItselfAfterTheAimTime) {
  Range range;
  EventLog log(*range.shooter);
  range.PressAndAim();
  const double aimStart = range.world.time().time;
  ASSERT_TRUE(range.StepUntil([&] { return log.Count("fire") == 1; }, 1000));
  EXPECT_NEAR(range.world.time().time - aimStart, 12.0, 1.5 / 60);
  EXPECT_NEAR(range.shooter->getAimValue(), 0, 0.01f);
  range.Step(30);
  EXPECT_LT(range.shooter->getAimValue(), 0);
}

TEST(ShooterAimTest, TheSolutionIsRecomputedEveryAimingFrame) {
  Range range;
  range.PressAndAim();
  range.Step();
  const FireDataPtr first = range.shooter->fireData();
  range.Step();
  ASSERT_TRUE(range.shooter->fireData());
  // A different pointer means that a new solution object was stored, not that the previous one was
  // updated in place. Code that keeps an older FireDataPtr therefore does not see later frames
  // through it.
  EXPECT_NE(range.shooter->fireData(), first);
}

// The drag sets a turning rate, not an angle. 100 pixels of 1024 give 100 / 1024 * 256 = 25, and
// 25 * 0.3 is 7.5 degrees per second, or 0.125 degrees in one frame. The pointer then rests at its
// offset and the view keeps turning.
TEST(ShooterDragTest, AHundredPixelsRightOnA1024ScreenTurnsAtSevenAndAHalfDegreesPerSecond) {
  Range range;
  range.PressAndAim();
  const float yaw0 = range.shooter->rotateViewX;
  range.pointer().Move(range.centre() + engine::Vec2(100, 0));
  range.Step();
  EXPECT_FLOAT_EQ(range.shooter->changeValue.x, 25);
  EXPECT_NEAR(range.shooter->rotateViewX - yaw0, 25 * 0.3f / 60, 1e-5f);
  range.Step(59);  // one second in all
  EXPECT_NEAR(range.shooter->rotateViewX - yaw0, 7.5f, 1e-3f);
  // Two more seconds at 7.5 degrees each would bring the yaw to 22.5, so the exact 15 shows the
  // limit at work. The stored yaw is applied to the player's own transform, while pitch goes to
  // the camera view.
  range.Step(120);
  EXPECT_FLOAT_EQ(range.shooter->rotateViewX, 15);
  EXPECT_NEAR(range.shooter->transform().localEulerAngles().y, 15, 1e-3f);
}

TEST(ShooterDragTest, DraggingUpTurnsThePitchUpToItsLimit) {
  Range range;
  range.PressAndAim();
  range.pointer().Move(range.centre() + engine::Vec2(0, 100));
  range.Step(150);
  // The stored pitch falls as the player looks up and stops at -15. The sine of 15 degrees is
  // about 0.26, hence the bound of 0.2 on the view's upward component.
  EXPECT_FLOAT_EQ(range.shooter->rotateViewY, -15);
  // A negative pitch looks up.
  EXPECT_GT(range.shooter->cameraView()->forward().y, 0.2f);
}

TEST(ShooterDragTest, ATouchStartingOnTheInterfaceNeitherAimsNorDrags) {
  Range range;
  {
    engine::BuildScope build(range.world);
    engine::GameObject* canvasObject = engine::ui::CreateUIObject(range.world, "Canvas");
    canvasObject->AddComponent<engine::ui::Canvas>();
    canvasObject->AddComponent<engine::ui::GraphicRaycaster>();
    engine::GameObject* button = engine::ui::CreateUIObject(range.world, "Button", &canvasObject->transform());
    // The button is centred and 400 units on each side, so the press at the screen centre falls on
    // it.
    engine::ui::RectTransformOf(*button).Place({0.5f, 0.5f}, {0, 0}, {400, 400});
    button->AddComponent<engine::ui::Image>();
  }
  range.Step();
  // A marker value: starting a drag would overwrite it, so finding it unchanged below proves that
  // the press was turned away before any drag began.
  range.shooter->changeValue = Vec3(3, 0, 0);
  range.pointer().Press(range.centre());
  range.Step();
  EXPECT_EQ(range.shooter->gamingStatus(), PlayerGamingStatus::Wait);
  ExpectNear(range.shooter->changeValue, {3, 0, 0});  // StartRotateView did not run
  EXPECT_FLOAT_EQ(range.mainCamera->fieldOfView, 45);
}

TEST(ShooterDragTest, NoEventSystemMeansNoInterfaceUnderThePointer) {
  Range range;
  EXPECT_FALSE(range.shooter->PointerOverUI());
  // Confirms that the range has no canvas of its own. The answer above therefore comes from there
  // being no interface at all, not from a raycast that happened to miss one.
  EXPECT_EQ(range.world.FindObjectOfType<engine::ui::Canvas>(true), nullptr);
}

// Follows the status machine through one complete round. Release leads to Fire on the next frame
// and BulletFly on the one after, then ShowHitPos, LoadBullet and back to Wait. Zoom, time scale,
// animator speed and camera control are each checked where they change and again where they are
// restored.
TEST(ShooterShotTest, AWholeShotThroughHitViewToTheNextRound) {
  Range range;
  shooter_test::AddTarget(range.world, {0, 0, 30});
  EventLog log(*range.shooter);
  range.PressAndAim();
  range.pointer().Release();
  range.Step();
  EXPECT_EQ(range.shooter->gamingStatus(), PlayerGamingStatus::Fire);
  range.Step();
  EXPECT_EQ(range.shooter->gamingStatus(), PlayerGamingStatus::BulletFly);
  // Once the bullet flies, game time runs at a thousandth of its normal speed, while the zoom has
  // already been dropped. Both have to hold in the same frame.
  EXPECT_FLOAT_EQ(range.world.timeScale(), 0.001f);
  EXPECT_FLOAT_EQ(range.mainCamera->fieldOfView, 45);
  EXPECT_TRUE(range.shooter->isSlowMotion());
  ASSERT_TRUE(range.shooter->currentFireBullet());
  EXPECT_EQ(range.shooter->fireData()->targets.size(), 1u);
  EXPECT_EQ(range.shooter->gunController()->ControllingAnimator->speed, 0.125f);

  ASSERT_TRUE(range.StepUntil([&] { return range.shooter->gamingStatus() == PlayerGamingStatus::ShowHitPos; }, 5000));
  EXPECT_FLOAT_EQ(range.world.timeScale(), 1);
  // The hit view: 3 units in front of the struck target, on the camera's side.
  EXPECT_TRUE(range.rig->Controlling);
  // The target is at z = 30, so a distance of 3 on the near side puts the camera at about z = 27.
  // The identity rotation checked below makes it look along +z, straight at the face.
  EXPECT_NEAR(glm::distance(range.rig->TargetPos, Vec3(0, 0, 30)), 3, 1e-3f);
  EXPECT_LT(range.rig->TargetPos.z, 30);
  EXPECT_LT(engine::math::Angle(range.rig->TargetRot, engine::Quat(1, 0, 0, 0)), 1e-3f);

  const double hitViewStart = range.world.time().time;
  ASSERT_TRUE(range.StepUntil([&] { return range.shooter->gamingStatus() == PlayerGamingStatus::Wait; }, 500));
  // The hit view lasts 2 s, and the extra frame is the one in which LoadBullet hands over to Wait.
  EXPECT_NEAR(range.world.time().time - hitViewStart, 2.0 + 1.0 / 60, 1.5 / 60);
  EXPECT_EQ(range.shooter->gunController()->ControllingAnimator->speed, 1);
  EXPECT_FALSE(range.rig->Controlling);
  // Counted over the whole round, so a second shot raised during the flight or the hit view would
  // show up here.
  EXPECT_EQ(log.Count("fire"), 1);
  // LoadBullet's frame: Wait (reset first, then the status), then the explicit reset.
  const std::vector<std::string> tail(log.lines.end() - 5, log.lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"ShowHitPos", "LoadBullet", "reset", "Wait", "reset"}));
}

TEST(ShooterShotTest, RecoilTakesEffectWhenTheNextRoundReappliesTheView) {
  Range range;
  // The scripted values are fractions of the range being drawn. 0.5 of -0.525 to 0.525 gives a yaw
  // kick of 0, and 0 of 0.525 to 1.25 gives the lowest pitch kick, 0.525.
  range.client.values = {0.5f, 0.0f};  // yaw kick 0, pitch kick 0.525
  range.PressAndAim();
  const float pitchBefore = range.shooter->rotateViewY;
  range.pointer().Release();
  // Two frames cover Fire and the start of BulletFly. By then the kick is in the stored angle,
  // although the camera view has not moved yet.
  range.Step(2);
  EXPECT_NEAR(range.shooter->rotateViewY, pitchBefore - 0.525f, 1e-5f);
  // Not applied while the shot flies.
  EXPECT_NEAR(range.shooter->cameraView()->localEulerAngles().x, engine::math::Repeat360(pitchBefore), 1e-3f);
  ASSERT_TRUE(range.StepUntil([&] { return range.shooter->gamingStatus() == PlayerGamingStatus::Wait; }, 5000));
  // Both sides are wrapped to 0 to 360 because the view reports angles in that form. A stored
  // pitch of -0.525, for example, reads back as 359.475.
  EXPECT_NEAR(engine::math::Repeat360(range.shooter->cameraView()->localEulerAngles().x),
              engine::math::Repeat360(pitchBefore - 0.525f), 1e-3f);
}

// With no target there is nothing to show, so the camera must hold still. The 60 frames are one
// second, which lies inside the hit view, and the round still has to return to Wait afterwards.
TEST(ShooterShotTest, AMissLeavesTheCameraWhereTheFlightLeftIt) {
  Range range;
  range.PressAndAim();
  range.pointer().Release();
  ASSERT_TRUE(range.StepUntil([&] { return range.shooter->gamingStatus() == PlayerGamingStatus::ShowHitPos; }, 5000));
  EXPECT_TRUE(range.shooter->fireData()->isMiss());
  const Vec3 where = range.rig->transform().position();
  range.Step(60);
  ExpectNear(range.rig->transform().position(), where, 1e-3f);
  ASSERT_TRUE(range.StepUntil([&] { return range.shooter->gamingStatus() == PlayerGamingStatus::Wait; }, 200));
}

// At normal speed the same press would reach ToAim within one frame. Five frames without a change
// show that the step is skipped while the time scale is 0.
TEST(ShooterStatusTest, TimeScaleZeroFreezesTheStep) {
  Range range;
  range.world.SetTimeScale(0);
  range.pointer().Press(range.centre());
  range.Step(5);
  EXPECT_EQ(range.shooter->gamingStatus(), PlayerGamingStatus::Wait);
}

TEST(ShooterStatusTest, CancelAimAndFireButtons) {
  Range range;
  range.pointer().Press(range.centre());
  range.Step(10);
  ASSERT_EQ(range.shooter->gamingStatus(), PlayerGamingStatus::ToAim);
  // CancelAim takes effect inside the call; no frame is needed before the status and the animator
  // flag change.
  range.shooter->CancelAim();
  EXPECT_EQ(range.shooter->gamingStatus(), PlayerGamingStatus::Wait);
  EXPECT_FALSE(range.shooter->gunController()->ControllingAnimator->GetBool("Aim"));
  // The pointer is still held down. 80 frames are about 1.33 s, longer than a full aim-in, so
  // neither the cancelled sequence nor the held press may bring the shooter out of Wait.
  range.Step(80);
  EXPECT_EQ(range.shooter->gamingStatus(), PlayerGamingStatus::Wait);
  // Fire is called from Wait here, so the button's path does not require an aim beforehand.
  range.shooter->Fire();
  EXPECT_EQ(range.shooter->gamingStatus(), PlayerGamingStatus::Fire);
}

// The computer's turn uses the same statuses with different rules: a drawn aim time of 2 to 7 s, a
// shorter aim-in of 0.8 s, no zoom, no slow motion, and LoadBullet reached without ShowHitPos.
// Control returns to the player at the end.
TEST(ShooterComputerTest, OneComputerShotAimsOffCentreWithoutZoomAndSkipsTheHitView) {
  Range range;
  EventLog log(*range.shooter);
  range.shooter->AIAim();
  EXPECT_TRUE(range.shooter->isAIControl());
  EXPECT_GE(range.shooter->aiAimTime, 2);
  EXPECT_LE(range.shooter->aiAimTime, 7);
  ASSERT_TRUE(range.StepUntil([&] { return range.shooter->gamingStatus() == PlayerGamingStatus::Aim; }, 200));
  EXPECT_NEAR(range.world.time().time, 0.8 + 1.0 / 60, 1.5 / 60);  // two waits, each rounded up to a frame
  EXPECT_FLOAT_EQ(range.mainCamera->fieldOfView, 45);
  auto* tween = range.shooter->gunController()->gameObject().GetComponent<GunToAimTween>();
  const Vec3 eye = tween->point;
  const float depth = glm::distance(eye, range.gunCamera->transform().position());
  // The computer raises the gun to a point right of and below the centre, at 0.8 and 0.25 of the
  // view. The depth is the eye point's own distance from the gun camera, and the spot is then
  // drawn back along the view by kNearerCamera.
  const Vec3 spot = range.gunCamera->ViewportToWorldPoint({0.8f, 0.25f, depth}) -
                    range.gunCamera->transform().forward() * GunToAimTween::kNearerCamera;
  // The tween's target is an offset in the gun root's local space, so both world points are
  // converted before one is subtracted from the other.
  ExpectNear(tween->targetPosition,
             range.shooter->gunRoot()->InverseTransformPoint(spot) -
                 range.shooter->gunRoot()->InverseTransformPoint(eye),
             1e-4f);

  const double aimStart = range.world.time().time;
  ASSERT_TRUE(range.StepUntil([&] { return log.Count("fire") == 1; }, 1000));
  EXPECT_NEAR(range.world.time().time - aimStart, range.shooter->aiAimTime, 1.5 / 60);
  EXPECT_FLOAT_EQ(range.world.timeScale(), 1);  // no slow motion for the computer
  ASSERT_TRUE(range.StepUntil([&] { return range.shooter->gamingStatus() == PlayerGamingStatus::Wait; }, 100));
  EXPECT_EQ(log.Count("ShowHitPos"), 0);
  EXPECT_EQ(log.Count("LoadBullet"), 1);
  EXPECT_FALSE(range.shooter->isAIControl());
}

TEST(ShooterRefereeTest, NothingBeforeTheMatchStartsAndTheInterfaceIsMutedWhileRaising) {
  Range range;
  Magistrate* referee = nullptr;
  engine::ui::GraphicRaycaster* raycaster = nullptr;
  {
    engine::BuildScope build(range.world);
    engine::GameObject* hud = engine::ui::CreateUIObject(range.world, "Display");
    hud->AddComponent<engine::ui::Canvas>();
    raycaster = hud->AddComponent<engine::ui::GraphicRaycaster>();
    referee = range.world.CreateObject("Magistrate")->AddComponent<Magistrate>();
    referee->UIRaycaster = raycaster;
  }
  ASSERT_FALSE(referee->GameStarted());
  range.pointer().Press(range.centre());
  range.Step(3);
  EXPECT_EQ(range.shooter->gamingStatus(), PlayerGamingStatus::Wait);
  // The first press was ignored but is still held. It is released so that the next one counts as a
  // new press.
  range.pointer().Release();
  range.Step();

  referee->GameTimer = 120;      // a clock at 0 would end the match at once
  referee->OpenSettings(false);  // closing a window runs the clock
  ASSERT_TRUE(referee->GameStarted());
  range.pointer().Press(range.centre());
  range.Step();
  EXPECT_EQ(range.shooter->gamingStatus(), PlayerGamingStatus::ToAim);
  // While the gun is being raised the display's raycaster is switched off, and the return to Wait
  // must switch it on again. A path out of ToAim that missed this would leave the interface dead
  // to touches.
  EXPECT_FALSE(raycaster->enabled());
  range.pointer().Release();
  range.Step();
  EXPECT_EQ(range.shooter->gamingStatus(), PlayerGamingStatus::Wait);
  EXPECT_TRUE(raycaster->enabled());
}

}  // namespace
