#pragma once
// A window panel that pops open (scale and fade-in) whenever it is shown, and shrinks and fades out
// before hiding itself when its close action runs.
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/tween.h"
#include "engine/ui/canvas.h"

class myPanelTween : public engine::Component {
 public:
  /// The panel's canvas group (faded). Without one the panel still scales and hides on time.
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
  /// Zoom-out style: the panel starts at twice its size and shrinks into place.
  bool _fadeOut = false;
  /// Scale (x, y) of the closed panel; (2, 2) at creation with _fadeOut.
  engine::Vec2 _startSize{0, 0};
  /// Scale (x, y) of the open panel.
  engine::Vec2 _endSize{1, 1};
  /// Seconds of game time; the fades take half of each.
  float _openTime = 0.5f;
  float _closeTime = 0.3f;
  /// The close action: holds Close for as long as the panel is enabled. Owners Invoke it to close.
  engine::Event<> OnClose;

  /// Scales to (_endSize, 0) over _openTime and fades the group to 1 over half of it.
  void Open();
  /// Scales to (_startSize, 0) over _closeTime, fades to 0 over half of it, then deactivates the
  /// panel's object. A second close while one fades does not put the hiding off: every close's
  /// fade runs, and the first to end hides the panel and ends the others.
  void Close();

 protected:
  void Awake() override;
  /// Fills OnClose, puts the panel at its closed pose (transparent) and opens it. Opening ends
  /// any close still fading, so that close no longer hides the panel.
  void OnEnable() override;
  /// Empties OnClose.
  void OnDisable() override;

 private:
  // The running tweens. A new scale or opening fade replaces the running ones so they never fight;
  // the closing fades are kept apart because each one's end is due to hide the panel.
  void KillTweens();
  void Hide();
  engine::Tweener _scaleTween;
  engine::Tweener _openFade;
  std::vector<engine::Tweener> _closeFades;
};
