/*
 * Draws a frame of the world with OpenGL: the view of each camera, then the interface over the
 * screen. Render gathers the drawable objects once, allocates render targets, lets DrawCamera draw
 * opaque meshes, transparent meshes and effects in that order, and calls DrawInterface last. GPU
 * copies of meshes and textures are cached by the address of the engine object, together with a
 * version that tells when to upload again and a weak owner that tells when the object has died.
 * The draw methods share GL state, so each one sets what it needs and puts back what the next
 * relies on. A current GL context is needed from construction to destruction.
 */
#include "sdl/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"

namespace sdl {
using namespace gl;

namespace {

// One vertex attribute: its size in components, type, whether it is normalised, and offset.
struct Attribute {
  GLint size;
  GLenum type;
  GLboolean normalized;
  size_t offset;
};

// Makes a vertex array with its vertex and index buffers and the attributes 0, 1, ... in order;
// leaves it bound.
void MakeVertexArray(GLuint& vao, GLuint& vbo, GLuint& ibo, GLsizei stride,
                     std::initializer_list<Attribute> attributes) {
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ibo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  GLuint index = 0;
  for (const Attribute& a : attributes) {
    glEnableVertexAttribArray(index);
    // With a buffer bound to GL_ARRAY_BUFFER the pointer argument is read as a byte offset into
    // it. The call also records that buffer in the vertex array, so vbo has to be bound before
    // this loop. The index doubles as the shader's layout location, so the order of the list must
    // match the shader.
    glVertexAttribPointer(index++, a.size, a.type, a.normalized, stride, reinterpret_cast<void*>(a.offset));
  }
}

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

// Shades a mesh pixel in the order cutoff, light, fog. A normal of zero length stays zero, which
// leaves only the ambient light, and back faces flip theirs. The light direction points away from
// the light, hence the minus signs. Full metal halves the diffuse part. Fog is linear: with start
// 10 and end 30 a point at distance 15 keeps (30 - 15) / 20 = 0.75 of its colour. When the end is
// not beyond the start the division is skipped and the fog becomes a hard edge at the end
// distance.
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
uniform float uAlphaCutoff;  // 0: off
out vec4 fragColor;
void main() {
  vec4 base = texture(uTexture, vUV) * uColor * mix(vec4(1.0), vColor, uVertexColors);
  if (base.a < uAlphaCutoff) discard;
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

// Particles and trails: world-space quads already facing the camera, coloured per vertex.
constexpr const char* kEffectVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec2 vUV;
out vec4 vColor;
void main() {
  vWorld = aPosition;
  vUV = aUV;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Uses the same fog formula as the mesh shader, so effects and surfaces at one distance fade
// alike. For additive effects only alpha shrinks, because the blend multiplies the colour by
// alpha; mixing in the fog colour would add that colour to the picture as light.
constexpr const char* kEffectFragment = R"(
in vec3 vWorld;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec3 uCameraPos;
uniform vec3 uFog;       // start, end, on (1) or off (0)
uniform vec3 uFogColor;
uniform float uAdditive;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTexture, vUV) * vColor;
  if (uFog.z > 0.5) {
    float d = distance(vWorld, uCameraPos);
    float visible = uFog.y <= uFog.x ? (d < uFog.y ? 1.0 : 0.0) : clamp((uFog.y - d) / (uFog.y - uFog.x), 0.0, 1.0);
    // Added light fades into the fog; blended colour turns into it.
    if (uAdditive > 0.5) c.a *= visible; else c.rgb = mix(uFogColor, c.rgb, visible);
  }
  fragColor = c;
}
)";

// Positions arrive in screen pixels with the origin at the bottom left and are mapped to clip
// space: on a 540 x 960 screen (270, 480) becomes (0, 0) and (540, 960) becomes (1, 1).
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

// One shader serves text, plain rectangles and images, since the glyph atlas samples as white with
// the coverage in alpha and the vertex colour then tints it.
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
  // The shader and program calls have the same signatures, which lets both pass through here as
  // function pointers. The log is read before destroy, since deleting the object takes its log
  // with it. The buffer starts zeroed, so an empty log still gives a terminated string, and a log
  // longer than 2047 characters is cut.
  GLint ok = 0;
  getStatus(object, status, &ok);
  if (ok) return;
  char log[2048] = {};
  getLog(object, sizeof log, nullptr, log);
  destroy(object);
  throw std::runtime_error(std::string("shader ") + step + " failed: " + log);
}

// Compiles one stage from two source strings, which GL joins in order. The prelude goes first
// because the version directive has to precede all other code. Throws through Require when
// compilation fails.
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
  // Deleting an attached shader only marks it. GL frees it together with the program, so the
  // program is the only name left to keep.
  glDeleteShader(vs);
  glDeleteShader(fs);
  Require(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, glDeleteProgram, "link");
  return program;
}

// The interleaved vertex that Mesh uploads: 36 bytes, with position at 0, normal at 12, uv at 24
// and colour at 32. A change here must be matched by the attribute list in Mesh and by the
// locations in the mesh vertex shader.
struct MeshVertex {
  float position[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];
};

