#include "sdl/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"

namespace sdl {
using namespace gl;

namespace {

// Shader bodies shared by GLSL ES 3.00 and desktop GLSL 3.30; only the version line differs.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform mat4 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
  vWorld = (uModel * vec4(aPosition, 1.0)).xyz;
  vNormal = mat3(uNormalMatrix) * aNormal;
  vUV = aUV;
  vColor = aColor;
  gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform float uLit;
uniform float uVertexColors;
uniform float uMetallic;
uniform vec3 uLightDir;    // where the light travels
uniform vec3 uLightColor;  // colour x intensity; black without a light
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFog;         // start, end, on (1) or off (0)
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  vec4 base = texture(uTexture, vUV) * uColor * mix(vec4(1.0), vColor, uVertexColors);
  vec3 rgb = base.rgb;
  if (uLit > 0.5) {
    float len = length(vNormal);
    vec3 n = len > 1e-5 ? vNormal / len : vec3(0.0);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, -uLightDir), 0.0);
    // Metal: less diffuse, a highlight where the light glances towards the eye.
    float specular = 0.0;
    vec3 halfway = normalize(uCameraPos - vWorld) - uLightDir;
    if (diffuse > 0.0 && uMetallic > 0.0 && dot(halfway, halfway) > 1e-8)
      specular = pow(max(dot(n, normalize(halfway)), 0.0), 32.0) * uMetallic;
    rgb = rgb * (uAmbient + uLightColor * diffuse * (1.0 - 0.5 * uMetallic)) + uLightColor * specular;
  }
  if (uFog.z > 0.5) {
    float d = distance(vWorld, uCameraPos);
    float visible = uFog.y <= uFog.x ? (d < uFog.y ? 1.0 : 0.0) : clamp((uFog.y - d) / (uFog.y - uFog.x), 0.0, 1.0);
    rgb = mix(uFogColor, rgb, visible);
  }
  fragColor = vec4(rgb, base.a);
}
)";

constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kUiFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUV) * vColor; }
)";

// Shaders and programs report failure the same way; the failed object is deleted with its log read.
void Require(GLuint object, GLenum status, decltype(glGetShaderiv) getStatus, decltype(glGetShaderInfoLog) getLog,
             decltype(glDeleteShader) destroy, const char* step) {
  GLint ok = 0;
  getStatus(object, status, &ok);
  if (ok) return;
  char log[2048] = {};
  getLog(object, sizeof log, nullptr, log);
  destroy(object);
  throw std::runtime_error(std::string("shader ") + step + " failed: " + log);
}

GLuint Compile(GLenum stage, const char* body) {
  const GLuint shader = glCreateShader(stage);
  const char* sources[2] = {ShaderPrelude(), body};
  glShaderSource(shader, 2, sources, nullptr);
  glCompileShader(shader);
  Require(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, glDeleteShader, "compile");
  return shader;
}

GLuint Link(const char* vertex, const char* fragment) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  Require(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, glDeleteProgram, "link");
  return program;
}

struct MeshVertex {
  float position[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];
};

// Meshes that bring no normals are lit with the smooth ones the engine computes for them.
std::vector<engine::Vec3> SmoothNormals(const engine::Mesh& mesh) {
  engine::Mesh scratch;
  scratch.SetPositions(mesh.positions());
  scratch.SetTriangles(mesh.triangles());
  scratch.RecalculateNormals();
  return scratch.normals();
}

void Set(GLint location, engine::Color c) {
  const float v[4] = {c.r, c.g, c.b, c.a};
  glUniform4fv(location, 1, v);
}
void Set(GLint location, engine::Vec3 v) { glUniform3fv(location, 1, &v.x); }

}  // namespace

