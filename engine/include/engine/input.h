#pragma once
// Primary-pointer input: mouse and the first finger both feed one pointer.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "engine/math.h"

namespace engine {

/// The primary pointer as seen by one frame. Positions in screen pixels, origin bottom-left.
struct PointerFrame {
  bool wentDown = false;  // pressed during this frame
  bool wentUp = false;    // released during this frame
  bool held = false;      // down at the end of the frame
  Vec2 position{0};
};

/// A source of pointer frames, polled once at the start of every frame.
class PointerDevice {
 public:
  virtual ~PointerDevice() = default;
  virtual PointerFrame Poll() = 0;
};

/// Merges mouse and touch events into the primary pointer between polls. The first finger down
/// owns the pointer until it lifts; other fingers are ignored. A press and release inside one
/// frame report both wentDown and wentUp.
class PrimaryPointer : public PointerDevice {
 public:
  void MouseDown(Vec2 position);
  void MouseMove(Vec2 position);
  void MouseUp(Vec2 position);
  void TouchDown(int64_t finger, Vec2 position);
  void TouchMove(int64_t finger, Vec2 position);
  void TouchUp(int64_t finger, Vec2 position);

  PointerFrame Poll() override;

 protected:
  Vec2 pendingPosition() const { return pending_.position; }

 private:
  enum class Owner { None, Mouse, Touch };
  void Press(Owner owner, Vec2 position);
  void Release(Vec2 position);
  Owner owner_ = Owner::None;
  int64_t finger_ = 0;
  PointerFrame pending_;
};

/// A pointer driven by a script for tests and replays: actions queued for given frames.
class ScriptedPointer : public PrimaryPointer {
 public:
  /// Runs the action just before the n-th poll (frame n when the device is attached from the start).
  void At(uint64_t frame, std::function<void(ScriptedPointer&)> action);
  void Press(Vec2 position) { MouseDown(position); }
  void Move(Vec2 position) { MouseMove(position); }
  void Release() { MouseUp(pendingPosition()); }
  void Release(Vec2 position) { MouseUp(position); }
  PointerFrame Poll() override;
  bool ScriptDone() const { return script_.empty(); }

 private:
  struct Step {
    uint64_t frame;
    std::function<void(ScriptedPointer&)> action;
  };
  std::deque<Step> script_;
  uint64_t polls_ = 0;
};

/// The pointer as the game reads it.
class Input {
 public:
  void SetDevice(PointerDevice* device) { device_ = device; }
  PointerDevice* device() const { return device_; }
  /// Called by the world at the start of a frame.
  void Sample();

  const PointerFrame& pointer() const { return frame_; }
  bool PointerWentDown() const { return frame_.wentDown; }
  bool PointerWentUp() const { return frame_.wentUp; }
  bool PointerHeld() const { return frame_.held; }
  Vec2 PointerPosition() const { return frame_.position; }

 private:
  PointerDevice* device_ = nullptr;
  PointerFrame frame_;
};

}  // namespace engine