// Meshes that bring no normals are lit with the smooth ones the engine computes for them.
std::vector<engine::Vec3> SmoothNormals(const engine::Mesh& mesh) {
  // The normals are computed on a scratch mesh because the source is const: it keeps its empty
  // normals and its version, so drawing it does not trigger another upload.
  engine::Mesh scratch;
  scratch.SetPositions(mesh.positions());
  scratch.SetTriangles(mesh.triangles());
  scratch.RecalculateNormals();
  return scratch.normals();
}

// The overloads pick the uniform call by type. Both write to the program in use, so glUseProgram
// has to come first.
void Set(GLint location, engine::Color c) {
  const float v[4] = {c.r, c.g, c.b, c.a};
  glUniform4fv(location, 1, v);
}
// Passes the address of x, which relies on x, y and z lying next to each other as floats.
void Set(GLint location, engine::Vec3 v) { glUniform3fv(location, 1, &v.x); }

// One level of the glyph atlas, which holds coverage only. WebGL 2 has no texture swizzle, so in a
// browser each texel goes up as white luminance with the coverage as alpha, which samples the same
// (1, 1, 1, coverage) that the swizzle gives elsewhere.
void UploadCoverage(GLint level, int width, int height, const uint8_t* coverage) {
#ifdef __EMSCRIPTEN__
  // Two bytes per texel, all preset to 255, so only the alpha bytes need writing: a coverage of
  // 128 becomes the pair (255, 128).
  std::vector<uint8_t> texels(static_cast<size_t>(width) * static_cast<size_t>(height) * 2, 255);
  for (size_t i = 0; i * 2 < texels.size(); ++i) texels[i * 2 + 1] = coverage[i];
  glTexImage2D(GL_TEXTURE_2D, level, GL_LUMINANCE_ALPHA, width, height, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
               texels.data());
#else
  // One byte per texel. The caller must have set the unpack alignment to 1 and bound the atlas
  // texture.
  glTexImage2D(GL_TEXTURE_2D, level, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
#endif
}

}  // namespace

// Builds the programs, the fixed textures and the streaming vertex arrays. A shader failure
// throws, while a missing font is only logged and leaves the rest working. The address of
// fontError_ is passed while font_ is being initialised, so fontError_ has to be declared before
// font_ in the class.
Renderer::Renderer() : font_(FontAtlas::Shared(&fontError_)) {
  {
    // Uniform locations are looked up once, as they stay fixed after linking. A uniform the driver
    // has dropped gives -1, and setting location -1 is silently ignored.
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
    p.alphaCutoff = glGetUniformLocation(p.id, "uAlphaCutoff");
  }
  {
    EffectProgram& p = effectProgram_;
    p.id = Link(kEffectVertex, kEffectFragment);
    p.viewProjection = glGetUniformLocation(p.id, "uViewProjection");
    p.texture = glGetUniformLocation(p.id, "uTexture");
    p.cameraPos = glGetUniformLocation(p.id, "uCameraPos");
    p.fog = glGetUniformLocation(p.id, "uFog");
    p.fogColor = glGetUniformLocation(p.id, "uFogColor");
    p.additive = glGetUniformLocation(p.id, "uAdditive");
  }
  uiProgram_.id = Link(kUiVertex, kUiFragment);
  uiProgram_.screen = glGetUniformLocation(uiProgram_.id, "uScreen");
  uiProgram_.texture = glGetUniformLocation(uiProgram_.id, "uTexture");

  // A single white texel stands in wherever there is no texture. Multiplying by it leaves the
  // colour unchanged, so the shaders need no untextured variant.
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  {
    // The default particle: white, opaque at the centre and fading smoothly to nothing at the rim.
    constexpr int kDot = 32;
    std::vector<uint8_t> dot(kDot * kDot * 4);
    for (int y = 0; y < kDot; ++y)
      for (int x = 0; x < kDot; ++x) {
        // Texel centres are mapped to -1..1 across the square, so x = 0 gives -0.96875 and x = 31
        // gives 0.96875.
        const float dx = (static_cast<float>(x) + 0.5f) / kDot * 2 - 1,
                    dy = (static_cast<float>(y) + 0.5f) / kDot * 2 - 1;
        // Falls from 1 at the centre to 0 at a distance of 1. The corners of the square lie
        // farther out and would go negative without the clamp.
        const float edge = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
        uint8_t* px = &dot[static_cast<size_t>((y * kDot + x) * 4)];
        px[0] = px[1] = px[2] = 255;
        // Smoothstep, which levels off at both ends so that neither the centre nor the rim shows a
        // crease. Halfway out, edge 0.5 gives 0.25 * 2 = 0.5.
        px[3] = engine::ToByte(edge * edge * (3 - 2 * edge));
      }
    glGenTextures(1, &dot_);
    glBindTexture(GL_TEXTURE_2D, dot_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kDot, kDot, 0, GL_RGBA, GL_UNSIGNED_BYTE, dot.data());
    // The default minifying filter expects mip levels. This texture has only level 0, so without a
    // plain filter GL would treat it as incomplete and it would sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }

  if (!font_.loaded()) engine::Log::Error("renderer: text will not be drawn: " + fontError_);
  // The atlas stores coverage only; sampling gives white with that coverage as alpha. Without a
  // font it still holds the solid block plain rectangles draw with.
  glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  // Coverage rows are tightly packed single bytes. Under the default alignment of 4, GL would skip
  // padding after any row whose width is not a multiple of 4 and shear the glyphs.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (font_.loaded()) {
    UploadCoverage(0, font_.width(), font_.height(), font_.coverage().data());
    // The atlas brings its own mip levels: generating them in the driver is a shader pass per
    // level, which a software driver makes the slowest step of start-up.
    GLint level = 1;
    for (const CoverageLevel& mip : font_.mipLevels())
      UploadCoverage(level++, mip.width, mip.height, mip.texels.data());
    // Trilinear filtering needs the levels uploaded above to run all the way down to 1 x 1,
    // otherwise the atlas counts as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    // A small fully covered block takes the atlas's place, so interface rectangles still come out
    // solid at whatever uv they use. It has no mip levels, hence the nearest filter.
    const uint8_t solid[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    UploadCoverage(0, 4, 4, solid);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  }
  // Back to the GL default for the uploads that follow.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
#ifndef __EMSCRIPTEN__
  // A single-channel texture samples as (coverage, 0, 0, 1). The swizzle turns this into (1, 1, 1,
  // coverage), the form the interface shader multiplies by the vertex colour.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
#endif

  // The order of the attributes follows the locations in the interface shader. Colour bytes are
  // normalised, so 255 arrives as 1.0. The buffers get no storage here; DrawInterface allocates it
  // when there is something to draw.
  MakeVertexArray(uiVao_, uiVbo_, uiIbo_, sizeof(UiVertex),
                  {{2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, x)},
                   {2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, u)},
                   {4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(UiVertex, r)}});
  MakeVertexArray(effectVao_, effectVbo_, effectIbo_, sizeof(EffectVertex),
                  {{3, GL_FLOAT, GL_FALSE, offsetof(EffectVertex, position)},
                   {2, GL_FLOAT, GL_FALSE, offsetof(EffectVertex, uv)},
                   {4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(EffectVertex, color)}});
  // Leaves no vertex array bound, so that a later index buffer binding cannot change this one by
  // accident.
  glBindVertexArray(0);
}

