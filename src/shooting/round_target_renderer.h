#pragma once
// The procedural face of a ring target: one mesh with a disc or annulus per ring, cut into angular
// segments and coloured by vertex colours, plus each ring's value as textured number quads taken
// from the face material's atlas (u 0.5..1: four columns, eight rows of 0.125 cells, values 1..32;
// u 0..0.3: the plain area under the rings). The face lies in the local x-y plane at z = 0, the
// numbers at z = -0.001 on the shooter's side.
#include <array>
#include <memory>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/render.h"

class ShootingTarget;

class RoundTargetRenderer : public engine::Component {
 public:
  /// Degrees to radians, as the face has always converted them.
  static constexpr float kDegToRad = 0.017453292f;
  /// Depth of the number quads in front of the face (local z).
  static constexpr float kNumberDepth = -0.001f;
  /// Cut-out threshold given to a face material that has none, so the number quads draw only
  /// their glyphs.
  static constexpr float kNumberAlphaCutoff = 0.5f;

  // kept in the scene; RestMesh fills the missing ones
  /// The renderer of this object (added by RestMesh when missing).
  engine::Ref<engine::MeshRenderer> meshRenderer;
  /// The mesh filter of this object (added by RestMesh when missing).
  engine::Ref<engine::MeshFilter> meshFilter;
  /// The target whose data was last drawn; Start redraws it.
  engine::Ref<ShootingTarget> shootingTarget;

  /// Rebuilds the whole mesh from setTarget (null: nothing) and assigns its roundMaterial (turning
  /// on its vertex colours, and its cut-out at kNumberAlphaCutoff when it has none). The mesh
  /// is this renderer's own: the first rebuild replaces any mesh the filter held (a template copy
  /// never draws into another copy's face), later rebuilds reuse it. One SetGeometry per rebuild.
  void RestMesh(ShootingTarget* setTarget);
  /// The mesh this renderer builds into (null before the first rebuild).
  const std::shared_ptr<engine::Mesh>& mesh() const { return mesh_; }

  /// endPoint turned about startPoint by a = v * 360 * t degrees (counter-clockwise with +x right,
  /// +y up), z = 0.
  static engine::Vec3 GetCircularPointAtTime(engine::Vec2 startPoint, engine::Vec2 endPoint, float v, float t);
  /// The atlas cell of score: (u0, vTop), (u1, vTop), (u0, vBottom), (u1, vBottom).
  static std::array<engine::Vec2, 4> GetNumberUvs(int score);
  /// Values with a number cell in the atlas; others draw no number.
  static bool HasNumberCell(int score) { return score >= 1 && score <= 32; }

 protected:
  /// Draws the stored target.
  void Start() override;

 private:
  std::shared_ptr<engine::Mesh> mesh_;
};
