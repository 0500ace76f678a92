#include "progression/progression_element.h"

#include <algorithm>

bool ProgressionElement::State() const {
  if (_targetValue == 0) return false;
  // In 64 bits: INT32_MIN / -1 does not fit in 32.
  return static_cast<int64_t>(CurrentValue) / static_cast<int64_t>(_targetValue) >= 1;
}

float ProgressionElement::FillAmount() const {
  // A goal without a target is never collected, so its bar stays empty rather than dividing by 0.
  if (_targetValue == 0) return 0.0f;
  return static_cast<float>(CurrentValue) / static_cast<float>(_targetValue);
}

std::string ProgressionElement::Title() const {
  if (CustomTarget) return _firstTitle + " " + _secondTitle;
  return _firstTitle + std::to_string(_targetValue) + " " + _secondTitle;
}

std::string ProgressionElement::Target() const {
  return std::to_string(std::min(CurrentValue, _targetValue)) + "/" + std::to_string(_targetValue);
}