// Must run while the GL context is still current, since the names it deletes belong to that
// context. Render targets are cached in textures_ too, so their framebuffers and depth buffers go
// with the second loop.
Renderer::~Renderer() {
  for (auto& [key, mesh] : meshes_) Release(mesh);
  for (auto& [key, texture] : textures_) Release(texture);
  glDeleteBuffers(1, &uiVbo_);
  glDeleteBuffers(1, &uiIbo_);
  glDeleteVertexArrays(1, &uiVao_);
  glDeleteBuffers(1, &effectVbo_);
  glDeleteBuffers(1, &effectIbo_);
  glDeleteVertexArrays(1, &effectVao_);
  glDeleteTextures(1, &dot_);
  glDeleteTextures(1, &white_);
  glDeleteTextures(1, &atlas_);
  glDeleteProgram(meshProgram_.id);
  glDeleteProgram(uiProgram_.id);
  glDeleteProgram(effectProgram_.id);
}

void Renderer::Release(GpuMesh& mesh) {
  glDeleteVertexArrays(1, &mesh.vao);
  glDeleteBuffers(1, &mesh.vbo);
  glDeleteBuffers(1, &mesh.ibo);
  // Zero marks the entry as not uploaded, which is what Mesh tests, and makes a second Release
  // harmless because GL ignores the name 0.
  mesh.vao = mesh.vbo = mesh.ibo = 0;
}

// Frees the framebuffer, the depth buffer and the texture. An ordinary texture has only the last,
// so the others are tested first. Width, height, version and sampling fields are left alone;
// callers that reuse the entry reset what they depend on.
void Renderer::Release(GpuTexture& texture) {
  if (texture.fbo) glDeleteFramebuffers(1, &texture.fbo);
  if (texture.depth) glDeleteRenderbuffers(1, &texture.depth);
  if (texture.texture) glDeleteTextures(1, &texture.texture);
  texture.fbo = texture.depth = texture.texture = 0;
}

// ---------------------------------------------------------------- resources

Renderer::GpuMesh* Renderer::Mesh(const std::shared_ptr<engine::Mesh>& mesh) {
  // Looks up the GPU copy by address and creates an empty entry on first use. An entry with the
  // same version is returned untouched, so an unchanged mesh costs one lookup per frame; otherwise
  // the whole vertex and index data is built and uploaded again.
  GpuMesh& gpu = meshes_[mesh.get()];
  if (gpu.vao && gpu.owner.expired()) {  // a new mesh at a freed one's address
    Release(gpu);
    gpu.version = 0;
  }
  if (gpu.vao && gpu.version == mesh->version()) return &gpu;
  gpu.owner = mesh;
  gpu.version = mesh->version();
  if (!gpu.vao) {
    MakeVertexArray(gpu.vao, gpu.vbo, gpu.ibo, sizeof(MeshVertex),
                    {{3, GL_FLOAT, GL_FALSE, offsetof(MeshVertex, position)},
                     {3, GL_FLOAT, GL_FALSE, offsetof(MeshVertex, normal)},
                     {2, GL_FLOAT, GL_FALSE, offsetof(MeshVertex, uv)},
                     {4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(MeshVertex, color)}});
  } else {
    // The index buffer binding is part of the vertex array and returns with it. The
    // GL_ARRAY_BUFFER binding is not, so the vertex buffer has to be bound by hand before
    // glBufferData.
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  }
  const size_t n = mesh->vertexCount();
  const std::vector<engine::Vec3> computed = mesh->normals().empty() ? SmoothNormals(*mesh)
                                                                     : std::vector<engine::Vec3>{};
  const auto& normals = mesh->normals().empty() ? computed : mesh->normals();
  // Interleaves the separate engine arrays. Missing uvs become zero and missing colours white, so
  // the shader can read each attribute whatever the mesh brings. Arrays that are present must have
  // one entry per vertex.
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
    v.color[0] = engine::ToByte(c.r), v.color[1] = engine::ToByte(c.g), v.color[2] = engine::ToByte(c.b),
    v.color[3] = engine::ToByte(c.a);
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
               GL_STATIC_DRAW);
  // Goes into the index buffer held by the bound vertex array, so it must stay before the
  // unbinding below.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->triangles().size() * sizeof(uint32_t)),
               mesh->triangles().data(), GL_STATIC_DRAW);
  // The number of indices, not of triangles, because glDrawElements counts indices.
  gpu.indexCount = static_cast<GLsizei>(mesh->triangles().size());
  glBindVertexArray(0);
  ++stats_.meshUploads;
  return &gpu;
}

