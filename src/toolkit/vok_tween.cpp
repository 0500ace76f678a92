/*
 * Turns the progress of a tween entry into writes on a scene object, from its position to its
 * colour or a camera's field of view. Init must run first: it settles the target and caches the
 * components that the entry's type needs. Apply then eases a fraction through the curve and writes
 * the blended value, while LocalTime maps a time onto the entry's own window.
 */
#include "toolkit/vok_tween.h"

namespace toolkit {

// Factors outside 0 to 1 extrapolate, so an overshooting curve carries through: 0.2 to 0.6 at e =
// 1.5 gives 0.8.
engine::Color LerpColorUnclamped(engine::Color from, engine::Color to, float e) {
  return {from.r + (to.r - from.r) * e, from.g + (to.g - from.g) * e, from.b + (to.b - from.b) * e,
          from.a + (to.a - from.a) * e};
}

void WritePosition(engine::Transform& t, engine::Vec3 position, bool local) {
  if (local)
    t.SetLocalPosition(position);
  else
    t.SetPosition(position);
}

void WriteEulerAngles(engine::Transform& t, engine::Vec3 degrees, bool local) {
  if (local)
    t.SetLocalEulerAngles(degrees);
  else
    t.SetEulerAngles(degrees);
}

void ColorTargets::Find(engine::GameObject& go) {
  graphic = go.GetComponent<engine::ui::Graphic>();
  meshRenderer = go.GetComponent<engine::MeshRenderer>();
  guiAlpha = go.GetComponent<GUI_Alpha>();
  particles = go.GetComponent<engine::ParticleSystem>();
}

void ColorTargets::WriteColor(engine::Color color) const {
  if (engine::ui::Graphic* g = graphic.get()) g->color = color;
  if (engine::MeshRenderer* r = meshRenderer.get(); r && r->sharedMaterial) r->material().color = color;
  if (engine::ParticleSystem* p = particles.get()) p->startColor = color;
}

void ColorTargets::WriteAlpha(float alpha) const {
  if (engine::ui::Graphic* g = graphic.get()) g->color.a = alpha;
  if (engine::MeshRenderer* r = meshRenderer.get(); r && r->sharedMaterial) r->material().color.a = alpha;
  if (engine::ParticleSystem* p = particles.get()) p->startColor.a = alpha;
  // The group scales recorded start alphas, so a new factor of 0.4 leaves a graphic that started
  // at 0.5 at 0.2.
  if (GUI_Alpha* group = guiAlpha.get()) group->SetAlpha(alpha);
}

}  // namespace toolkit

void Vok_Tween::Init(engine::GameObject& obj) {
  // A configured target is kept unless _isSelf is set; an empty or dead reference falls back to
  // obj.
  if (_isSelf || !_tweenObject) _tweenObject = &obj;
  engine::GameObject& target = *_tweenObject;
  switch (_tweenType) {
    case Vok_TweenType::ColorTween:
    case Vok_TweenType::AlphaTween: _colorTargets.Find(target); break;
    case Vok_TweenType::FieldOfViewTween: _camera = target.GetComponent<engine::Camera>(); break;
    case Vok_TweenType::BezierCurve:
      if (!_bezierCurve) _bezierCurve = target.GetComponent<Vok_BezierCurve>();
      break;
    default: break;
  }
}

// The result is not clamped: in a window from 1 to 3, v = 1.5 gives 0.25 and v = 4 gives 1.5. An
// empty or reversed window counts as finished, which also avoids dividing by zero.
float Vok_Tween::LocalTime(float v) const {
  const float width = _maxAnimationTime - _minAnimationTime;
  return width > 0 ? (v - _minAnimationTime) / width : 1.0f;
}

void Vok_Tween::Apply(float u) {
  engine::GameObject* go = _tweenObject.get();
  if (!go) return;
  engine::Transform& t = go->transform();
  // Evaluate holds the end keys' values, so u beyond the keys cannot run past them.
  const float e = _curve.Evaluate(u);
  switch (_tweenType) {
    case Vok_TweenType::PositionTween:
      toolkit::WritePosition(t, engine::math::LerpUnclamped(_fromVector, _toVector, e), _isLocal);
      break;
    case Vok_TweenType::RotateTween:
      toolkit::WriteEulerAngles(t, engine::math::LerpUnclamped(_fromVector, _toVector, e), _isLocal);
      break;
    case Vok_TweenType::ScaleTween: t.SetLocalScale(engine::math::LerpUnclamped(_fromVector, _toVector, e)); break;
    case Vok_TweenType::ColorTween:
      _colorTargets.WriteColor(toolkit::LerpColorUnclamped(_fromColor, _toColor, e));
      break;
    case Vok_TweenType::AlphaTween:
      _colorTargets.WriteAlpha(engine::math::LerpUnclamped(_fromFloat, _toFloat, e));
      break;
    case Vok_TweenType::FieldOfViewTween:
      if (engine::Camera* camera = _camera.get())
        camera->fieldOfView = engine::math::LerpUnclamped(_fromFloat, _toFloat, e);
      break;
    case Vok_TweenType::BezierCurve:
      // GetPoint clamps e, so overshoot is lost here, and the point is written as local whatever
      // _isLocal says.
      if (const Vok_BezierCurve* curve = _bezierCurve.get()) t.SetLocalPosition(curve->GetPoint(e));
      break;
  }
}
