#include "toolkit/vok_tween.h"

namespace toolkit {

engine::Color LerpColorUnclamped(engine::Color from, engine::Color to, float e) {
  return {from.r + (to.r - from.r) * e, from.g + (to.g - from.g) * e, from.b + (to.b - from.b) * e,
          from.a + (to.a - from.a) * e};
}

void WriteColor(engine::ui::Graphic* graphic, engine::MeshRenderer* renderer, engine::Color color) {
  if (graphic) graphic->color = color;
  if (renderer && renderer->sharedMaterial) renderer->material().color = color;
}

void WriteAlpha(engine::ui::Graphic* graphic, engine::MeshRenderer* renderer, GUI_Alpha* group, float alpha) {
  if (graphic) graphic->color.a = alpha;
  if (renderer && renderer->sharedMaterial) renderer->material().color.a = alpha;
  if (group) group->SetAlpha(alpha);
}

}  // namespace toolkit

void Vok_Tween::Init(engine::GameObject& obj) {
  if (_isSelf || !_tweenObject) _tweenObject = &obj;
  engine::GameObject& target = *_tweenObject;
  switch (_tweenType) {
    case Vok_TweenType::ColorTween:
    case Vok_TweenType::AlphaTween:
      _graphic = target.GetComponent<engine::ui::Graphic>();
      _meshRenderer = target.GetComponent<engine::MeshRenderer>();
      _guiAlpha = target.GetComponent<GUI_Alpha>();
      break;
    case Vok_TweenType::FieldOfViewTween: _camera = target.GetComponent<engine::Camera>(); break;
    case Vok_TweenType::BezierCurve:
      if (!_bezierCurve) _bezierCurve = target.GetComponent<Vok_BezierCurve>();
      break;
    default: break;
  }
}

float Vok_Tween::LocalTime(float v) const {
  const float width = _maxAnimationTime - _minAnimationTime;
  return width > 0 ? (v - _minAnimationTime) / width : 1.0f;
}

void Vok_Tween::Apply(float u) {
  engine::GameObject* go = _tweenObject.get();
  if (!go) return;
  engine::Transform& t = go->transform();
  const float e = _curve.Evaluate(u);
  switch (_tweenType) {
    case Vok_TweenType::PositionTween: {
      const engine::Vec3 p = engine::math::LerpUnclamped(_fromVector, _toVector, e);
      if (_isLocal)
        t.SetLocalPosition(p);
      else
        t.SetPosition(p);
      break;
    }
    case Vok_TweenType::RotateTween: {
      const engine::Vec3 angles = engine::math::LerpUnclamped(_fromVector, _toVector, e);
      if (_isLocal)
        t.SetLocalEulerAngles(angles);
      else
        t.SetEulerAngles(angles);
      break;
    }
    case Vok_TweenType::ScaleTween: t.SetLocalScale(engine::math::LerpUnclamped(_fromVector, _toVector, e)); break;
    case Vok_TweenType::ColorTween:
      toolkit::WriteColor(_graphic.get(), _meshRenderer.get(), toolkit::LerpColorUnclamped(_fromColor, _toColor, e));
      break;
    case Vok_TweenType::AlphaTween:
      toolkit::WriteAlpha(_graphic.get(), _meshRenderer.get(), _guiAlpha.get(),
                          engine::math::LerpUnclamped(_fromFloat, _toFloat, e));
      break;
    case Vok_TweenType::FieldOfViewTween:
      if (engine::Camera* camera = _camera.get()) camera->fieldOfView = engine::math::LerpUnclamped(_fromFloat, _toFloat, e);
      break;
    case Vok_TweenType::BezierCurve:
      if (const Vok_BezierCurve* curve = _bezierCurve.get()) t.SetLocalPosition(curve->GetPoint(e));
      break;
  }
}