Renderer::Renderer() : font_(FontAtlas::Shared(&fontError_)) {
  {
    MeshProgram& p = meshProgram_;
    p.id = Link(kMeshVertex, kMeshFragment);
    p.mvp = glGetUniformLocation(p.id, "uMvp");
    p.model = glGetUniformLocation(p.id, "uModel");
    p.normal = glGetUniformLocation(p.id, "uNormalMatrix");
    p.color = glGetUniformLocation(p.id, "uColor");
    p.texture = glGetUniformLocation(p.id, "uTexture");
    p.lit = glGetUniformLocation(p.id, "uLit");
    p.vertexColors = glGetUniformLocation(p.id, "uVertexColors");
    p.metallic = glGetUniformLocation(p.id, "uMetallic");
    p.lightDir = glGetUniformLocation(p.id, "uLightDir");
    p.lightColor = glGetUniformLocation(p.id, "uLightColor");
    p.ambient = glGetUniformLocation(p.id, "uAmbient");
    p.cameraPos = glGetUniformLocation(p.id, "uCameraPos");
    p.fog = glGetUniformLocation(p.id, "uFog");
    p.fogColor = glGetUniformLocation(p.id, "uFogColor");
  }
  uiProgram_.id = Link(kUiVertex, kUiFragment);
  uiProgram_.screen = glGetUniformLocation(uiProgram_.id, "uScreen");
  uiProgram_.texture = glGetUniformLocation(uiProgram_.id, "uTexture");

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  if (!font_.loaded()) engine::Log::Error("renderer: text will not be drawn: " + fontError_);
  // The atlas stores coverage only; sampling gives white with that coverage as alpha. Without a
  // font it still holds the solid block plain rectangles draw with.
  glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (font_.loaded()) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.width(), font_.height(), 0, GL_RED, GL_UNSIGNED_BYTE, font_.coverage().data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    const uint8_t solid[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 4, 4, 0, GL_RED, GL_UNSIGNED_BYTE, solid);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);

  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiVbo_);
  glGenBuffers(1, &uiIbo_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, x)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, u)));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, r)));
  glBindVertexArray(0);
}

Renderer::~Renderer() {
  for (auto& [key, mesh] : meshes_) Release(mesh);
  for (auto& [key, texture] : textures_) Release(texture);
  glDeleteBuffers(1, &uiVbo_);
  glDeleteBuffers(1, &uiIbo_);
  glDeleteVertexArrays(1, &uiVao_);
  glDeleteTextures(1, &white_);
  glDeleteTextures(1, &atlas_);
  glDeleteProgram(meshProgram_.id);
  glDeleteProgram(uiProgram_.id);
}

void Renderer::Release(GpuMesh& mesh) {
  glDeleteVertexArrays(1, &mesh.vao);
  glDeleteBuffers(1, &mesh.vbo);
  glDeleteBuffers(1, &mesh.ibo);
  mesh.vao = mesh.vbo = mesh.ibo = 0;
}

void Renderer::Release(GpuTexture& texture) {
  if (texture.fbo) glDeleteFramebuffers(1, &texture.fbo);
  if (texture.depth) glDeleteRenderbuffers(1, &texture.depth);
  if (texture.texture) glDeleteTextures(1, &texture.texture);
  texture.fbo = texture.depth = texture.texture = 0;
}

// ---------------------------------------------------------------- resources

Renderer::GpuMesh* Renderer::Mesh(const std::shared_ptr<engine::Mesh>& mesh) {
  GpuMesh& gpu = meshes_[mesh.get()];
  if (gpu.vao && gpu.owner.expired()) {  // a new mesh at a freed one's address
    Release(gpu);
    gpu.version = 0;
  }
  if (gpu.vao && gpu.version == mesh->version()) return &gpu;
  gpu.owner = mesh;
  gpu.version = mesh->version();
  if (!gpu.vao) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ibo);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, color)));
  } else {
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  }
  const size_t n = mesh->vertexCount();
  const std::vector<engine::Vec3> computed = mesh->normals().empty() ? SmoothNormals(*mesh) : std::vector<engine::Vec3>{};
  const auto& normals = mesh->normals().empty() ? computed : mesh->normals();
  std::vector<MeshVertex> vertices(n);
  for (size_t i = 0; i < n; ++i) {
    MeshVertex& v = vertices[i];
    const engine::Vec3 p = mesh->positions()[i];
    v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
    const engine::Vec3 nn = normals[i];
    v.normal[0] = nn.x, v.normal[1] = nn.y, v.normal[2] = nn.z;
    const engine::Vec2 uv = mesh->uv().empty() ? engine::Vec2(0) : mesh->uv()[i];
    v.uv[0] = uv.x, v.uv[1] = uv.y;
    const engine::Color c = mesh->colors().empty() ? engine::Color::White() : mesh->colors()[i];
    v.color[0] = engine::ToByte(c.r), v.color[1] = engine::ToByte(c.g), v.color[2] = engine::ToByte(c.b), v.color[3] = engine::ToByte(c.a);
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(), GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->triangles().size() * sizeof(uint32_t)),
               mesh->triangles().data(), GL_STATIC_DRAW);
  gpu.indexCount = static_cast<GLsizei>(mesh->triangles().size());
  glBindVertexArray(0);
  ++stats_.meshUploads;
  return &gpu;
}