// Works on whatever is bound to GL_TEXTURE_2D, so the caller must bind gpu's texture first. The
// last values applied are remembered in gpu, and GL is called only when the engine texture's
// filter or wrap mode has changed.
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

// Returns the framebuffer and texture for a render texture, allocating them on first use or when
// its version changes. Returns null when it cannot be drawn into. The caller's framebuffer binding
// and scissor state survive the call, but the bound texture may not.
Renderer::GpuTexture* Renderer::RenderTarget(const engine::RenderTexture& target,
                                             const std::shared_ptr<const void>& owner) {
  // The cast makes the key the address of the base class, which is the pointer type that Texture
  // looks up with.
  GpuTexture& gpu = textures_[static_cast<const engine::TextureBase*>(&target)];
  if (gpu.texture && gpu.owner.expired()) {
    Release(gpu);
    gpu = GpuTexture{};
  }
  // A failed target keeps its texture name but has no framebuffer. The same version then returns
  // null at once, instead of being allocated and logged again on each call.
  if (gpu.texture && gpu.version == target.version()) return gpu.fbo ? &gpu : nullptr;
  if (owner) gpu.owner = owner;
  Release(gpu);
  gpu.version = target.version();
  // The new texture object starts with GL's default sampling, so the remembered values are made
  // invalid to force ApplySampling to set both.
  gpu.filter = gpu.wrap = -1;
  gpu.width = target.width();
  gpu.height = target.height();
  ++stats_.textureUploads;
  // The name is generated before the size check, so that even a target without area counts as
  // handled for this version.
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
  // Without a depth attachment the depth test passes for everything, so draws into such a target
  // simply cover each other in the order they come.
  if (target.depthBuffer) {
    glGenRenderbuffers(1, &gpu.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, gpu.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, gpu.width, gpu.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gpu.depth);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    engine::Log::Error("renderer: a render texture of " + std::to_string(gpu.width) + " x " +
                       std::to_string(gpu.height) + " cannot be drawn into");
    // The caller's framebuffer is bound again before the unusable one is deleted. Clearing fbo
    // records the failure for later calls, while the texture stays until the entry is released.
    restore();
    glDeleteFramebuffers(1, &gpu.fbo);
    gpu.fbo = 0;
    return nullptr;
  }
  // Until a camera draws into it, it shows transparent black rather than old memory.
  glDisable(GL_SCISSOR_TEST);
  // The clear colour is not put back. Render and DrawCamera set their own before they clear
  // colour.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  restore();
  return &gpu;
}

// Returns the GL name to sample for an engine texture, uploading its pixels when the version has
// changed. No texture, an empty one or an unusable render target gives the white texel. That path
// binds nothing, so callers must bind the returned name themselves.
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
    // Version 0 stands for nothing uploaded yet. It makes the comparison below fail for a new
    // entry and rules out the in-place update, which needs storage to exist.
    gpu.version = 0;
  }
  glBindTexture(GL_TEXTURE_2D, gpu.texture);
  if (gpu.version != pixels->version()) {
    if (owner) gpu.owner = owner;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // With an unchanged size the existing storage is overwritten. A first upload or a new size
    // allocates instead, because glTexSubImage2D cannot resize a texture.
    if (gpu.width == pixels->width() && gpu.height == pixels->height() && gpu.version != 0) {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, gpu.width, gpu.height, GL_RGBA, GL_UNSIGNED_BYTE,
                      pixels->pixels().data());
    } else {
      gpu.width = pixels->width();
      gpu.height = pixels->height();
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, gpu.width, gpu.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   pixels->pixels().data());
    }
    gpu.version = pixels->version();
    ++stats_.textureUploads;
  }
  ApplySampling(gpu, *texture);
  return gpu.texture;
}

