#pragma once
// Layout nudges for tall screens (height / width above 2.0), applied once when the object starts.
#include "engine/component.h"

/// Screens taller than this ratio (height / width) get the tall-screen layout.
inline constexpr float kTallScreenRatio = 2.0f;
/// Whether a screen of this size (pixels) is taller than kTallScreenRatio (false without width).
bool IsTallScreen(int width, int height);

/// Moves its object down by 75 local units (the rectangle's anchored position when it has one).
class AdaptiveForIphone : public engine::Component {
 public:
  static constexpr float kDrop = 75;

 protected:
  void Start() override;
};

/// Sets the top offset of its rectangle to -125, keeping the horizontal one (needs a RectTransform).
class AdaptiveForIphoneAchieves : public engine::Component {
 public:
  static constexpr float kTopOffset = -125;

 protected:
  void Start() override;
};
