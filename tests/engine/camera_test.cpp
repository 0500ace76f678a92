// The camera component: its transform and target feed the camera math; main and draw order.
#include "engine/camera.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render.h"
#include "engine/world.h"
#include "expect_near.h"

namespace engine {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// The world owns the camera; the returned pointer is valid until the camera or its object is
// destroyed.
Camera* AddCamera(World& world, const std::string& name) { return world.CreateObject(name)->AddComponent<Camera>(); }

// Comparing names instead of pointers makes a wrong order readable in the failure message.
std::vector<std::string> NamesOf(const std::vector<Camera*>& cameras) {
  std::vector<std::string> names;
  for (const Camera* c : cameras) names.push_back(c->gameObject().name());
  return names;
}

TEST(Camera, MapsThroughItsWorldPoseAndTheCurrentScreen) {
  World world;
  world.screen().width = 800;
  world.screen().height = 600;
  GameObject* rig = world.CreateObject("rig");
  rig->transform().SetPosition({0, 1, -10});
  rig->transform().SetEulerAngles({0, 90, 0});  // the rig looks along +x
  Camera* camera = AddCamera(world, "camera");
  camera->transform().SetParent(&rig->transform(), false);
  // The rig's 90 degree yaw turns the local +z offset into world +x, so the camera ends up at 0 +
  // 2 = 2 on x and inherits the rig's view direction.
  camera->transform().SetLocalPosition({0, 0, 2});  // two units ahead of the rig: world (2, 1, -10)

  // The point is 12 - 2 = 10 units straight ahead, so it lands in the middle of the 800 x 600
  // screen with depth 10.
  ExpectNear(camera->WorldToScreenPoint({12, 1, -10}), {400, 300, 10}, 1e-3f);
  const Ray centre = camera->ScreenPointToRay({400, 300});
  ExpectNear(centre.direction, {1, 0, 0}, 1e-5f);
  // The origin is 0.3 ahead of the camera's x of 2, which is the near clip distance this camera
  // has by default.
  ExpectNear(centre.origin, {2.3f, 1, -10}, 1e-5f);
  // The top edge of a 60 degree view, ten units out, is tan(30) * 10 above the axis.
  ExpectNear(camera->ViewportToWorldPoint({0.5f, 1, 10}), {12, 1 + 10 * std::tan(30 * math::kDeg2Rad), -10}, 1e-4f);
  ExpectNear(camera->ScreenToViewportPoint({200, 600, 3}), {0.25f, 1, 3}, 1e-6f);
  ExpectNear(camera->ViewportToScreenPoint({0.25f, 1, 3}), {200, 600, 3}, 1e-4f);
  ExpectNear(camera->ScreenToWorldPoint(camera->WorldToScreenPoint({7, 3, -9})), {7, 3, -9}, 1e-3f);
  EXPECT_NEAR(camera->aspect(), 800.0f / 600.0f, 1e-6f);

  // Nothing is cached: a moved parent and a rotated screen show at once.
  rig->transform().SetPosition({0, 1, 0});
  world.screen().width = 600;
  world.screen().height = 800;
  // The camera has followed its rig to (2, 1, 0), so this point is again 10 units ahead. Reusing
  // the old pose would put it off centre.
  ExpectNear(camera->WorldToViewportPoint({12, 1, 0}), {0.5f, 0.5f, 10}, 1e-5f);
  EXPECT_NEAR(camera->aspect(), 600.0f / 800.0f, 1e-6f);
  ExpectNear(Vec3(camera->viewMatrix() * Vec4(2, 1, 0, 1)), {0, 0, 0}, 1e-5f);
}

TEST(Camera, AspectAndPixelsFollowTheTargetTextureWhenSet) {
  struct Case {
    std::string name;
    std::shared_ptr<RenderTexture> target;
    Rect viewport;
    float aspect;
    Vec2 centrePixel;
  };
  // A target texture replaces the screen as the pixel area, and the viewport rect then applies to
  // the texture. The right half of 256 x 128 is 128 x 128, so its aspect is 1 and its centre is at
  // x = 128 + 64 = 192.
  const std::vector<Case> cases = {
      {"screen", nullptr, {0, 0, 1, 1}, 1080.0f / 1920.0f, {540, 960}},
      {"texture", std::make_shared<RenderTexture>(256, 128), {0, 0, 1, 1}, 2, {128, 64}},
      {"half of a texture", std::make_shared<RenderTexture>(256, 128), {0.5f, 0, 0.5f, 1}, 1, {192, 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;  // the default screen is 1080 x 1920
    Camera* camera = AddCamera(world, "camera");
    camera->targetTexture = c.target;
    camera->viewport = c.viewport;
    // At 90 degrees the tangent of the half angle is 1, so at depth 1 the view reaches one unit up
    // and aspect units sideways. That puts the point tested below exactly on the right edge, where
    // clip x over w is 1.
    camera->fieldOfView = 90;
    EXPECT_NEAR(camera->aspect(), c.aspect, 1e-6f);
    const Vec3 centre = camera->WorldToScreenPoint({0, 0, 4});
    EXPECT_NEAR(centre.x, c.centrePixel.x, 1e-3f);
    EXPECT_NEAR(centre.y, c.centrePixel.y, 1e-3f);
    // With a 90 degree view the right edge at depth 1 is `aspect` units out.
    const Vec4 clip = camera->projectionMatrix() * camera->viewMatrix() * Vec4(c.aspect, 0, 1, 1);
    EXPECT_NEAR(clip.x / clip.w, 1, 1e-5f);
  }
}

TEST(Camera, MainIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
  World world;
  // Created first and left without isMain, so picking simply the oldest camera would fail.
  AddCamera(world, "untagged");
  Camera* first = AddCamera(world, "first");
  Camera* second = AddCamera(world, "second");
  first->isMain = true;
  second->isMain = true;
  EXPECT_EQ(Camera::main(world), first);

  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(world), second);
  first->SetEnabled(true);
  // The camera is enabled again but its object is inactive, which alone must be enough to pass it
  // over.
  first->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(world), second);

  world.Destroy(&second->gameObject());
  // The step lets the destruction take effect. With second gone and first still inactive no
  // candidate remains, and the result is null instead of the untagged camera.
  world.Step(kFrame);
  EXPECT_EQ(Camera::main(world), nullptr);
  first->gameObject().SetActive(true);
  EXPECT_EQ(Camera::main(world), first);
}

TEST(Camera, AllCamerasComeInDepthOrderWithTiesInCreationOrder) {
  World world;
  AddCamera(world, "hud")->depth = 5;
  AddCamera(world, "scene")->depth = -1;
  AddCamera(world, "popup")->depth = 5;
  AddCamera(world, "off")->SetEnabled(false);
  AddCamera(world, "weapon")->depth = 0;
  AddCamera(world, "hidden")->gameObject().SetActive(false);
  // Lower depth comes first: -1, 0, then the two at 5, where hud precedes popup because it was
  // created earlier. The disabled camera and the one on an inactive object are left out.
  EXPECT_EQ(NamesOf(Camera::AllCameras(world)), (std::vector<std::string>{"scene", "weapon", "hud", "popup"}));
}

}  // namespace
}  // namespace engine
