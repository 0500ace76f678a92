#pragma once
// Fades every interface graphic below an object by one factor, each from its own alpha.
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui/graphics.h"

/// One faded graphic and the alpha it had when first collected.
struct ItemAlphaInfo {
  engine::Ref<engine::ui::Graphic> graphic;
  float startAlpha = 1;
};

class GUI_Alpha : public engine::Component {
 public:
  /// The graphics on this object and below (inactive ones included), as last collected.
  std::vector<engine::Ref<engine::ui::Graphic>> graphics;
  /// One record per collected graphic, in the same order.
  std::vector<ItemAlphaInfo> alphaInfos;

  float alpha() const { return _alpha; }
  /// A new value is stored and every collected graphic gets alpha startAlpha x value (its RGB kept);
  /// the stored value again does nothing.
  void SetAlpha(float value);
  /// Collects the graphics below again and applies the factor. A graphic already collected keeps
  /// its recorded start alpha, so collecting twice never compounds the fade.
  void Collect();

 protected:
  void Awake() override { Collect(); }
  void OnTransformChildrenChanged() override { Collect(); }

 private:
  void Apply();
  float _alpha = 1;
};
