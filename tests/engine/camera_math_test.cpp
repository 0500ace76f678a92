/*
 * Checks the functions that map points between world, viewport and screen, build rays through
 * pixels and produce the view and projection matrices. A world point goes through the camera's
 * pose into viewport coordinates, 0 to 1 across the camera's rect, and from there to pixels; z
 * carries the depth along the forward axis all the way, which makes the mapping reversible.
 * Expected values come from the camera's rotation, plain trigonometry or the inverse function, so
 * the two directions and the matrices check one another. Fixture tests change their own copy of
 * the camera, and nothing carries over between them.
 */
#include "engine/camera_math.h"

#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "expect_near.h"

namespace engine {
namespace {

// A portrait phone screen and a camera that is neither at the origin nor looking along +z.
class CameraMathTest : public testing::Test {
 protected:
  CameraMathTest() {
    camera.position = Vec3(1, 2, -10);
    // Angles are in degrees. With all three non-zero, no camera axis lines up with a world axis,
    // so a swapped axis or a missed rotation shows up.
    camera.rotation = math::FromEuler({10, 20, 5});
  }

  // These axes come straight from the rotation and not from ViewMatrix, which keeps the expected
  // values independent of the code under test.
  Vec3 Forward() const { return camera.rotation * Vec3(0, 0, 1); }
  Vec3 Up() const { return camera.rotation * Vec3(0, 1, 0); }
  Vec3 Right() const { return camera.rotation * Vec3(1, 0, 0); }

