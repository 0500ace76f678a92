/*
 * Subscribes to the Selectable's press events in Start and drops them in OnDestroy, since the
 * callbacks capture this component. Down and Up work as a pair through held_ and restScale_.
 */
#include "audio/ui_button.h"

#include "audio/sound_manager.h"
#include "engine/game_object.h"

void UIButton::Start() {
  engine::ui::Selectable* selectable = gameObject().GetComponent<engine::ui::Selectable>();
  if (!selectable) return;
  selectable_ = selectable;
  down_ = selectable->onPointerDown.Subscribe([this] { Down(); });
  up_ = selectable->onPointerUp.Subscribe([this] { Up(); });
}

void UIButton::OnDestroy() {
  if (engine::ui::Selectable* selectable = selectable_.get()) {
    selectable->onPointerDown.Unsubscribe(down_);
    selectable->onPointerUp.Unsubscribe(up_);
  }
}

void UIButton::Down() {
  // A repeated press must not get through: restScale_ would take the already shrunk size, so a
  // scale of 1 would go to 0.94, then 0.8836, and Up would restore only 0.94.
  if (!pressAnimation || held_) return;
  held_ = true;
  restScale_ = transform().localScale();
  transform().SetLocalScale(restScale_ * pressedScale);
}

void UIButton::Up() {
  if (!pressAnimation || !held_) return;
  held_ = false;
  transform().SetLocalScale(restScale_);
  if (SoundManager* manager = SoundManager::Instance.get()) SoundManager::PlayPlayerSound(manager->btnClick);
}