void Renderer::ApplySampling(GpuTexture& gpu, const engine::TextureBase& texture) {
  const int filter = texture.filterMode == engine::FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  const int wrap = texture.wrapMode == engine::WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  if (gpu.filter != filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gpu.filter = filter;
  }
  if (gpu.wrap != wrap) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    gpu.wrap = wrap;
  }
}

Renderer::GpuTexture* Renderer::RenderTarget(const engine::RenderTexture& target, const std::shared_ptr<const void>& owner) {
  GpuTexture& gpu = textures_[static_cast<const engine::TextureBase*>(&target)];
  if (gpu.texture && gpu.owner.expired()) {
    Release(gpu);
    gpu = GpuTexture{};
  }
  if (gpu.texture && gpu.version == target.version()) return gpu.fbo ? &gpu : nullptr;
  if (owner) gpu.owner = owner;
  Release(gpu);
  gpu.version = target.version();
  gpu.filter = gpu.wrap = -1;
  gpu.width = target.width();
  gpu.height = target.height();
  ++stats_.textureUploads;
  glGenTextures(1, &gpu.texture);
  if (gpu.width <= 0 || gpu.height <= 0) return nullptr;
  glBindTexture(GL_TEXTURE_2D, gpu.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, gpu.width, gpu.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  ApplySampling(gpu, target);
  // Allocation may happen while another target is bound: put the binding and scissor back after.
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  GLint scissorBox[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
  GLint scissorOn = 0;
  glGetIntegerv(GL_SCISSOR_TEST, &scissorOn);
  auto restore = [&] {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    if (scissorOn) glEnable(GL_SCISSOR_TEST);
  };
  glGenFramebuffers(1, &gpu.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, gpu.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.texture, 0);
  if (target.depthBuffer) {
    glGenRenderbuffers(1, &gpu.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, gpu.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, gpu.width, gpu.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gpu.depth);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    engine::Log::Error("renderer: a render texture of " + std::to_string(gpu.width) + " x " + std::to_string(gpu.height) +
                       " cannot be drawn into");
    restore();
    glDeleteFramebuffers(1, &gpu.fbo);
    gpu.fbo = 0;
    return nullptr;
  }
  // Until a camera draws into it, it shows transparent black rather than old memory.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  restore();
  return &gpu;
}

GLuint Renderer::Texture(const engine::TextureBase* texture, const std::shared_ptr<const void>& owner) {
  if (!texture) return white_;
  if (const auto* target = dynamic_cast<const engine::RenderTexture*>(texture)) {
    GpuTexture* gpu = RenderTarget(*target, owner);
    if (!gpu) return white_;
    glBindTexture(GL_TEXTURE_2D, gpu->texture);
    ApplySampling(*gpu, *texture);
    return gpu->texture;
  }
  const auto* pixels = dynamic_cast<const engine::Texture*>(texture);
  if (!pixels || pixels->width() <= 0 || pixels->height() <= 0) return white_;
  GpuTexture& gpu = textures_[texture];
  if (gpu.texture && gpu.owner.expired()) {
    Release(gpu);
    gpu = GpuTexture{};
  }
  if (!gpu.texture) {
    glGenTextures(1, &gpu.texture);
    gpu.version = 0;
  }
  glBindTexture(GL_TEXTURE_2D, gpu.texture);
  if (gpu.version != pixels->version()) {
    if (owner) gpu.owner = owner;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (gpu.width == pixels->width() && gpu.height == pixels->height() && gpu.version != 0) {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, gpu.width, gpu.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels->pixels().data());
    } else {
      gpu.width = pixels->width();
      gpu.height = pixels->height();
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, gpu.width, gpu.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels->pixels().data());
    }
    gpu.version = pixels->version();
    ++stats_.textureUploads;
  }
  ApplySampling(gpu, *texture);
  return gpu.texture;
}