// Drops the GPU copies whose engine object is gone. An entry that never got an owner counts as
// expired as well. It runs after all drawing, because items_ points into meshes_ during the frame.
void Renderer::CollectGarbage() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (!it->second.owner.expired()) {
      ++it;
      continue;
    }
    Release(it->second);
    // Erase returns the next entry, so the loop advances either here or in the branch above, not
    // in both.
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
  // Collects what can be drawn this frame, independent of any camera; layers and distances are
  // judged later for each one. The lists hold raw pointers into the world, so they are good only
  // for the frame they were gathered in.
  items_.clear();
  for (engine::MeshRenderer* renderer : world.FindObjectsOfType<engine::MeshRenderer>()) {
    if (!renderer->enabled() || !renderer->sharedMaterial) continue;
    const engine::GameObject& object = renderer->gameObject();
    const auto* filter = object.GetComponent<engine::MeshFilter>();
    if (!filter || !filter->sharedMesh || !filter->sharedMesh->drawable() || filter->sharedMesh->triangles().empty())
      continue;
    // Uploads happen here, once per mesh version, even when many objects share the mesh.
    const GpuMesh* mesh = Mesh(filter->sharedMesh);
    const engine::Mat4 model = object.transform().localToWorldMatrix();
    // Normals need the inverse transpose to stay perpendicular under uneven scale: stretching x by
    // 2 must halve the x part of a normal. The layer becomes a bit for the camera's mask, so layer
    // 3 gives 8. The last field is the distance, which DrawCamera fills in for transparent items.
    items_.push_back({renderer->sharedMaterial.get(), mesh, model, glm::transpose(glm::inverse(model)),
                      1u << static_cast<uint32_t>(object.layer()), 0});
  }
  particleSystems_.clear();
  for (const engine::ParticleSystem* system : world.FindObjectsOfType<engine::ParticleSystem>())
    if (system->enabled() && system->particleCount() > 0) particleSystems_.push_back(system);
  trails_.clear();
  for (const engine::TrailRenderer* trail : world.FindObjectsOfType<engine::TrailRenderer>())
    if (trail->enabled()) trails_.push_back(trail);
  // Without an enabled light the colour stays black, so lit surfaces show ambient light only and
  // the direction has no effect.
  lightDir_ = {0, 0, 1};
  lightColor_ = engine::Vec3(0);
  for (engine::Light* light : world.FindObjectsOfType<engine::Light>()) {
    if (!light->enabled()) continue;
    lightDir_ = light->direction();
    lightColor_ = engine::Vec3(light->color.r, light->color.g, light->color.b) * light->intensity;
    // A single light is supported: the first enabled one found wins.
    break;
  }
}

// Draws the whole frame into the default framebuffer, and into the render textures of cameras that
// have one. The order matters: gather, allocate targets, draw cameras, draw the interface, collect
// garbage.
void Renderer::Render(engine::World& world, int width, int height) {
  stats_ = RenderStats{};
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  // glClear obeys the scissor box and the colour and depth masks, so all of them are reset to make
  // sure the full screen is cleared, including areas no camera covers.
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
  for (const engine::ParticleSystem* system : particleSystems_)
    if (const auto* target = dynamic_cast<const engine::RenderTexture*>(system->texture.get()))
      RenderTarget(*target, system->texture);
  for (const engine::TrailRenderer* trail : trails_)
    if (const auto* target = dynamic_cast<const engine::RenderTexture*>(trail->texture.get()))
      RenderTarget(*target, trail->texture);
  for (const engine::Camera* camera : cameras) DrawCamera(world, *camera, width, height);
  // After the cameras, so that the interface lies over the picture.
  DrawInterface(world, width, height);
  glBindVertexArray(0);
  CollectGarbage();
  if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
    // Reported once for the life of the process; an error that repeats on each frame would flood
    // the log.
    static bool reported = false;
    if (!reported) engine::Log::Error("renderer: OpenGL error " + std::to_string(error) + " during a frame");
    reported = true;
  }
}

