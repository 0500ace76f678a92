#include "shooting/round_target_renderer.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/det_math.h"
#include "engine/game_object.h"
#include "shooting/shooting_target.h"

using engine::Color;
using engine::Vec2;
using engine::Vec3;

namespace {

// Plain area of the atlas under the ring faces; the ring colour comes from the vertex colours.
constexpr float kPlainU = 0.3f;
constexpr float kPlainMidU = 0.15f;

struct FaceBuffers {
  std::vector<Vec3> positions;
  std::vector<Color> colors;
  std::vector<Vec2> uvs;
  std::vector<uint32_t> triangles;

  uint32_t count() const { return static_cast<uint32_t>(positions.size()); }
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    triangles.push_back(a);
    triangles.push_back(b);
    triangles.push_back(c);
  }
  void Colour(Color color, int times) {
    for (int i = 0; i < times; ++i) colors.push_back(color);
  }
  /// One number quad: V0..V3 with the cell's top-left, top-right, bottom-left, bottom-right.
  void NumberQuad(Vec3 v0, Vec3 v1, Vec3 v2, Vec3 v3, Color fontColor, const std::array<Vec2, 4>& cell) {
    positions.push_back(v0);
    positions.push_back(v1);
    positions.push_back(v2);
    positions.push_back(v3);
    Colour(fontColor, 4);
    uvs.insert(uvs.end(), cell.begin(), cell.end());
    const uint32_t m = count();
    Triangle(m - 4, m - 3, m - 2);
    Triangle(m - 2, m - 3, m - 1);
  }
};

}  // namespace

Vec3 RoundTargetRenderer::GetCircularPointAtTime(Vec2 startPoint, Vec2 endPoint, float v, float t) {
  const float a = v * 360.0f * t * kDegToRad;
  const float dx = endPoint.x - startPoint.x;
  const float dy = endPoint.y - startPoint.y;
  const float c = engine::dmath::Cos(a);
  const float s = engine::dmath::Sin(a);
  return {startPoint.x + dx * c - dy * s, startPoint.y + dx * s + dy * c, 0};
}

std::array<Vec2, 4> RoundTargetRenderer::GetNumberUvs(int score) {
  const int row = engine::math::CeilToInt(static_cast<float>(score) * 0.25f);
  const int column = score - 4 * (row - 1);
  const float u0 = 0.5f + 0.125f * static_cast<float>(column - 1);
  const float u1 = 0.5f + 0.125f * static_cast<float>(column);
  const float vTop = 0.125f * static_cast<float>(row);
  const float vBottom = 0.125f * static_cast<float>(row - 1);
  return {Vec2(u0, vTop), Vec2(u1, vTop), Vec2(u0, vBottom), Vec2(u1, vBottom)};
}

void RoundTargetRenderer::Start() { RestMesh(shootingTarget.get()); }

