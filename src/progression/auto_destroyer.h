#pragma once
// Removes its object after a while: the customisation window gives one to a weapon display that is
// leaving, so its close animation can finish first.
#include "engine/component.h"

class AutoDestroyer : public engine::Component {
 public:
  /// Seconds of game time from the first step until the object is destroyed. Read once, at start:
  /// set it right after adding the component.
  float DestroyingTime = 1;

  /// Seconds left; set from DestroyingTime at start.
  float timer() const { return timer_; }

 protected:
  void Start() override;
  /// Counts the timer down by the frame time; once it is no longer above 0, destroys the object.
  void Update() override;

 private:
  float timer_ = 0;
};