// Draws one camera's view into its render texture or the screen. Nothing is drawn when the target
// is unusable or the viewport has no area after rounding.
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
  // The viewport is given in fractions of the target. Both edges are rounded, rather than one edge
  // and the width, so that neighbours meet without a gap: on a target 541 wide, halves starting at
  // 0 and 0.5 share the edge lround(270.5) = 271. The clamp trims viewports that reach outside.
  const int x0 = std::clamp(static_cast<int>(std::lround(v.x * static_cast<float>(targetWidth))), 0, targetWidth);
  const int y0 = std::clamp(static_cast<int>(std::lround(v.y * static_cast<float>(targetHeight))), 0, targetHeight);
  const int x1 =
      std::clamp(static_cast<int>(std::lround((v.x + v.width) * static_cast<float>(targetWidth))), 0, targetWidth);
  const int y1 =
      std::clamp(static_cast<int>(std::lround((v.y + v.height) * static_cast<float>(targetHeight))), 0, targetHeight);
  if (x1 <= x0 || y1 <= y0) return;
  ++stats_.cameras;
  glViewport(x0, y0, x1 - x0, y1 - y0);
  // The viewport does not limit glClear. The scissor box does, and keeps this camera from wiping
  // the areas of others on the same target.
  glScissor(x0, y0, x1 - x0, y1 - y0);
  glEnable(GL_SCISSOR_TEST);
  // Clearing depth has no effect while depth writes are off.
  glDepthMask(GL_TRUE);
  if (camera.clearFlags == engine::Camera::ClearFlags::Color) {
    const engine::Color& c = camera.backgroundColor;
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (camera.clearFlags == engine::Camera::ClearFlags::DepthOnly) {
    glClear(GL_DEPTH_BUFFER_BIT);
  }

  // Projection times view, so a vertex is moved into camera space first and projected second.
  // DrawEffects uses the same matrix, which keeps effect depths comparable with the scene's.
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
  // Equal depth passes, so a surface drawn again at the same place still shows.
  glDepthFunc(GL_LEQUAL);
  // Front faces wind clockwise as the viewer sees them.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);

  const engine::TextureBase* target = camera.targetTexture.get();
  // Mirrors the fog switch held by the shader, so the uniform is sent only when an item differs
  // from the one before. It must start with the value set above.
  bool fogOn = settings.fog;
  // Draws one item with the mesh program. It is used for both passes, and the blend and
  // depth-write state around the call decides which kind of pass it is.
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
    glUniform1f(p.alphaCutoff, m.alphaCutoff > 0 ? m.alphaCutoff : 0.0f);
    // "_Fog" 0 keeps a surface out of the fog (a sky dome far beyond the fog's end).
    const bool fogged = settings.fog && m.GetFloat("_Fog", 1) != 0;
    if (fogged != fogOn) {
      fogOn = fogged;
      Set(p.fog, engine::Vec3(settings.fogStartDistance, settings.fogEndDistance, fogOn ? 1.0f : 0.0f));
    }
    // Texture may bind or upload on its way, so the binding that counts is the one made after it
    // returns.
    const GLuint texture = Texture(m.mainTexture.get(), m.mainTexture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(item.mesh->vao);
    glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats_.meshDraws;
  };

  // Opaque items are drawn at once in gathered order, as the depth buffer sorts them out.
  // Transparent ones are put aside, since blending needs everything behind them to be there
  // already.
  transparent_.clear();
  for (const DrawItem& item : items_) {
    if (!(camera.cullingMask & item.layerBit)) continue;
    if (item.material->transparent) {
      transparent_.push_back(item);
      // Column 3 of the model matrix is the object's origin, so the distance is measured to that
      // point and not to the nearest surface.
      transparent_.back().distance = glm::distance(eye, engine::Vec3(item.model[3]));
      continue;
    }
    draw(item);
  }
  if (!transparent_.empty()) {
    // Farthest first. The stable sort keeps the gathered order for equal distances.
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    glEnable(GL_BLEND);
    // Alpha has its own factors so that it adds up as coverage, which matters in render textures:
    // a colour of alpha 0.5 over an empty target leaves 0.5, where the colour factors would leave
    // 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent items are still hidden by opaque ones but write no depth, so they cannot cut
    // holes into items or effects drawn after them.
    glDepthMask(GL_FALSE);
    for (const DrawItem& item : transparent_) draw(item);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  // Needs the framebuffer, viewport, scissor and depth test set up here, so it has to come before
  // they are reset.
  DrawEffects(world, camera, viewProjection);
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// ---------------------------------------------------------------- particles and trails

void Renderer::AddParticles(const engine::ParticleSystem& system, const engine::Camera& camera) {
  // Appends one camera-facing quad per visible particle to the shared effect arrays, plus one
  // batch covering them. The quads are spanned by this camera's right and up vectors, so they have
  // to be rebuilt for each camera.
  const engine::Vec3 right = camera.transform().right();
  const engine::Vec3 up = camera.transform().up();
  const engine::Vec3 eye = camera.transform().position();
  struct Quad {
    engine::Vec3 centre;
    float half;
    engine::Color color;
    float distance;
  };
  std::vector<Quad> quads;
  quads.reserve(system.particleCount());
  for (const engine::ParticleSystem::Particle& particle : system.particles()) {
    const engine::Color color = system.ColorOf(particle);
    const float size = system.SizeOf(particle);
    // Written as negated comparisons so that NaN is skipped along with zero and negative values.
    if (!(size > 0) || !(color.a > 0)) continue;
    const engine::Vec3 centre = system.WorldPosition(particle);
    quads.push_back({centre, size * 0.5f, color, glm::distance(eye, centre)});
  }
  if (quads.empty()) return;
  // Blended quads cover each other, so the farthest go first; added light needs no order.
  if (system.blend == engine::ParticleBlend::Alpha)
    std::stable_sort(quads.begin(), quads.end(), [](const Quad& a, const Quad& b) { return a.distance > b.distance; });
  // Remembers where this system's indices begin. The count is filled in after the quads have been
  // appended.
  EffectBatch batch{system.texture.get(),
                    system.texture,
                    true,
                    system.blend == engine::ParticleBlend::Additive,
                    static_cast<uint32_t>(effectIndices_.size()),
                    0};
  for (const Quad& q : quads) {
    // Indices refer to the array shared by all effects, so each quad adds its own start. With base
    // 8 the quad's two triangles are 8, 9, 10 and 8, 10, 11.
    const auto base = static_cast<uint32_t>(effectVertices_.size());
    const engine::Vec3 r = right * q.half, u = up * q.half;
    // Bottom left, top left, top right, bottom right; the uvs below follow the same order.
    const engine::Vec3 corners[4] = {q.centre - r - u, q.centre - r + u, q.centre + r + u, q.centre + r - u};
    const float uvs[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i)
      effectVertices_.push_back({{corners[i].x, corners[i].y, corners[i].z},
                                 {uvs[i][0], uvs[i][1]},
                                 {engine::ToByte(q.color.r), engine::ToByte(q.color.g), engine::ToByte(q.color.b),
                                  engine::ToByte(q.color.a)}});
    for (uint32_t index : {0u, 1u, 2u, 0u, 2u, 3u}) effectIndices_.push_back(base + index);
  }
  batch.indexCount = static_cast<uint32_t>(effectIndices_.size()) - batch.firstIndex;
  effectBatches_.push_back(std::move(batch));
  stats_.particles += static_cast<int>(quads.size());
}

// Appends a trail as a strip of quads with two vertices per ribbon point, so n points give n - 1
// quads. Width and colour come from the age of each point. A ribbon with fewer than two points or
// no length adds nothing.
void Renderer::AddTrail(const engine::TrailRenderer& trail, const engine::Camera& camera) {
  const std::vector<engine::TrailRenderer::Point> ribbon = trail.Ribbon();
  if (ribbon.size() < 2) return;
  const double now = trail.world().time().time;
  const engine::Vec3 eye = camera.transform().position();
  const engine::Vec3 forward = camera.transform().forward();
  const engine::Vec3 cameraRight = camera.transform().right();
  float total = 0;
  for (size_t i = 1; i < ribbon.size(); ++i) total += glm::distance(ribbon[i - 1].position, ribbon[i].position);
  // The length divides the u coordinate below, so a trail that has not moved must stop here.
  if (!(total > 0)) return;
  EffectBatch batch{trail.texture.get(),
                    trail.texture,
                    false,
                    trail.blend == engine::ParticleBlend::Additive,
                    static_cast<uint32_t>(effectIndices_.size()),
                    0};
  const auto first = static_cast<uint32_t>(effectVertices_.size());
  float fromHead = total;  // ribbon runs oldest first; u is 0 at the head
  for (size_t i = 0; i < ribbon.size(); ++i) {
    const engine::Vec3 p = ribbon[i].position;
    // The direction at a point runs from its previous neighbour to its next, which smooths the
    // corners. The first and last points use themselves as the missing neighbour.
    const engine::Vec3 along = ribbon[std::min(i + 1, ribbon.size() - 1)].position - ribbon[i > 0 ? i - 1 : 0].position;
    // Face the eye: across the ribbon is perpendicular to its run and to the line of sight.
    const engine::Vec3 sight = camera.orthographic ? forward : p - eye;
    engine::Vec3 side = glm::cross(along, sight);
    const float sideLength = glm::length(side);
    // The cross product vanishes when the ribbon runs straight along the line of sight or
    // neighbouring points coincide. The camera's right vector then gives the ribbon a width
    // instead of a division by nearly zero.
    side = sideLength > 1e-6f ? side / sideLength : cameraRight;
    const double age = now - ribbon[i].time;
    const engine::Vec3 half = side * (trail.WidthAt(age) * 0.5f);
    const engine::Color c = trail.ColorAt(age);
    const uint8_t rgba[4] = {engine::ToByte(c.r), engine::ToByte(c.g), engine::ToByte(c.b), engine::ToByte(c.a)};
    // With segments of length 1 and 3, oldest first, u takes the values 1, 0.75 and 0, so the
    // texture is spread by distance rather than by point count.
    const float u = fromHead / total;
    const engine::Vec3 a = p - half, b = p + half;
    effectVertices_.push_back({{a.x, a.y, a.z}, {u, 0}, {rgba[0], rgba[1], rgba[2], rgba[3]}});
    effectVertices_.push_back({{b.x, b.y, b.z}, {u, 1}, {rgba[0], rgba[1], rgba[2], rgba[3]}});
    if (i + 1 < ribbon.size()) fromHead -= glm::distance(p, ribbon[i + 1].position);
  }
  for (uint32_t i = 0; i + 1 < ribbon.size(); ++i) {
    // Each point owns vertices v and v + 1 and the next point v + 2 and v + 3; two triangles join
    // the pairs.
    const uint32_t v = first + i * 2;
    for (uint32_t index : {v, v + 1, v + 3, v, v + 3, v + 2}) effectIndices_.push_back(index);
  }
  batch.indexCount = static_cast<uint32_t>(effectIndices_.size()) - batch.firstIndex;
  effectBatches_.push_back(std::move(batch));
}

// Draws the particle systems and trails this camera sees, after its meshes. All geometry is built
// into shared arrays and uploaded once, then drawn batch by batch.
void Renderer::DrawEffects(engine::World& world, const engine::Camera& camera, const engine::Mat4& viewProjection) {
  // Exactly one of the two pointers is set, and it tells which kind of effect this is.
  struct Effect {
    const engine::ParticleSystem* system;
    const engine::TrailRenderer* trail;
    float distance;
  };
  const engine::Vec3 eye = camera.transform().position();
  std::vector<Effect> effects;
  auto sees = [&](const engine::Component& c) {
    return (camera.cullingMask & (1u << static_cast<uint32_t>(c.gameObject().layer()))) != 0;
  };
  for (const engine::ParticleSystem* system : particleSystems_)
    if (sees(*system)) effects.push_back({system, nullptr, glm::distance(eye, system->transform().position())});
  for (const engine::TrailRenderer* trail : trails_)
    if (sees(*trail)) effects.push_back({nullptr, trail, glm::distance(eye, trail->transform().position())});
  if (effects.empty()) return;
  // Whole effects are ordered by the distance of their transforms, farthest first, and the batches
  // keep that order. Particles of two overlapping systems are therefore not sorted against each
  // other.
  std::stable_sort(effects.begin(), effects.end(),
                   [](const Effect& a, const Effect& b) { return a.distance > b.distance; });
  // The arrays are members so that their memory is reused from camera to camera and frame to
  // frame.
  effectVertices_.clear();
  effectIndices_.clear();
  effectBatches_.clear();
  for (const Effect& e : effects) {
    if (e.system)
      AddParticles(*e.system, camera);
    else
      AddTrail(*e.trail, camera);
  }
  if (effectIndices_.empty()) return;

  const engine::RenderSettings& settings = world.service<engine::RenderSettings>();
  const EffectProgram& p = effectProgram_;
  glUseProgram(p.id);
  glUniform1i(p.texture, 0);
  glActiveTexture(GL_TEXTURE0);
  glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
  Set(p.cameraPos, eye);
  Set(p.fog, engine::Vec3(settings.fogStartDistance, settings.fogEndDistance, settings.fog ? 1.0f : 0.0f));
  Set(p.fogColor, engine::Vec3(settings.fogColor.r, settings.fogColor.g, settings.fogColor.b));
  // Bound before the index upload, because the GL_ELEMENT_ARRAY_BUFFER binding belongs to the
  // vertex array.
  glBindVertexArray(effectVao_);
  glBindBuffer(GL_ARRAY_BUFFER, effectVbo_);
  const size_t vertexBytes = effectVertices_.size() * sizeof(EffectVertex);
  const size_t indexBytes = effectIndices_.size() * sizeof(uint32_t);
  if (vertexBytes > effectVboBytes_) {
    // Grows to at least twice the old size, so a slowly rising count does not reallocate each
    // frame: from 1000 bytes, a need of 1200 gives 2000 and a need of 5000 gives 5000. The new
    // storage is empty and is filled by the call below.
    effectVboBytes_ = std::max(vertexBytes, effectVboBytes_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(effectVboBytes_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), effectVertices_.data());
  if (indexBytes > effectIboBytes_) {
    effectIboBytes_ = std::max(indexBytes, effectIboBytes_ * 2);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(effectIboBytes_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), effectIndices_.data());

  // Seen from both sides, tested against the scene's depth but never hiding each other.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  const engine::TextureBase* target = camera.targetTexture.get();
  for (const EffectBatch& batch : effectBatches_) {
    // Like a mesh, an effect cannot sample the texture this camera is drawing into.
    if (batch.indexCount == 0 || (target && batch.texture == target)) continue;
    if (batch.additive)
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUniform1f(p.additive, batch.additive ? 1.0f : 0.0f);
    // Without a texture, particles use the soft dot and trails plain white.
    const GLuint texture = batch.texture ? Texture(batch.texture, batch.owner) : batch.particles ? dot_ : white_;
    glBindTexture(GL_TEXTURE_2D, texture);
    // The last argument is a byte offset into the index buffer: first index 6 starts at byte 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(batch.firstIndex) * sizeof(uint32_t)));
    ++stats_.effectDraws;
  }
  // Puts back what meshes expect. Depth writes in particular have to be on before the next depth
  // clear.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
}

// Draws the interface straight to the screen, in the order of its batches, so later ones cover
// earlier ones. Nothing is touched when the build gives no indices.
void Renderer::DrawInterface(const engine::World& world, int width, int height) {
  ui_.Build(world, font_);
  if (ui_.indices().empty()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  // Depth left by the cameras must not hide the interface, and its triangles may wind either way.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(uiProgram_.id);
  glUniform1i(uiProgram_.texture, 0);
  glUniform2f(uiProgram_.screen, static_cast<float>(width), static_cast<float>(height));
  glActiveTexture(GL_TEXTURE0);

  glBindVertexArray(uiVao_);
  // The vertex array does not hold the GL_ARRAY_BUFFER binding, so the uploads below need it set
  // here.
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

  // Tracks whether clipping is on, so the test is switched only when batches with and without a
  // clip follow each other.
  bool scissor = false;
  for (const UiBatch& batch : ui_.batches()) {
    if (batch.indexCount == 0) continue;
    if (batch.clip) {
      const engine::Rect& c = *batch.clip;
      // The rectangle is widened to whole pixels so that partly covered ones are kept: x 10.4 with
      // width 5.2 gives 10 to 16, a scissor 6 wide.
      const int x0 = static_cast<int>(std::floor(c.x)), y0 = static_cast<int>(std::floor(c.y));
      const int x1 = static_cast<int>(std::ceil(c.x + c.width)), y1 = static_cast<int>(std::ceil(c.y + c.height));
      if (!scissor) glEnable(GL_SCISSOR_TEST);
      scissor = true;
      // GL rejects a negative scissor size, so an inverted clip becomes an empty one that hides
      // the batch.
      glScissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
    } else if (scissor) {
      glDisable(GL_SCISSOR_TEST);
      scissor = false;
    }
    // A batch without its own texture holds glyphs or plain rectangles, both of which sample the
    // atlas.
    const GLuint texture = batch.texture ? Texture(batch.texture, batch.owner) : atlas_;
    glBindTexture(GL_TEXTURE_2D, texture);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(batch.firstIndex) * sizeof(uint32_t)));
    ++stats_.uiDraws;
    stats_.uiTriangles += static_cast<int>(batch.indexCount / 3);
  }
  // A clip on the last batch must not stay on after the frame's drawing.
  if (scissor) glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

}  // namespace sdl
