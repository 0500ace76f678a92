// The camera rig, the aim tween, the main camera's render texture, the sight's lens window, the
// wind-arrow shake and the background quad.
#include <gtest/gtest.h>

#include <cmath>

#include "boost_hud/game_background_renderer.h"
#include "engine/expect_near.h"
#include "engine/tween.h"
#include "headless/runner.h"
#include "shooter_fixture.h"
#include "shooting/shake_arrow.h"
#include "shooting/shooting_main_camera.h"

namespace {

using engine::Vec3;

// ---------------------------------------------------------------- CameraController

class CameraRigTest : public ::testing::Test {
 protected:
  engine::World world;
  // Declared after the world it steps, so it is built after it and destroyed before it.
  headless::Runner runner{world};
  CameraController* rig = nullptr;

  void SetUp() override {
    engine::GameObject* parent = world.CreateObject("Holder");
    // The holder is raised by one unit and the rig has an offset of its own, so its local position
    // (0.5, 0, 0) and world position (0.5, 1, 0) differ and a mix-up of the two shows.
    parent->transform().SetPosition({0, 1, 0});
    engine::BuildScope build(world);
    engine::GameObject* go = world.CreateObject("Rig", &parent->transform());
    go->transform().SetLocalPosition({0.5f, 0, 0});
    rig = go->AddComponent<CameraController>();
  }
};

TEST_F(CameraRigTest, CreationNotesTheRestPoseAndRegisters) {
  EXPECT_EQ(CameraController::Instance.get(), rig);
  // SPos is in the holder's space; the world position would have y = 1.
  ExpectNear(rig->SPos, {0.5f, 0, 0});
  EXPECT_FALSE(rig->Controlling);
  ExpectNear(rig->TargetPos, rig->SPos);
}

// 14.5 units at 7.25 units per real second: two seconds, whatever the time scale.
class CameraRigSpeedTest : public CameraRigTest, public ::testing::WithParamInterface<float> {};

TEST_P(CameraRigSpeedTest, GoToPositionArrivesAfterTwoRealSeconds) {
  // At scale 0.001 a move on game time would cover only 0.0145 units in two real seconds, so the
  // second run shows that the rig uses real time.
  world.SetTimeScale(GetParam());
  const Vec3 start = rig->transform().position();
  const Vec3 goal = start + Vec3(0, 0, 14.5f);
  rig->GoToPosition(goal, engine::math::FromEuler({5, 10, -10}));
  // After 1.9 seconds 13.775 units are done and about 0.725 remain, so the rig must still be more
  // than 0.5 away.
  runner.RunSeconds(1.9);
  EXPECT_GT(glm::distance(rig->transform().position(), goal), 0.5f);
  // The extra frame absorbs rounding of the duration to whole frames.
  runner.RunSeconds(0.1 + 1.0 / 60);
  ExpectNear(rig->transform().position(), goal, 1e-3f);
  EXPECT_LT(engine::math::Angle(rig->transform().rotation(), engine::math::FromEuler({5, 10, -10})), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, CameraRigSpeedTest, ::testing::Values(1.0f, 0.001f));

TEST_F(CameraRigTest, SetPositionHoldsThenGoToStartEasesBackOnGameTime) {
  const Vec3 pose(3, 4, 5);
  rig->SetPosition(pose, engine::Quat(1, 0, 0, 0));
  ExpectNear(rig->transform().position(), pose);
  // Thirty idle frames show that the pose set by hand is not pulled back to rest before
  // GoToStartPosition asks for it.
  runner.Run(30);
  ExpectNear(rig->transform().position(), pose);

  rig->GoToStartPosition();
  world.SetTimeScale(0);  // the rest easing stands still without game time
  runner.Run(30);
  ExpectNear(rig->transform().position(), pose);
  world.SetTimeScale(1);
  runner.Run(1);
  const float firstGap = glm::distance(rig->transform().localPosition(), rig->SPos);
  // SPos is local, so the pose is first brought into the holder's space: (3, 4, 5) becomes (3, 3,
  // 5), about 6.34 from rest. One frame must already make the gap smaller.
  EXPECT_LT(firstGap, glm::distance(world.Find("Holder")->transform().InverseTransformPoint(pose), rig->SPos));
  runner.RunSeconds(3);
  ExpectNear(rig->transform().localPosition(), rig->SPos, 1e-3f);
}

TEST_F(CameraRigTest, ResetPositionSnapsToRest) {
  rig->SetPosition({9, 9, 9}, engine::math::FromEuler({0, 90, 0}));
  // No frame runs between this call and the checks, so the return has to be immediate and not
  // eased.
  rig->ResetPosition();
  ExpectNear(rig->transform().localPosition(), rig->SPos);
  EXPECT_FALSE(rig->Controlling);
}

// ---------------------------------------------------------------- GunToAimTween

class AimTweenTest : public ::testing::Test {
 protected:
  engine::World world;
  headless::Runner runner{world};
  engine::Camera* camera = nullptr;
  GunToAimTween* tween = nullptr;
  engine::GameObject* gunParent = nullptr;

  void SetUp() override {
    world.screen().width = 1000;
    world.screen().height = 2000;
    camera = world.CreateObject("GunCamera")->AddComponent<engine::Camera>();
    camera->fieldOfView = 45;
    gunParent = world.CreateObject("Gun");
    // An offset parent makes the weapon's local and world positions differ, so the tween must move
    // it by a local offset and not to a world point.
    gunParent->transform().SetPosition({0.2f, -0.3f, 0});
    tween = world.CreateObject("Weapon", &gunParent->transform())->AddComponent<GunToAimTween>();
  }
};

TEST_F(AimTweenTest, BringsTheEyePointToTheViewCentreNearerByAFraction) {
  const Vec3 eye(0.25f, -0.2f, 0.6f);
  tween->Play(0.35f, camera, eye, false);
  const float depth = glm::length(eye);
  // The camera sits at the origin looking along +z, so the view's centre line is x = y = 0. The
  // eye point keeps its distance, about 0.68, less the fraction it is drawn nearer.
  const Vec3 spot(0, 0, depth - GunToAimTween::kNearerCamera);
  // The target is the shift that carries the eye point to the spot, here -0.25 in x and 0.2 in y.
  // It can serve as a local position because the weapon rests at its parent's origin and the
  // parent is not turned.
  ExpectNear(tween->targetPosition, spot - eye, 1e-5f);
  ExpectNear(tween->targetAngle, {0, 2.5f, 0});

  runner.RunSeconds(0.35 / 2);  // about half way
  EXPECT_TRUE(tween->isPlaying);
  // Progress is read as the share of the x shift covered; the target's x is -0.25, so the division
  // is sound.
  const float k = tween->transform().localPosition().x / tween->targetPosition.x;
  EXPECT_NEAR(k, 0.5f, 0.05f);
  // One frame beyond the duration, so that rounding to whole frames cannot leave the tween just
  // short of its end.
  runner.RunSeconds(0.35 / 2 + 1.0 / 60);
  EXPECT_FALSE(tween->isPlaying);
  ExpectNear(tween->transform().localPosition(), tween->targetPosition);
  // The bracket is the eye point's offset from the resting weapon; added to the weapon's new
  // position it gives where the eye point ended up.
  ExpectNear(tween->transform().position() + (eye - tween->transform().parent()->position()), spot, 1e-4f);
  EXPECT_NEAR(tween->transform().localEulerAngles().y, 2.5f, 1e-3f);

  // Puts the pose back at once, with no frame in between, ready for another Play.
  tween->ResetPoses();
  ExpectNear(tween->transform().localPosition(), Vec3(0));
  EXPECT_FALSE(tween->isPlaying);
}

TEST_F(AimTweenTest, ComputerFormAimsOffCentre) {
  const Vec3 eye(0, 0, 1);
  tween->Play(0.35f, camera, eye, true);
  // The view's centre is (0.5, 0.5), so this point lies right of it and below. With a 45-degree
  // field, an aspect of 0.5 and depth 1, that is about 0.124 right and 0.207 down.
  const Vec3 spot = camera->ViewportToWorldPoint({0.8f, 0.25f, 1}) - Vec3(0, 0, GunToAimTween::kNearerCamera);
  ExpectNear(tween->targetPosition, spot - eye, 1e-5f);
}

// ---------------------------------------------------------------- ShootingMainCamera

TEST(MainCameraTest, RendersIntoAScreenSizedTextureRebuiltOnResize) {
  engine::World world;
  headless::Runner runner{world};
  world.screen().width = 1080;
  world.screen().height = 1920;
  auto* camera = world.CreateObject("Main")->AddComponent<engine::Camera>();
  auto* main = camera->gameObject().AddComponent<ShootingMainCamera>();
  EXPECT_EQ(ShootingMainCamera::inter.get(), main);
  // Adding the component makes no texture; the first frame does, so a reader has to cope with none
  // until then.
  EXPECT_FALSE(main->renderTexture());

  runner.Step();
  auto first = main->renderTexture();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width(), 1080);
  EXPECT_EQ(first->height(), 1920);
  EXPECT_TRUE(first->depthBuffer);
  // The camera must draw into the very texture that is handed out, or its readers would show a
  // stale picture.
  EXPECT_EQ(camera->targetTexture, first);

  runner.Step();
  EXPECT_EQ(main->renderTexture(), first);  // unchanged size, same texture

  world.screen().width = 1920;
  world.screen().height = 1080;
  runner.Step();
  auto second = main->renderTexture();
  ASSERT_TRUE(second);
  // A change of size gives a new texture object, so whoever keeps the old one has to fetch it
  // again, as the sight and the background do.
  EXPECT_NE(second, first);
  EXPECT_EQ(second->width(), 1920);
  EXPECT_EQ(second->height(), 1080);
  EXPECT_EQ(camera->targetTexture, second);
}

// ---------------------------------------------------------------- ShootingRedDot

class LensTest : public ::testing::Test {
 protected:
  engine::World world;
  headless::Runner runner{world};
  engine::Camera* gunCamera = nullptr;
  ShootingRedDot* sight = nullptr;
  engine::GameObject* lens = nullptr;
  std::shared_ptr<engine::Mesh> authored;