void Renderer::CollectGarbage() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (!it->second.owner.expired()) {
      ++it;
      continue;
    }
    Release(it->second);
    it = meshes_.erase(it);
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (!it->second.owner.expired()) {
      ++it;
      continue;
    }
    Release(it->second);
    it = textures_.erase(it);
  }
}

// ---------------------------------------------------------------- frame

void Renderer::Gather(engine::World& world) {
  items_.clear();
  for (engine::MeshRenderer* renderer : world.FindObjectsOfType<engine::MeshRenderer>()) {
    if (!renderer->enabled() || !renderer->sharedMaterial) continue;
    const engine::GameObject& object = renderer->gameObject();
    const auto* filter = object.GetComponent<engine::MeshFilter>();
    if (!filter || !filter->sharedMesh || !filter->sharedMesh->drawable() || filter->sharedMesh->triangles().empty()) continue;
    const GpuMesh* mesh = Mesh(filter->sharedMesh);
    const engine::Mat4 model = object.transform().localToWorldMatrix();
    items_.push_back({renderer->sharedMaterial.get(), mesh, model, glm::transpose(glm::inverse(model)),
                      1u << static_cast<uint32_t>(object.layer()), 0});
  }
  lightDir_ = {0, 0, 1};
  lightColor_ = engine::Vec3(0);
  for (engine::Light* light : world.FindObjectsOfType<engine::Light>()) {
    if (!light->enabled()) continue;
    lightDir_ = light->direction();
    lightColor_ = engine::Vec3(light->color.r, light->color.g, light->color.b) * light->intensity;
    break;
  }
}

void Renderer::Render(engine::World& world, int width, int height) {
  stats_ = RenderStats{};
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  Gather(world);
  const std::vector<engine::Camera*> cameras = engine::Camera::AllCameras(world);
  // Allocate render targets before any camera binds one.
  for (const engine::Camera* camera : cameras)
    if (camera->targetTexture) RenderTarget(*camera->targetTexture, camera->targetTexture);
  for (const DrawItem& item : items_)
    if (const auto* target = dynamic_cast<const engine::RenderTexture*>(item.material->mainTexture.get()))
      RenderTarget(*target, item.material->mainTexture);
  for (const engine::Camera* camera : cameras) DrawCamera(world, *camera, width, height);
  DrawInterface(world, width, height);
  glBindVertexArray(0);
  CollectGarbage();
  if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
    static bool reported = false;
    if (!reported) engine::Log::Error("renderer: OpenGL error " + std::to_string(error) + " during a frame");
    reported = true;
  }
}

