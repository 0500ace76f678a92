/*
 * Gathers mouse and touch events into one pointer state that is read once per frame. The first
 * press takes ownership, and presses from other sources are ignored until the owner releases.
 * Events write to a pending frame that Poll hands out, and Input::Sample stores the result for the
 * frame.
 */
#include "engine/input.h"

namespace engine {

void PrimaryPointer::Press(Owner owner, Vec2 position) {
  owner_ = owner;
  pending_.wentDown = true;
  pending_.held = true;
  pending_.position = position;
}

void PrimaryPointer::Release(Vec2 position) {
  owner_ = Owner::None;
  pending_.wentUp = true;
  pending_.held = false;
  pending_.position = position;
}

void PrimaryPointer::MouseDown(Vec2 position) {
  if (owner_ == Owner::None) Press(Owner::Mouse, position);
}
void PrimaryPointer::MouseMove(Vec2 position) {
  if (owner_ != Owner::Touch) pending_.position = position;
}
void PrimaryPointer::MouseUp(Vec2 position) {
  if (owner_ == Owner::Mouse) Release(position);
}
void PrimaryPointer::TouchDown(int64_t finger, Vec2 position) {
  if (owner_ != Owner::None) return;
  finger_ = finger;
  Press(Owner::Touch, position);
}
void PrimaryPointer::TouchMove(int64_t finger, Vec2 position) {
  if (owner_ == Owner::Touch && finger == finger_) pending_.position = position;
}
void PrimaryPointer::TouchUp(int64_t finger, Vec2 position) {
  if (owner_ == Owner::Touch && finger == finger_) Release(position);
}

PointerFrame PrimaryPointer::Poll() {
  // Only the two edge flags reset. A press and release between polls yields both edges with held
  // false.
  PointerFrame out = pending_;
  pending_.wentDown = false;
  pending_.wentUp = false;
  return out;
}

void ScriptedPointer::At(uint64_t frame, std::function<void(ScriptedPointer&)> action) {
  auto it = script_.begin();
  while (it != script_.end() && it->frame <= frame) ++it;  // keep actions of one frame in order
  script_.insert(it, Step{frame, std::move(action)});
}

PointerFrame ScriptedPointer::Poll() {
  ++polls_;
  // The counter rises first, so steps for frames 0 and 1 both run on the first poll.
  while (!script_.empty() && script_.front().frame <= polls_) {
    auto action = std::move(script_.front().action);
    // Popping before the call lets an action schedule more steps through At.
    script_.pop_front();
    action(*this);
  }
  return PrimaryPointer::Poll();
}

void Input::Sample() { frame_ = device_ ? device_->Poll() : PointerFrame{false, false, false, frame_.position}; }

}  // namespace engine
