#pragma once
// One long-term goal the tournament service keeps for the player: a named integer with a target,
// a badge picture and a two-part title. Plain record; the list lives in the progression record
// (CustomData) and is scene data.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ui/graphics.h"

class ProgressionElement {
 public:
  /// The badge picture (shared; may be null).
  std::shared_ptr<const engine::ui::Sprite> _badge;
  /// The key at the tournament service and in the local store; also the name of every screen
  /// object made for this element.
  std::string _name;
  /// The two halves of the title.
  std::string _firstTitle;
  std::string _secondTitle;
  int32_t _targetValue = 0;
  /// The title carries no number.
  bool CustomTarget = false;
  /// Written by the progression sync (from the service and from saved values).
  int32_t CurrentValue = 0;

  const std::string& Name() const { return _name; }
  const std::shared_ptr<const engine::ui::Sprite>& Badge() const { return _badge; }
  /// Collected: CurrentValue / target, truncated toward zero, is 1 or more. Never with target 0.
  bool State() const;
  /// CurrentValue / target as a real division, not clamped; 0 for a target of 0.
  float FillAmount() const;
  /// first + target + " " + second, or first + " " + second with CustomTarget.
  std::string Title() const;
  /// min(CurrentValue, target) + "/" + target.
  std::string Target() const;
};