  CameraParams camera;
  Vec2 screen{1080, 1920};
};

TEST(CameraMath, AspectFollowsTheViewportRect) {
  struct Case {
    Rect viewport;
    Vec2 screen;
    float aspect;
  };
  // Aspect is the viewport's width in pixels over its height in pixels. Half of 1080 over 1920 is
  // 0.28125, and half of 1000 over a quarter of 1000 is 2. A screen of zero height yields 1
  // instead of a division by zero.
  const std::vector<Case> cases = {
      {{0, 0, 1, 1}, {1080, 1920}, 0.5625f},
      {{0, 0, 0.5f, 1}, {1080, 1920}, 0.28125f},
      {{0.25f, 0.25f, 0.5f, 0.25f}, {1000, 1000}, 2},
      {{0.5f, 0, 0.5f, 0.5f}, {1920, 1080}, 16.0f / 9.0f},
      {{0, 0, 1, 1}, {800, 0}, 1},  // minimised window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.viewport.width << "x" << c.viewport.height << " of " << c.screen.x << "x"
                                    << c.screen.y);
    CameraParams camera;
    camera.viewport = c.viewport;
    EXPECT_NEAR(Aspect(camera, c.screen), c.aspect, 1e-6f);
  }
}

TEST_F(CameraMathTest, WorldToScreenToWorldRoundTrips) {
  const std::vector<Vec3> points = {{0, 0, 0}, {3, -1, 20}, {-4, 6, 2}, {1.2f, 2.1f, 400}};
  for (bool orthographic : {false, true}) {
    for (Rect viewport : {Rect{0, 0, 1, 1}, Rect{0.1f, 0.3f, 0.6f, 0.5f}}) {
      camera.orthographic = orthographic;
      camera.viewport = viewport;
      for (Vec3 p : points) {
        SCOPED_TRACE(testing::Message() << (orthographic ? "ortho " : "persp ") << viewport.x << " " << p.x << ","
                                        << p.y << "," << p.z);
        const Vec3 pixel = WorldToScreenPoint(camera, screen, p);
        // Depth is measured along forward, not as the straight distance to the point, so points
        // off the axis have a z smaller than their distance.
        EXPECT_NEAR(pixel.z, glm::dot(p - camera.position, Forward()), 1e-3f);
        // The tolerance grows with distance because a rounding error in the pixel is multiplied by
        // the depth on the way back. For the point about 410 units away it is roughly 0.08.
        ExpectNear(ScreenToWorldPoint(camera, screen, pixel), p, 2e-4f * (1 + glm::length(p - camera.position)));
        const Vec3 viewportPoint = WorldToViewportPoint(camera, screen, p);
        ExpectNear(ViewportToWorldPoint(camera, screen, viewportPoint), p,
                   2e-4f * (1 + glm::length(p - camera.position)));
      }
    }
  }
}

TEST_F(CameraMathTest, ScreenCentreIsTheForwardRay) {
  const Ray ray = ScreenPointToRay(camera, screen, screen * 0.5f);
  ExpectNear(ray.direction, Forward(), 1e-6f);
  // Rays start on the near plane, not at the camera's position.
  ExpectNear(ray.origin, camera.position + Forward() * camera.nearClip, 1e-5f);

  const Vec3 ahead = WorldToScreenPoint(camera, screen, camera.position + Forward() * 25.0f);
  ExpectNear(ahead, Vec3(540, 960, 25), 1e-3f);
}

TEST_F(CameraMathTest, TopEdgeOfAPerspectiveViewIsHalfTheFieldOfViewAboveForward) {
  // The field of view is the full vertical angle, so the top edge lies 25 degrees from forward.
  camera.fieldOfView = 50;
  const Vec3 top = ViewportToWorldPoint(camera, screen, Vec3(0.5f, 1, 8));
  EXPECT_NEAR(math::Angle(top - camera.position, Forward()), 25, 1e-3f);
  // The angle has no sign, so this rules out a view that is upside down.
  EXPECT_GT(glm::dot(top - camera.position, Up()), 0);

  // And back: a point 25 degrees up (negative pitch) from forward lands on the top edge.
  const Vec3 direction = camera.rotation * math::FromEuler({-25, 0, 0}) * Vec3(0, 0, 1);
  const Vec3 viewport = WorldToViewportPoint(camera, screen, camera.position + direction * 30.0f);
  EXPECT_NEAR(viewport.x, 0.5f, 1e-5f);
  EXPECT_NEAR(viewport.y, 1, 1e-5f);

  // The side edge is wider or narrower by the aspect, on the tangent.
  const Ray right = ViewportPointToRay(camera, screen, Vec2(1, 0.5f));
  // The aspect scales the tangent, not the angle: atan(tan(25) * 0.5625) is about 14.7 degrees,
  // whereas 25 * 0.5625 would give 14.06.
  const float halfWidth = std::atan(std::tan(25 * math::kDeg2Rad) * Aspect(camera, screen)) * math::kRad2Deg;
  EXPECT_NEAR(math::Angle(right.direction, Forward()), halfWidth, 1e-3f);
  EXPECT_NEAR(glm::length(right.direction), 1, 1e-6f);
}

TEST_F(CameraMathTest, OrthographicSizeIsHalfTheViewportHeight) {
  camera.orthographic = true;
  camera.orthographicSize = 4;
  const float aspect = Aspect(camera, screen);
  const Vec3 centre = camera.position + Forward() * 7.0f;
  ExpectNear(WorldToViewportPoint(camera, screen, centre + Up() * 4.0f), Vec3(0.5f, 1, 7), 1e-5f);
  ExpectNear(WorldToViewportPoint(camera, screen, centre - Up() * 4.0f), Vec3(0.5f, 0, 7), 1e-5f);
  // Half the width is the half height times the aspect, here 4 * 0.5625 = 2.25 units. Unlike in
  // perspective, the depth of 7 plays no part in it.
  ExpectNear(WorldToViewportPoint(camera, screen, centre + Right() * (4.0f * aspect)), Vec3(1, 0.5f, 7), 1e-5f);

  // Every ray runs along forward; the bottom and top rays are a full height apart.
  const Ray bottom = ScreenPointToRay(camera, screen, Vec2(540, 0));
  const Ray top = ScreenPointToRay(camera, screen, Vec2(540, 1920));
  ExpectNear(bottom.direction, Forward(), 1e-6f);
  ExpectNear(top.direction, Forward(), 1e-6f);
  // Parallel rays differ in origin instead of direction: 4 units above and 4 below the axis make 8
  // along the camera's up. Both origins still lie on the near plane.
  ExpectNear(top.origin - bottom.origin, Up() * 8.0f, 1e-4f);
  EXPECT_NEAR(glm::dot(bottom.origin - camera.position, Forward()), camera.nearClip, 1e-5f);
}

TEST_F(CameraMathTest, ViewportRectOffsetsScreenCoordinates) {
  screen = Vec2(1000, 800);
  camera.viewport = Rect{0.5f, 0.25f, 0.5f, 0.5f};  // pixels 500..1000 by 200..600
  // The centre of the rect is 500 + 250 = 750 across and 200 + 200 = 400 up, not the centre of the
  // screen.
  ExpectNear(WorldToScreenPoint(camera, screen, camera.position + Forward() * 3.0f), Vec3(750, 400, 3), 1e-3f);
  ExpectNear(ScreenToViewportPoint(camera, screen, Vec3(500, 200, 3)), Vec3(0, 0, 3), 1e-6f);
  // Pixels outside the rect are not clamped: (250 - 500) / 500 = -0.5 and (700 - 200) / 400 =
  // 1.25.
  ExpectNear(ScreenToViewportPoint(camera, screen, Vec3(250, 700, 1)), Vec3(-0.5f, 1.25f, 1), 1e-6f);
  ExpectNear(ViewportToScreenPoint(camera, screen, Vec3(1, 1, 2)), Vec3(1000, 600, 2), 1e-3f);

  const Ray centre = ScreenPointToRay(camera, screen, Vec2(750, 400));
  ExpectNear(centre.direction, Forward(), 1e-6f);
}

TEST_F(CameraMathTest, RayThroughAPixelSeesThatPixelAtEveryDepth) {
  const Vec2 pixel(100, 1700);
  const Ray ray = ScreenPointToRay(camera, screen, pixel);
  EXPECT_NEAR(glm::length(ray.direction), 1, 1e-6f);
  for (float distance : {0.0f, 1.0f, 50.0f, 900.0f}) {
    SCOPED_TRACE(distance);
    // Distances count from the ray's origin on the near plane, so even 0 gives a point with
    // positive depth that can be projected.
    const Vec3 seen = WorldToScreenPoint(camera, screen, ray.GetPoint(distance));
    EXPECT_NEAR(seen.x, pixel.x, 2e-2f);
    EXPECT_NEAR(seen.y, pixel.y, 2e-2f);
  }
}

TEST_F(CameraMathTest, ViewMatrixPutsTheCameraAtTheOriginLookingAlongPlusZ) {
  const Mat4 view = ViewMatrix(camera);
  ExpectNear(Vec3(view * Vec4(camera.position, 1)), Vec3(0), 1e-5f);
  ExpectNear(Vec3(view * Vec4(camera.position + Forward() * 6.0f, 1)), Vec3(0, 0, 6), 1e-5f);
  // Right maps to +x and up to +y, so the view is not mirrored. Forward is +z here, where GL view
  // space conventionally looks along -z.
  ExpectNear(Vec3(view * Vec4(camera.position + Up() * 2.0f - Right(), 1)), Vec3(-1, 2, 0), 1e-5f);
}

TEST_F(CameraMathTest, ProjectionMatrixAgreesWithTheViewportMapping) {
  const std::vector<Vec3> points = {{0, 0, 0}, {3, -1, 20}, {-4, 6, 2}};
  for (bool orthographic : {false, true}) {
    camera.orthographic = orthographic;
    const float aspect = Aspect(camera, screen);
    // The view matrix applies first, then the projection. Swapping the factors would project world
    // coordinates.
    const Mat4 clipFromWorld = ProjectionMatrix(camera, aspect) * ViewMatrix(camera);
    for (Vec3 p : points) {
      SCOPED_TRACE(testing::Message() << (orthographic ? "ortho " : "persp ") << p.x << "," << p.y << "," << p.z);
      const Vec4 clip = clipFromWorld * Vec4(p, 1);
      const Vec3 ndc = Vec3(clip) / clip.w;
      const Vec3 viewport = WorldToViewportPoint(camera, screen, p);
      // Normalised device coordinates run from -1 to 1 and viewport coordinates from 0 to 1, hence
      // the shift and the halving.
      EXPECT_NEAR((ndc.x + 1) * 0.5f, viewport.x, 1e-4f);
      EXPECT_NEAR((ndc.y + 1) * 0.5f, viewport.y, 1e-4f);
    }
    // GL depth: -1 on the near plane, +1 on the far plane.
    for (auto [distance, depth] : {std::pair{camera.nearClip, -1.0f}, std::pair{camera.farClip, 1.0f}}) {
      // Points on the axis at the two clip distances pin down the depth range, which the viewport
      // comparison above leaves unchecked.
      const Vec4 clip = clipFromWorld * Vec4(camera.position + Forward() * distance, 1);
      EXPECT_NEAR(clip.z / clip.w, depth, 1e-4f);
    }
  }
}

}  // namespace
}  // namespace engine
