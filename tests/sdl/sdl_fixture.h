#pragma once
// A world with the real SDL platform on the offscreen video driver and the dummy audio driver,
// and small builders for the scenes the screenshot tests draw.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "sdl/platform.h"

namespace sdltest {

using engine::Color;
using engine::GameObject;
using engine::Rect;
using engine::Vec2;
using engine::Vec3;

/// Forces headless drivers (never a real window, even on a desktop) and a shader cache in the build folder.
inline void UseHeadlessDrivers() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  sdl::UseLocalShaderCache();
}

/// Per channel (alpha ignored) within tol.
inline ::testing::AssertionResult Near(Color actual, Color expected, float tol) {
  if (std::abs(actual.r - expected.r) <= tol && std::abs(actual.g - expected.g) <= tol &&
      std::abs(actual.b - expected.b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << actual.r << ", " << actual.g << ", " << actual.b << "), expected ("
                                       << expected.r << ", " << expected.g << ", " << expected.b << ") within " << tol;
}

/// A rectangle of size centred on the origin in the xy plane, facing -z (towards a camera looking
/// along +z), wound clockwise as seen from there; reversed, it faces +z.
inline std::shared_ptr<engine::Mesh> QuadMesh(Vec2 size, bool reversed = false) {
  const float x = size.x / 2, y = size.y / 2;
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->SetPositions({{-x, -y, 0}, {-x, y, 0}, {x, y, 0}, {x, -y, 0}});
  mesh->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  mesh->SetTriangles(reversed ? std::vector<uint32_t>{0, 2, 1, 0, 3, 2} : std::vector<uint32_t>{0, 1, 2, 0, 2, 3});
  mesh->RecalculateNormals();
  return mesh;
}

inline std::shared_ptr<engine::Material> FlatMaterial(
    Color color, engine::Material::Shading shading = engine::Material::Shading::Unlit) {
  auto m = std::make_shared<engine::Material>();
  m->color = color;
  m->shading = shading;
  return m;
}

class SdlTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 100;
  static constexpr int kHeight = 200;

  static void SetUpTestSuite() { UseHeadlessDrivers(); }

  void SetUp() override {
    engine::Log::SetEcho(false);
    Start();
  }
  void TearDown() override { platform.reset(); }

  static sdl::WindowOptions Small() {
    sdl::WindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.audio = false;
    return o;
  }
  void Start(const sdl::WindowOptions& options = Small()) {
    platform.reset();
    platform.emplace(world, options);
  }

  /// Renders the world now and reads the picture back (presenting it afterwards).
  sdl::Pixels Draw() {
    platform->Render();
    sdl::Pixels pixels = platform->ReadPixels();
    platform->Present();
    return pixels;
  }

  /// An orthographic camera at pos looking along +z: 10 world units per pixel row of 100 pixels
  /// (half-height 10 on the 200-pixel screen), so world (x, y) is pixel ((x + 5) * 10, (y + 10) * 10).
  engine::Camera* OrthoCamera(const std::string& name, Color background, uint32_t mask = ~0u, float depth = 0,
                              Vec3 position = {0, 0, 0}) {
    GameObject* go = world.CreateObject(name);
    go->transform().SetPosition(position);
    auto* camera = go->AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 10;
    camera->nearClipPlane = 0.1f;
    camera->farClipPlane = 200;
    camera->backgroundColor = background;
    camera->cullingMask = mask;
    camera->depth = depth;
    return camera;
  }

  GameObject* Quad(const std::string& name, Vec3 position, Vec2 size, std::shared_ptr<engine::Material> material,
                   int layer = 0, std::shared_ptr<engine::Mesh> mesh = nullptr) {
    GameObject* go = world.CreateObject(name);
    go->transform().SetPosition(position);
    go->AddComponent<engine::MeshFilter>()->sharedMesh = mesh ? std::move(mesh) : QuadMesh(size);
    go->AddComponent<engine::MeshRenderer>()->sharedMaterial = std::move(material);
    go->SetLayer(layer);
    return go;
  }

  /// A root canvas whose units are screen pixels.
  engine::Transform& PixelCanvas() {
    GameObject* go = engine::ui::CreateUIObject(world, "Canvas");
    auto* canvas = go->AddComponent<engine::ui::Canvas>();
    canvas->referenceResolution = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
    return go->transform();
  }

  /// An image whose lower-left corner is at pixel (x, y) of the canvas.
  engine::ui::Image* ImageAt(engine::Transform& parent, Rect r, Color color = Color::White(),
                             std::shared_ptr<const engine::ui::Sprite> sprite = nullptr) {
    GameObject* go = engine::ui::CreateUIObject(world, "Image", &parent);
    engine::ui::RectTransformOf(*go).Place({0, 0}, {r.x, r.y}, {r.width, r.height});
    auto* image = go->AddComponent<engine::ui::Image>();
    image->color = color;
    image->sprite = std::move(sprite);
    return image;
  }

  engine::World world;  // before the platform, which refers to it
  std::optional<sdl::Platform> platform;
};

}  // namespace sdltest
