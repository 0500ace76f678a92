#include "shooting/shooting_target.h"

#include "engine/game_object.h"
#include "engine/world.h"
#include "match/game_controller.h"
#include "shooting/round_target_renderer.h"
#include "shooting/shooting_bullet.h"
#include "shooting/shooting_gun.h"
#include "shooting/shooting_player_controller.h"

using engine::Vec3;

namespace {

/// The hole decal of the weapon now in use: game controller -> shooter -> weapon -> projectile
/// template's readable instance -> bulletHoles. Null when any link is missing.
engine::TemplateRef CurrentHoleDecal(engine::World& world) {
  GameController* controller = GameController::instance().get();
  if (!controller) return nullptr;
  ShootingPlayerController* shooter = controller->playerController.get();
  if (!shooter) return nullptr;
  ShootingGun* gun = shooter->gunController();
  if (!gun || !gun->bulletPref) return nullptr;
  ShootingBullet* bullet = gun->bulletPref->PrototypeComponent<ShootingBullet>(world);
  return bullet ? bullet->bulletHoles : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- scoring

int ShootingTarget::GetRing(Vec3 position) const {
  if (targetType == ShootingTargetType::Mesh) return score;
  if (targetType == ShootingTargetType::Organs) return 0;
  const int n = ringCount();
  if (n < 1) return 0;
  const float w = targetRadius / static_cast<float>(n);
  if (!(w > 0)) return 0;  // a face of no size has no rings to hit
  const float d = glm::distance(position, transform().position());
  const int index = engine::math::FloorToInt(d / w);
  if (index < 0 || index >= n) return 0;
  return ringDatas[static_cast<size_t>(index)].ring;
}

RingData* ShootingTarget::GetRingData(int index) {
  if (index < 0 || index >= ringCount()) return nullptr;
  return &ringDatas[static_cast<size_t>(index)];
}

const RingData* ShootingTarget::GetRingData(int index) const {
  if (index < 0 || index >= ringCount()) return nullptr;
  return &ringDatas[static_cast<size_t>(index)];
}

Vec3 ShootingTarget::GetRingPosition(int thisRing) const {
  const int n = ringCount();
  for (int i = 0; i < n; ++i) {
    if (ringDatas[static_cast<size_t>(i)].ring != thisRing) continue;
    const float w = targetRadius / static_cast<float>(n);
    engine::Random& random = world().random();
    const float inner = w * static_cast<float>(i);
    const float r = random.Range(inner, inner + w);
    const float a = random.Range(-1.0f, 1.0f);
    const float b = random.Range(-1.0f, 1.0f);
    return transform().position() + engine::math::Normalize(Vec3(a, b, 0)) * r;
  }
  return Vec3(0);
}

// ---------------------------------------------------------------- impact

void ShootingTarget::BulletHit(Vec3 hitPosition) {
  engine::World& w = world();

  // Hole decal just in front of the face; it needs the face child for the face's depth.
  if (RoundTargetRenderer* face = m_roundTargetRenderer.get()) {
    if (engine::TemplateRef decal = CurrentHoleDecal(w)) {
      const float faceZ = face->transform().localPosition().z;
      engine::GameObject* hole = decal->Instantiate(w);
      engine::Transform& t = hole->transform();
      t.SetPosition(hitPosition + Vec3(0, 0, faceZ - kHoleOffset));
      t.SetLocalScale(Vec3(1));
      t.SetParent(&transform(), true);
      t.SetEulerAngles(Vec3(0));
    }
  }

  // Sound.
  const Vok_AudioSetting* sound = &hitAudio;
  if (isHitDestroy) {
    gameObject().SetActive(false);
    sound = &destroyAudio;
  }
  if (Vok_AudioManager* audio = Vok_AudioManager::Instance.get()) audio->Play(*sound);

  // Effect.
  if (m_hitEffect) {
    engine::GameObject* effect = m_hitEffect->Instantiate(w, hitPosition, engine::Quat(1, 0, 0, 0));
    w.Destroy(effect, kHitEffectLifetime);
  }

  HighlightRing(GetRing(hitPosition));

  m_onHit();
  onHited(this);
}

void ShootingTarget::HighlightRing(int ring) {
  if (!m_roundTargetRenderer) return;
  // A hidden target (an isHitDestroy one just struck) shows nothing, and the engine refuses
  // sequences on inactive objects.
  if (!gameObject().activeInHierarchy()) return;
  for (int i = 0; i < ringCount(); ++i) {
    if (ringDatas[static_cast<size_t>(i)].ring != ring) continue;
    StartSequence(HighlightRingSequence(i));
    return;
  }
}

engine::Sequence ShootingTarget::HighlightRingSequence(int index) {
  const RingData* entry = GetRingData(index);
  if (!entry) co_return;
  const engine::Color remembered = entry->color;
  // Real-time waits: the blink keeps its pace while the projectile's slow motion is on.
  for (int flash = 0; flash < 3; ++flash) {
    if (RingData* e = GetRingData(index)) e->color = kHighlightColor;
    RebuildFace();
    co_await engine::WaitRealSeconds(kHighlightStep);
    if (RingData* e = GetRingData(index)) e->color = remembered;
    RebuildFace();
    if (flash < 2) co_await engine::WaitRealSeconds(kHighlightStep);
  }
}

// ---------------------------------------------------------------- authoring

void ShootingTarget::AddRoundTargetRenderer() {
  if (m_roundTargetRenderer) return;
  if (RoundTargetRenderer* found = gameObject().GetComponentInChildren<RoundTargetRenderer>(true)) {
    m_roundTargetRenderer = found;
    return;
  }
  engine::GameObject* child = world().CreateObject("RoundTargetRenderer", &transform());
  engine::Transform& t = child->transform();
  t.SetLocalPosition(Vec3(0));
  t.SetLocalEulerAngles(Vec3(0));
  t.SetLocalScale(Vec3(1));
  RoundTargetRenderer* face = child->AddComponent<RoundTargetRenderer>();
  m_roundTargetRenderer = face;
  face->RestMesh(this);
}

void ShootingTarget::RemoveTargetRenderer() {
  RoundTargetRenderer* face = m_roundTargetRenderer.get();
  if (!face) return;
  // The engine destroys at the end of the frame; hide and detach the child now so that, for the
  // rest of this frame, the target neither draws it nor finds it among its children.
  engine::GameObject& child = face->gameObject();
  if (&child != &gameObject()) {
    child.SetActive(false);
    child.transform().SetParent(nullptr, true);
  }
  world().Destroy(&child);
  m_roundTargetRenderer.reset();
}

void ShootingTarget::OnValidate() { RebuildFace(); }

void ShootingTarget::RebuildFace() {
  if (RoundTargetRenderer* face = m_roundTargetRenderer.get()) face->RestMesh(this);
}