void RoundTargetRenderer::RestMesh(ShootingTarget* setTarget) {
  if (!setTarget) return;
  shootingTarget = setTarget;
  if (!meshFilter) {
    meshFilter = gameObject().GetComponent<engine::MeshFilter>();
    if (!meshFilter) meshFilter = gameObject().AddComponent<engine::MeshFilter>();
  }
  if (!meshRenderer) {
    meshRenderer = gameObject().GetComponent<engine::MeshRenderer>();
    if (!meshRenderer) meshRenderer = gameObject().AddComponent<engine::MeshRenderer>();
  }

  const ShootingTarget& target = *setTarget;
  const int n = target.ringCount();
  const float nf = static_cast<float>(n);
  const float R = target.targetRadius;
  const float v = target.roundValue;

  FaceBuffers face;
  {
    // Exact sizes for the usual full face, so the rebuild allocates each stream once.
    const size_t segments = target.sampling > 0 ? static_cast<size_t>(target.sampling) : 0;
    const size_t rings = static_cast<size_t>(n);
    const size_t faceVertices = rings > 0 ? segments * (3 + 4 * (rings - 1)) : 0;
    const size_t numberVertices = rings > 0 ? 4 * (1 + 4 * (rings - 1)) : 0;
    face.positions.reserve(faceVertices + numberVertices);
    face.colors.reserve(faceVertices + numberVertices);
    face.uvs.reserve(faceVertices + numberVertices);
    face.triangles.reserve(rings > 0 ? segments * 3 * (1 + 2 * (rings - 1)) + 6 * (1 + 4 * (rings - 1)) : 0);
  }

  // Ring faces: each angular segment of every ring, inner disc first.
  for (int i = 0; i < target.sampling; ++i) {
    const int S = target.sampling;
    const float Sf = static_cast<float>(S);
    for (int j = 1; j <= n; ++j) {
      const RingData& entry = *target.GetRingData(j - 1);
      if (v < 1 && i + 1 >= S) break;  // a partial circle has no closing segment
      const int i2 = i + 1 < S ? i + 1 : 0;
      const float outer = R * static_cast<float>(j) / nf;
      const float inner = R * static_cast<float>(j - 1) / nf;
      const float ti = static_cast<float>(i) / Sf;
      const float ti2 = static_cast<float>(i2) / Sf;
      const Vec3 A = GetCircularPointAtTime(Vec2(0), Vec2(0, outer), v, ti);
      const Vec3 B = GetCircularPointAtTime(Vec2(0), Vec2(0, outer), v, ti2);
      face.positions.push_back(A);
      face.positions.push_back(B);
      if (j == 1) {
        face.positions.push_back(Vec3(0));
        face.Colour(entry.color, 3);
        face.uvs.push_back(Vec2(0, 1));
        face.uvs.push_back(Vec2(kPlainU, 1));
        face.uvs.push_back(Vec2(kPlainMidU, 0));
        const uint32_t m = face.count();
        face.Triangle(m - 1, m - 2, m - 3);  // centre, B, A
      } else {
        face.positions.push_back(GetCircularPointAtTime(Vec2(0), Vec2(0, inner), v, ti));   // C
        face.positions.push_back(GetCircularPointAtTime(Vec2(0), Vec2(0, inner), v, ti2));  // D
        face.Colour(entry.color, 4);
        face.uvs.push_back(Vec2(0, 1));
        face.uvs.push_back(Vec2(kPlainU, 1));
        face.uvs.push_back(Vec2(0, 0));
        face.uvs.push_back(Vec2(kPlainU, 0));
        const uint32_t m = face.count();
        face.Triangle(m - 2, m - 3, m - 4);  // C, B, A
        face.Triangle(m - 1, m - 3, m - 2);  // D, B, C
      }
    }
  }

  // Numbers: one quad on the centre disc, four (up, left, right, down) on every other ring, each
  // with its top pointing away from the centre.
  const float F = target.fontSize;
  const float z = kNumberDepth;
  for (int k = 0; k < n; ++k) {
    const RingData& entry = *target.GetRingData(k);
    // Values without an atlas cell would sample outside the number grid: draw nothing for them.
    if (!entry.showRing || !HasNumberCell(entry.ring)) continue;
    const float w = R / nf;
    const float h = F * (w * static_cast<float>(k + 1) - w * static_cast<float>(k)) * 0.5f;
    const std::array<Vec2, 4> cell = GetNumberUvs(entry.ring);
    if (k == 0) {
      face.NumberQuad({-h, h, z}, {h, h, z}, {-h, -h, z}, {h, -h, z}, entry.fontColor, cell);
      continue;
    }
    const float mid = w * static_cast<float>(k) + w / 2;
    face.NumberQuad({-h, mid + h, z}, {h, mid + h, z}, {-h, mid - h, z}, {h, mid - h, z}, entry.fontColor, cell);  // up
    face.NumberQuad({-mid - h, -h, z}, {-mid - h, h, z}, {-mid + h, -h, z}, {-mid + h, h, z}, entry.fontColor,
                    cell);  // left
    face.NumberQuad({mid + h, h, z}, {mid + h, -h, z}, {mid - h, h, z}, {mid - h, -h, z}, entry.fontColor,
                    cell);  // right
    face.NumberQuad({h, -mid - h, z}, {-h, -mid - h, z}, {h, -mid + h, z}, {-h, -mid + h, z}, entry.fontColor,
                    cell);  // down
  }

  // The face mesh belongs to this renderer alone: a mesh the filter came with (say, from a template
  // recipe) may be shared by other copies, and a highlight must recolour only this target.
  if (!mesh_ || meshFilter->sharedMesh != mesh_) {
    mesh_ = std::make_shared<engine::Mesh>();
    mesh_->name = "RoundTargetFace";
    meshFilter->sharedMesh = mesh_;
  }
  mesh_->SetGeometry(std::move(face.positions), std::move(face.colors), std::move(face.uvs), std::move(face.triangles));
  meshRenderer->sharedMaterial = target.roundMaterial;
  if (engine::Material* material = target.roundMaterial.get()) {
    // The face shows its vertex colours over the atlas, and the number cells' empty corners must
    // let the ring beneath show: a cut-out, unless the material already chose its own threshold.
    material->vertexColors = true;
    if (!(material->alphaCutoff > 0)) material->alphaCutoff = kNumberAlphaCutoff;
  }
}