  // A lens at the given depth, centred on the view, covering fraction of its width and height.
  void Build(float depth, float fraction, Vec3 shift = Vec3(0)) {
    world.screen().width = 1080;
    world.screen().height = 1920;
    gunCamera = world.CreateObject("GunCamera")->AddComponent<engine::Camera>();
    gunCamera->fieldOfView = 45;
    // Half the height of the view at that depth: tan(22.5°) × 2 is about 0.828 for depth 2. Half
    // the width follows from the aspect, about 0.466 on this portrait screen.
    const float h = std::tan(45.0f * 0.5f * engine::math::kDeg2Rad) * depth;
    const float w = h * gunCamera->aspect();
    engine::BuildScope build(world);
    engine::GameObject* root = world.CreateObject("Sight");
    sight = root->AddComponent<ShootingRedDot>();
    lens = world.CreateObject("Lens", &root->transform());
    // Kept apart so that a test can compare it with the mesh the sight ends up using.
    authored = shooter_test::LensQuad();
    lens->AddComponent<engine::MeshFilter>()->sharedMesh = authored;
    auto* renderer = lens->AddComponent<engine::MeshRenderer>();
    renderer->sharedMaterial = std::make_shared<engine::Material>();
    // Local x stays x, local z turns to world y: the lens faces the camera.
    lens->transform().SetLocalRotation(engine::math::FromEuler({-90, 0, 0}));
    // The quad is one unit wide, so the full view size, twice the half size, times the fraction
    // gives the part covered: for 0.25 about 0.233 by 0.414.
    lens->transform().SetLocalScale({2 * w * fraction, 1, 2 * h * fraction});
    root->transform().SetPosition(Vec3(0, 0, depth) + shift);
    sight->lens = renderer;
    sight->gunCamera = gunCamera;
  }
};

TEST_F(LensTest, ACentredQuarterLensMapsTheMiddleQuarterOfThePicture) {
  Build(2, 0.25f);
  // Checks the set-up itself: unless local z points up, the height scale would not act on the
  // picture's vertical.
  ExpectNear(lens->transform().TransformDirection({0, 0, 1}), {0, 1, 0}, 1e-5f);
  runner.Step();
  EXPECT_NEAR(sight->uSize(), 0.25f, 1e-4f);
  EXPECT_NEAR(sight->vSize(), 0.25f, 1e-4f);
  const auto& uv = sight->meshFilter->sharedMesh->uv();
  ASSERT_EQ(uv.size(), 4u);
  // A quarter centred on 0.5 runs from 0.375 to 0.625. Index 0 is the corner authored as (0, 0)
  // and index 3 the one authored as (1, 1).
  EXPECT_NEAR(uv[0].x, 0.375f, 1e-4f);
  EXPECT_NEAR(uv[0].y, 0.375f, 1e-4f);
  EXPECT_NEAR(uv[3].x, 0.625f, 1e-4f);
  EXPECT_NEAR(uv[3].y, 0.625f, 1e-4f);
  // The authored coordinates are kept for the next frame's mapping.
  EXPECT_EQ(sight->uvs[3], engine::Vec2(1, 1));
}

TEST_F(LensTest, TheLensGetsAMeshOfItsOwn) {
  Build(2, 0.25f);
  runner.Step();
  // The mapping rewrites texture coordinates as frames go by, so it needs its own copy; writing to
  // the shared mesh would change whatever else uses it.
  EXPECT_NE(sight->meshFilter->sharedMesh, authored);
  EXPECT_NE(sight->meshFilter->sharedMesh->uv()[3], engine::Vec2(1, 1));
  EXPECT_EQ(authored->uv()[3], engine::Vec2(1, 1));
}

TEST_F(LensTest, ALensRightOfCentreReadsFurtherRight) {
  const float depth = 2;
  const float h = std::tan(45.0f * 0.5f * engine::math::kDeg2Rad) * depth;
  Build(depth, 0.25f);
  // Worked out after Build, because the camera whose aspect it needs is made there.
  const float w = h * gunCamera->aspect();
  sight->transform().SetPosition({w * 0.25f, 0, depth});  // an eighth of the view to the right
  runner.Step();
  const auto& uv = sight->meshFilter->sharedMesh->uv();
  // The view is 2w wide, so a shift of w/4 is 0.125 of it and the left edge moves from 0.375 to
  // 0.5. The vertical edge below stays.
  EXPECT_NEAR(uv[0].x, 0.5f, 1e-4f);
  EXPECT_NEAR(uv[0].y, 0.375f, 1e-4f);
}

TEST_F(LensTest, ShowsTheMainCameraTextureAndTakesTheWeaponLayer) {
  Build(2, 0.25f);
  auto* main = world.CreateObject("Main")->AddComponent<engine::Camera>();
  auto* mainCamera = main->gameObject().AddComponent<ShootingMainCamera>();
  runner.Run(2);  // the texture is made in the main camera's late step, after the sight's
  EXPECT_EQ(sight->lens->sharedMaterial->mainTexture, mainCamera->renderTexture());

  world.CreateObject("Glint", &sight->transform());
  // The range's gun camera draws the weapon layer alone, so a sight or lens left on another layer
  // would be missing from its picture.
  EXPECT_EQ(sight->gameObject().layer(), engine::layers::kWeapon);
  EXPECT_EQ(lens->layer(), engine::layers::kWeapon);
}

// ---------------------------------------------------------------- ShakeArrow

TEST(ShakeArrowTest, WobblesUntilTheClearWindBoosterHoldsItStill) {
  engine::World world;
  headless::Runner runner{world};
  // The arrow is given no reference to the shooter; the shooter only has to exist in the world for
  // its useClearWind flag to take effect.
  auto* shooter = world.CreateObject("Shooter")->AddComponent<ShootingPlayerController>();
  engine::GameObject* arrow = world.CreateObject("WindArrow");
  arrow->AddComponent<ShakeArrow>();

  bool moved = false;
  for (int i = 0; i < 60; ++i) {
    runner.Step();
    // A wobble can pass through scale 1, so one differing frame among the sixty is enough.
    moved = moved || !engine::math::Approximately(arrow->transform().localScale(), Vec3(1));
  }
  EXPECT_TRUE(moved);

  shooter->useClearWind = true;
  runner.RunSeconds(2.05);  // the shake under way ends, then checks hold it
  // Held still is the stricter claim: three seconds of frames, and not one may leave scale 1.
  for (int i = 0; i < 180; ++i) {
    runner.Step();
    ExpectNear(arrow->transform().localScale(), Vec3(1), 1e-6f);
  }

  shooter->useClearWind = false;
  moved = false;
  // Two and a half seconds, more than the first loop, because a wait between checks may still be
  // running when the flag is cleared.
  for (int i = 0; i < 150; ++i) {
    runner.Step();
    moved = moved || !engine::math::Approximately(arrow->transform().localScale(), Vec3(1));
  }
  EXPECT_TRUE(moved);
}

TEST(ShakeArrowTest, AHiddenArrowHeldStillWobblesAgainWhenShown) {
  engine::World world;
  headless::Runner runner{world};
  auto* shooter = world.CreateObject("Shooter")->AddComponent<ShootingPlayerController>();
  shooter->useClearWind = true;
  engine::GameObject* arrow = world.CreateObject("WindArrow");
  arrow->AddComponent<ShakeArrow>();
  // Half a second in, so the arrow is hidden in the middle of its wait.
  runner.Run(30);
  arrow->SetActive(false);  // cuts the one-second wait
  runner.Run(30);
  // Cleared while the arrow is hidden, so it learns of the change only once it is shown again.
  shooter->useClearWind = false;
  // Showing the arrow has to start its checks anew; if the wait that was cut were merely lost, it
  // would stay still for good.
  arrow->SetActive(true);
  bool moved = false;
  for (int i = 0; i < 60; ++i) {
    runner.Step();
    moved = moved || !engine::math::Approximately(arrow->transform().localScale(), Vec3(1));
  }
  EXPECT_TRUE(moved);
}

// ---------------------------------------------------------------- GameBackgroundRenderer

TEST(BackgroundTest, AQuadFillingTheOrthographicView) {
  engine::World world;
  headless::Runner runner{world};
  world.screen().width = 1920;
  world.screen().height = 1080;
  auto* main = world.CreateObject("Main")->AddComponent<engine::Camera>();
  auto* mainCamera = main->gameObject().AddComponent<ShootingMainCamera>();

  engine::Camera* camera = nullptr;
  engine::MeshFilter* filter = nullptr;
  engine::MeshRenderer* renderer = nullptr;
  {
    engine::BuildScope build(world);
    engine::GameObject* go = world.CreateObject("Background");
    camera = go->AddComponent<engine::Camera>();
    engine::GameObject* quad = world.CreateObject("Quad", &go->transform());
    filter = quad->AddComponent<engine::MeshFilter>();
    renderer = quad->AddComponent<engine::MeshRenderer>();
    renderer->sharedMaterial = std::make_shared<engine::Material>();
    // Added last, when the quad with its filter and renderer is already there to be found.
    go->AddComponent<GameBackgroundRenderer>();
  }

  // No frame has run yet: camera and quad are set up when the object is created, not in the first
  // step.
  EXPECT_TRUE(camera->orthographic);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 1);
  ASSERT_TRUE(filter->sharedMesh);
  const auto& p = filter->sharedMesh->positions();
  ASSERT_EQ(p.size(), 4u);
  // An orthographic size of 1 is half the view's height, so y runs from -1 to 1 and x to the
  // aspect, about 1.78 either way.
  EXPECT_FLOAT_EQ(p[0].x, -1920.0f / 1080.0f);
  EXPECT_FLOAT_EQ(p[0].y, 1);
  EXPECT_FLOAT_EQ(p[3].x, 1920.0f / 1080.0f);
  EXPECT_FLOAT_EQ(p[3].y, -1);
  // The corners go top left, top right, bottom left, bottom right, and the two triangles share the
  // edge between 1 and 2.
  EXPECT_EQ(filter->sharedMesh->triangles(), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
  EXPECT_EQ(filter->sharedMesh->uv()[1], engine::Vec2(1, 1));
  EXPECT_TRUE(filter->sharedMesh->drawable());

  // Two frames, as the main camera's texture appears late in the first and may be picked up only
  // in the second.
  runner.Run(2);
  EXPECT_EQ(renderer->sharedMaterial->mainTexture, mainCamera->renderTexture());

  // A turned device: the quad keeps filling the view, and shows the new texture.
  world.screen().width = 1080;
  world.screen().height = 1920;
  runner.Run(2);
  // Portrait now: the half width shrinks to 0.5625 while the half height stays 1.
  EXPECT_FLOAT_EQ(filter->sharedMesh->positions()[1].x, 1080.0f / 1920.0f);
  EXPECT_EQ(renderer->sharedMaterial->mainTexture, mainCamera->renderTexture());
  // Shows that the texture compared above is the rebuilt one; the equality alone would also hold
  // if both sides had kept the old.
  EXPECT_EQ(mainCamera->renderTexture()->width(), 1080);
}

}  // namespace
