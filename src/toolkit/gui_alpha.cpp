/*
 * Keeps each collected graphic at its recorded start alpha times one shared factor, across
 * rebuilds of the list.
 */
#include "toolkit/gui_alpha.h"

#include "engine/game_object.h"

void GUI_Alpha::SetAlpha(float value) {
  if (value == _alpha) return;
  _alpha = value;
  Apply();
}

void GUI_Alpha::Collect() {
  std::vector<ItemAlphaInfo> infos;
  graphics.clear();
  for (engine::ui::Graphic* g : gameObject().GetComponentsInChildren<engine::ui::Graphic>(true)) {
    // Only a new graphic takes its present alpha: a known one at 0.8, faded by 0.5, shows 0.4, and
    // recording that would fade it twice.
    float start = g->color.a;
    for (const ItemAlphaInfo& known : alphaInfos)
      if (known.graphic.get() == g) start = known.startAlpha;
    graphics.emplace_back(g);
    infos.push_back({g, start});
  }
  alphaInfos = std::move(infos);
  Apply();
}

void GUI_Alpha::Apply() {
  for (const ItemAlphaInfo& info : alphaInfos)
    if (engine::ui::Graphic* g = info.graphic.get()) g->color.a = info.startAlpha * _alpha;
}
