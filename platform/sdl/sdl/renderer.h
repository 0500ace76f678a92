#pragma once
// The OpenGL ES 3.0 renderer: every frame it draws the world's cameras in depth order (meshes with
// their materials, one directional light, ambient light and linear fog; then particles and trails
// as camera-facing quads over them), then the interface canvases on top. GPU copies of meshes and textures are kept and refreshed when their version
// changes; copies of things nobody holds any more are freed after the frame.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/world.h"
#include "sdl/font.h"
#include "sdl/gl.h"
#include "sdl/ui_geometry.h"

namespace engine {
class Camera;
}

namespace sdl {

/// What the last frame cost.
struct RenderStats {
  int cameras = 0;    // cameras drawn
  int meshDraws = 0;  // mesh draw calls, over every camera
  int uiDraws = 0;    // interface draw calls (batches)
  int uiTriangles = 0;
  int effectDraws = 0;     // particle-system and trail draw calls, over every camera
  int particles = 0;       // particle quads drawn, over every camera
  int meshUploads = 0;     // meshes (re)uploaded this frame
  int textureUploads = 0;  // textures (re)uploaded or render targets (re)allocated this frame
};

class Renderer {
 public:
  /// Needs a current context with the entry points loaded (gl::Load). Compiles the shaders (throws
  /// std::runtime_error with the compiler's log when they fail) and bakes the glyph atlas; a
  /// missing font is logged as an error once and text is not drawn.
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Draws the world into the default framebuffer, which is width x height pixels (the world's
  /// screen size must say the same, since cameras size themselves from it).
  void Render(engine::World& world, int width, int height);

  const RenderStats& stats() const { return stats_; }
  /// Why text is not drawn; empty when the font loaded.
  const std::string& fontError() const { return fontError_; }
  const FontAtlas& font() const { return font_; }
  /// GPU copies held now.
  size_t meshCopies() const { return meshes_.size(); }
  size_t textureCopies() const { return textures_.size(); }

 private:
  struct GpuMesh {
    std::weak_ptr<const engine::Mesh> owner;
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
  };
  struct GpuTexture {
    std::weak_ptr<const void> owner;
    uint64_t version = 0;
    GLuint texture = 0, fbo = 0, depth = 0;
    int width = 0, height = 0;
    int filter = -1, wrap = -1;  // parameters last applied
  };
  struct DrawItem {
    const engine::Material* material;
    const GpuMesh* mesh;
    engine::Mat4 model;
    engine::Mat4 normal;  // inverse transpose of model, for the lighting normals
    uint32_t layerBit;
    float distance;  // to the current camera, for transparent sorting
  };
  struct MeshProgram {
    GLuint id = 0;
    GLint mvp, model, normal, color, texture, lit, vertexColors, metallic, lightDir, lightColor, ambient, cameraPos,
        fog, fogColor, alphaCutoff;
  };
  struct EffectProgram {
    GLuint id = 0;
    GLint viewProjection, texture, cameraPos, fog, fogColor, additive;
  };
  struct EffectVertex {
    float position[3];
    float uv[2];
    uint8_t color[4];
  };
  /// One particle system's or trail's quads, drawn with one call.
  struct EffectBatch {
    const engine::TextureBase* texture;  // null: the built-in dot (particles) or plain white (trails)
    std::shared_ptr<const void> owner;
    bool particles;
    bool additive;
    uint32_t firstIndex, indexCount;
  };
  struct UiProgram {
    GLuint id = 0;
    GLint screen, texture;
  };

  GpuMesh* Mesh(const std::shared_ptr<engine::Mesh>& mesh);
  /// Texture object for anything a material or sprite can hold (uploading or allocating as needed).
  GLuint Texture(const engine::TextureBase* texture, const std::shared_ptr<const void>& owner);
  GpuTexture* RenderTarget(const engine::RenderTexture& target, const std::shared_ptr<const void>& owner);
  void ApplySampling(GpuTexture& gpu, const engine::TextureBase& texture);
  void Gather(engine::World& world);
  void DrawCamera(engine::World& world, const engine::Camera& camera, int screenWidth, int screenHeight);
  /// Particles and trails the camera sees, far to near, over what is drawn (depth tested, not written).
  void DrawEffects(engine::World& world, const engine::Camera& camera, const engine::Mat4& viewProjection);
  void AddParticles(const engine::ParticleSystem& system, const engine::Camera& camera);
  void AddTrail(const engine::TrailRenderer& trail, const engine::Camera& camera);
  void DrawInterface(const engine::World& world, int width, int height);
  void CollectGarbage();
  static void Release(GpuMesh& mesh);
  static void Release(GpuTexture& texture);

  RenderStats stats_;
  std::string fontError_;  // before font_, which fills it
  const FontAtlas& font_;
  MeshProgram meshProgram_;
  UiProgram uiProgram_;
  EffectProgram effectProgram_;
  GLuint dot_ = 0;  // soft round dot, for particle systems without a texture
  GLuint effectVao_ = 0, effectVbo_ = 0, effectIbo_ = 0;
  size_t effectVboBytes_ = 0, effectIboBytes_ = 0;
  std::vector<const engine::ParticleSystem*> particleSystems_;
  std::vector<const engine::TrailRenderer*> trails_;
  std::vector<EffectVertex> effectVertices_;
  std::vector<uint32_t> effectIndices_;
  std::vector<EffectBatch> effectBatches_;
  GLuint white_ = 0;  // 1 x 1 white, for materials without a texture
  GLuint atlas_ = 0;  // the glyph atlas
  GLuint uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
  size_t uiVboBytes_ = 0, uiIboBytes_ = 0;
  std::unordered_map<const engine::Mesh*, GpuMesh> meshes_;
  std::unordered_map<const void*, GpuTexture> textures_;
  std::vector<DrawItem> items_, transparent_;
  UiGeometry ui_;
  // per-frame lighting
  engine::Vec3 lightDir_{0, 0, 1};
  engine::Vec3 lightColor_{0};
};

}  // namespace sdl