void Renderer::DrawCamera(engine::World& world, const engine::Camera& camera, int screenWidth, int screenHeight) {
  int targetWidth = screenWidth, targetHeight = screenHeight;
  if (camera.targetTexture) {
    GpuTexture* target = RenderTarget(*camera.targetTexture, camera.targetTexture);
    if (!target) return;
    glBindFramebuffer(GL_FRAMEBUFFER, target->fbo);
    targetWidth = target->width;
    targetHeight = target->height;
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  const engine::Rect& v = camera.viewport;
  const int x0 = std::clamp(static_cast<int>(std::lround(v.x * static_cast<float>(targetWidth))), 0, targetWidth);
  const int y0 = std::clamp(static_cast<int>(std::lround(v.y * static_cast<float>(targetHeight))), 0, targetHeight);
  const int x1 = std::clamp(static_cast<int>(std::lround((v.x + v.width) * static_cast<float>(targetWidth))), 0, targetWidth);
  const int y1 = std::clamp(static_cast<int>(std::lround((v.y + v.height) * static_cast<float>(targetHeight))), 0, targetHeight);
  if (x1 <= x0 || y1 <= y0) return;
  ++stats_.cameras;
  glViewport(x0, y0, x1 - x0, y1 - y0);
  glScissor(x0, y0, x1 - x0, y1 - y0);
  glEnable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  if (camera.clearFlags == engine::Camera::ClearFlags::Color) {
    const engine::Color& c = camera.backgroundColor;
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (camera.clearFlags == engine::Camera::ClearFlags::DepthOnly) {
    glClear(GL_DEPTH_BUFFER_BIT);
  }

  const engine::Mat4 viewProjection = camera.projectionMatrix() * camera.viewMatrix();
  const engine::Vec3 eye = camera.transform().position();
  const engine::RenderSettings& settings = world.service<engine::RenderSettings>();
  const MeshProgram& p = meshProgram_;
  glUseProgram(p.id);
  glUniform1i(p.texture, 0);
  glActiveTexture(GL_TEXTURE0);
  Set(p.lightDir, lightDir_);
  Set(p.lightColor, lightColor_);
  Set(p.ambient, engine::Vec3(settings.ambientLight.r, settings.ambientLight.g, settings.ambientLight.b));
  Set(p.cameraPos, eye);
  Set(p.fog, engine::Vec3(settings.fogStartDistance, settings.fogEndDistance, settings.fog ? 1.0f : 0.0f));
  Set(p.fogColor, engine::Vec3(settings.fogColor.r, settings.fogColor.g, settings.fogColor.b));
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Front faces wind clockwise as the viewer sees them.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);

  const engine::TextureBase* target = camera.targetTexture.get();
  auto draw = [&](const DrawItem& item) {
    const engine::Material& m = *item.material;
    if (target && m.mainTexture.get() == target) return;  // it cannot sample what it draws into
    const engine::Mat4 mvp = viewProjection * item.model;
    glUniformMatrix4fv(p.mvp, 1, GL_FALSE, &mvp[0][0]);
    glUniformMatrix4fv(p.model, 1, GL_FALSE, &item.model[0][0]);
    glUniformMatrix4fv(p.normal, 1, GL_FALSE, &item.normal[0][0]);
    Set(p.color, m.color);
    glUniform1f(p.lit, m.shading == engine::Material::Shading::Lit ? 1.0f : 0.0f);
    glUniform1f(p.vertexColors, m.vertexColors ? 1.0f : 0.0f);
    glUniform1f(p.metallic, engine::math::Clamp01(m.GetFloat("_Metallic", 0)));
    const GLuint texture = Texture(m.mainTexture.get(), m.mainTexture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(item.mesh->vao);
    glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats_.meshDraws;
  };

  transparent_.clear();
  for (const DrawItem& item : items_) {
    if (!(camera.cullingMask & item.layerBit)) continue;
    if (item.material->transparent) {
      transparent_.push_back(item);
      transparent_.back().distance = glm::distance(eye, engine::Vec3(item.model[3]));
      continue;
    }
    draw(item);
  }
  if (!transparent_.empty()) {
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const DrawItem& item : transparent_) draw(item);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::DrawInterface(const engine::World& world, int width, int height) {
  ui_.Build(world, font_);
  if (ui_.indices().empty()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(uiProgram_.id);
  glUniform1i(uiProgram_.texture, 0);
  glUniform2f(uiProgram_.screen, static_cast<float>(width), static_cast<float>(height));
  glActiveTexture(GL_TEXTURE0);

  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  const size_t vertexBytes = ui_.vertices().size() * sizeof(UiVertex);
  const size_t indexBytes = ui_.indices().size() * sizeof(uint32_t);
  // Grow the buffers geometrically; otherwise overwrite in place.
  if (vertexBytes > uiVboBytes_) {
    uiVboBytes_ = std::max(vertexBytes, uiVboBytes_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVboBytes_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), ui_.vertices().data());
  if (indexBytes > uiIboBytes_) {
    uiIboBytes_ = std::max(indexBytes, uiIboBytes_ * 2);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiIboBytes_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), ui_.indices().data());

  bool scissor = false;
  for (const UiBatch& batch : ui_.batches()) {
    if (batch.indexCount == 0) continue;
    if (batch.clip) {
      const engine::Rect& c = *batch.clip;
      const int x0 = static_cast<int>(std::floor(c.x)), y0 = static_cast<int>(std::floor(c.y));
      const int x1 = static_cast<int>(std::ceil(c.x + c.width)), y1 = static_cast<int>(std::ceil(c.y + c.height));
      if (!scissor) glEnable(GL_SCISSOR_TEST);
      scissor = true;
      glScissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
    } else if (scissor) {
      glDisable(GL_SCISSOR_TEST);
      scissor = false;
    }
    const GLuint texture = batch.texture ? Texture(batch.texture, batch.owner) : atlas_;
    glBindTexture(GL_TEXTURE_2D, texture);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(batch.firstIndex) * sizeof(uint32_t)));
    ++stats_.uiDraws;
    stats_.uiTriangles += static_cast<int>(batch.indexCount / 3);
  }
  if (scissor) glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

}  // namespace sdl
