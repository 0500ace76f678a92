#pragma once
// One animated property of a tween runtime: what it drives, between which values, on which curve,
// and in which window of the runtime's normalised time.
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/particles.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "engine/ui/graphics.h"
#include "toolkit/gui_alpha.h"
#include "toolkit/vok_bezier_curve.h"
#include "toolkit/vok_ease_curve.h"

namespace toolkit {

/// What colour and alpha tweens write to on one object, looked up once.
struct ColorTargets {
  engine::Ref<engine::ui::Graphic> graphic;
  engine::Ref<engine::MeshRenderer> meshRenderer;
  engine::Ref<GUI_Alpha> guiAlpha;
  engine::Ref<engine::ParticleSystem> particles;

  /// Looks up the graphic, mesh renderer, particle system and GUI_Alpha on go.
  void Find(engine::GameObject& go);
  /// Colour into the graphic, the mesh renderer's own material (when it has one) and the particle
  /// system's start colour (so it tints what is emitted from now on).
  void WriteColor(engine::Color color) const;
  /// Alpha channel only (RGB kept) into the graphic, the material and the particles' start colour;
  /// the GUI_Alpha group's factor.
  void WriteAlpha(float alpha) const;
};

/// Position, or Euler angles in degrees: in parent space when local is set, else in world space.
void WritePosition(engine::Transform& t, engine::Vec3 position, bool local);
void WriteEulerAngles(engine::Transform& t, engine::Vec3 degrees, bool local);

/// Channel-wise from + (to - from) x e, not clamped.
engine::Color LerpColorUnclamped(engine::Color from, engine::Color to, float e);

}  // namespace toolkit

enum class Vok_TweenType {
  PositionTween = 0,
  RotateTween = 1,
  ScaleTween = 2,
  ColorTween = 3,
  AlphaTween = 4,
  FieldOfViewTween = 5,
  BezierCurve = 6,
};

/// A plain record inside Vok_TweenRuntime::tweens.
struct Vok_Tween {
  Vok_TweenType _tweenType = Vok_TweenType::PositionTween;
  /// Set: Init animates the runtime's own object. Clear: the configured _tweenObject is kept
  /// (Init falls back to the runtime's object when none is configured).
  bool _isSelf = true;
  /// The object animated; nothing is applied once it is gone.
  engine::Ref<engine::GameObject> _tweenObject;
  /// Easing on the entry's local time 0..1; may overshoot.
  Vok_EaseCurve _curve;
  /// The window of the runtime's normalised time in which the entry plays.
  float _minAnimationTime = 0;
  float _maxAnimationTime = 1;
  /// Position and rotation: local (parent space) or world.
  bool _isLocal = true;
  engine::Vec3 _fromVector{1, 1, 1};
  engine::Vec3 _toVector{1, 1, 1};
  engine::Color _fromColor = engine::Color::White();
  engine::Color _toColor = engine::Color::White();
  float _fromFloat = 0;
  float _toFloat = 1;

  /// Chooses the animated object (see _isSelf) and caches what its type writes to: graphic, mesh
  /// renderer and GUI_Alpha for colour and alpha, the camera for field of view, the curve for Bezier.
  void Init(engine::GameObject& obj);
  /// Applies the entry at local time u (0..1) through _curve. Nothing when the object is gone.
  void Apply(float u);
  /// Where the runtime's normalised time v falls in the window: min <= v <= max.
  bool Contains(float v) const { return _minAnimationTime <= v && v <= _maxAnimationTime; }
  /// v mapped to local time in the window (1 for a window of no width).
  float LocalTime(float v) const;

  // Targets cached by Init from the animated object (a Bezier curve set in the scene is kept).
  toolkit::ColorTargets _colorTargets;
  engine::Ref<engine::Camera> _camera;
  engine::Ref<Vok_BezierCurve> _bezierCurve;
};
