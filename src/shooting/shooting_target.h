#pragma once
// A ring target: concentric rings of equal width on a face drawn by its RoundTargetRenderer child.
// It turns a hit point into the ring value the shot scores, picks points inside a ring for
// computer-controlled shots, and plays the impact: hole decal, sound, effect, and a blink of the
// struck ring.
#include <memory>
#include <vector>

#include "audio/vok_audio.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "engine/sequence.h"
#include "engine/template.h"

class RoundTargetRenderer;

enum class ShootingTargetType {
  Ring = 0,    // scored by distance from the centre
  Mesh = 1,    // every hit scores the fixed score
  Organs = 2,  // scores 0 here (hunting mode)
};

/// Body parts of the hunting mode's organ targets (the kill-goal record names every one).
enum class ShootingOrganTargetType {
  Head = 0,
  Neck = 1,
  Heart = 2,
  Lung = 3,
  LeftArm = 4,
  RightArm = 5,
  Body = 6,
  LeftLeg = 7,
  RightLeg = 8,
};

/// One ring of a target, edited in the scene.
struct RingData {
  /// Face colour of the ring (vertex colour of its triangles).
  engine::Color color = engine::Color::White();
  /// Colour of the ring's number.
  engine::Color fontColor = engine::Color::Black();
  /// The value a hit in this ring reports, the number drawn on it (1..32 have a number cell), and
  /// the key HighlightRing looks for.
  int ring = 1;
  /// Whether the number is drawn.
  bool showRing = true;
};

class ShootingTarget : public engine::Component {
 public:
  /// The engine's yellow, used by the highlight blink.
  static constexpr engine::Color kHighlightColor{1, 0.9215686f, 0.01568628f, 1};
  /// Real seconds per half-blink of the highlight (six halves, 1.25 s of waits in all).
  static constexpr double kHighlightStep = 0.25;
  /// Game seconds the impact effect lives.
  static constexpr double kHitEffectLifetime = 1.3;
  /// How far in front of the face (towards the shooter) the hole decal sits, world units.
  static constexpr float kHoleOffset = 0.0125f;

  // events
  /// After every impact, with this target (invoked only when it has listeners).
  engine::Event<ShootingTarget*> onHited;
  /// After every impact; its listeners are scene data.
  engine::Event<> m_onHit;

  // configured (scene data)
  ShootingTargetType targetType = ShootingTargetType::Ring;
  ShootingOrganTargetType m_organTargetType = ShootingOrganTargetType::Head;
  /// Entry 0 is the centre disc, the last entry the outermost ring. Each target (and each copy of
  /// a template) holds its own list, so a highlight recolours only this target.
  std::vector<RingData> ringDatas;
  /// Outer radius of the whole face, world units.
  float targetRadius = 1;
  /// Value of any hit on a Mesh target.
  int score = 0;
  /// On impact the object is hidden and destroyAudio plays instead of hitAudio.
  bool isHitDestroy = false;
  /// The shot passes through and may strike targets behind (read by the shot solution).
  bool isPuncture = false;
  /// Impact sounds, played through Vok_AudioManager; a null clip plays nothing.
  Vok_AudioSetting destroyAudio;
  Vok_AudioSetting hitAudio;
  /// Effect copied (with no parent) at the impact point and destroyed 1.3 s of game time later; optional.
  engine::TemplateRef m_hitEffect;
  /// The face child; set by AddRoundTargetRenderer or by the scene.
  engine::Ref<RoundTargetRenderer> m_roundTargetRenderer;
  /// Drawing parameters of the face (RoundTargetRenderer): fraction of a full turn drawn,
  /// segments per full turn, number size as a fraction of the ring width, face material.
  float roundValue = 1;
  int sampling = 36;
  float fontSize = 1;
  std::shared_ptr<engine::Material> roundMaterial;

  // properties
  ShootingOrganTargetType organTargetType() const { return m_organTargetType; }
  int ringCount() const { return static_cast<int>(ringDatas.size()); }
  /// The live face component, or nullptr.
  RoundTargetRenderer* roundTargetRenderer() const { return m_roundTargetRenderer.get(); }

  // scoring
  /// The value a hit at position (world) reports: Mesh -> score, Organs -> 0; Ring -> the value of
  /// entry floor(d / (targetRadius / ringCount)) with d the distance from this object's position, 0
  /// outside the face or with no rings. A point on a boundary belongs to the outer ring.
  int GetRing(engine::Vec3 position) const;
  /// Entry index, or nullptr when index is outside the list. The pointer is valid until ringDatas changes.
  RingData* GetRingData(int index);
  const RingData* GetRingData(int index) const;
  /// A random world point inside the first ring whose value is thisRing: draws r in [w*i, w*i + w],
  /// then a and b in [-1, 1] from the engine generator, and returns position + normalise(a, b, 0) * r.
  /// The zero vector (and no draw) when no entry has that value.
  engine::Vec3 GetRingPosition(int thisRing) const;

  // impact
  /// Impact feedback at hitPosition (world): hole decal (needs the game controller's shooter, its
  /// weapon's projectile template with bulletHoles, and the face child; skipped otherwise), the hit
  /// or destroy sound, the hit effect, the highlight of the struck ring, then m_onHit and onHited.
  void BulletHit(engine::Vec3 hitPosition);
  /// Blinks the first entry whose value is ring (three yellow flashes over 1.25 s of real time).
  /// Nothing without a face child, on a hidden target, or when no entry has that value.
  void HighlightRing(int ring);
  /// The highlight sequence on entry index: each step recolours the entry and rebuilds the face.
  engine::Sequence HighlightRingSequence(int index);

  // authoring
  /// Finds the face child, or creates "RoundTargetRenderer" (identity local pose) and builds it.
  /// Nothing when one is already set.
  void AddRoundTargetRenderer();
  /// Destroys the face child's object (at the end of the frame) and forgets it.
  void RemoveTargetRenderer();
  /// Rebuilds the face after fields were changed outside play (content tools); nothing without a face.
  void OnValidate();
  /// Rebuilds the face now from the current fields; nothing without a face.
  void RebuildFace();
};
