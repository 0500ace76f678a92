#include "progression/progress_state.h"

#include "engine/game_object.h"

void ProgressState::SetElement(const ProgressionElement& element) {
  _element = element;
  Set();
}

void ProgressState::Set() {
  gameObject().SetName(_element.Name());
  if (_title) _title->text = _element.Title();
  if (_target) _target->text = _element.Target();
  if (_badge) {
    _badge->sprite = _element.Badge();
    _badge->SetNativeSize();
  }
  // FillAmount is 0 for a target of 0, so such a row draws an empty bar instead of dividing by zero.
  if (_fill) _fill->SetFillAmount(_element.FillAmount());
  if (_element.State()) SetCompleted();
}

void ProgressState::SetCompleted() {
  if (!_pad) return;
  _pad->sprite = _collectedSprite;
  _pad->SetNativeSize();
}
