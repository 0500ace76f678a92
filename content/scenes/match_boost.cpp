#include "scenes/match_boost.h"

#include <memory>
#include <string>

#include "art/boost_art.h"
#include "audio/sound_manager.h"
#include "boost_hud/boost_machine.h"
#include "engine/audio.h"
#include "engine/resources.h"
#include "engine/texture_cells.h"
#include "engine/ui.h"
#include "engine/ui/mask.h"
#include "match/magistrate.h"
#include "scenes/match_hud.h"
#include "scenes/ui_kit.h"
#include "shooting/shooting_player_controller.h"
#include "toolkit/my_panel_tween.h"

namespace content {
namespace {

using engine::GameObject;
using engine::Vec2;
using engine::ui::RectTransformOf;
using namespace ui_kit;
using Action = Booster::Action;

// The reels' row, panel units.
constexpr float kReelWidth = 200, kReelHeight = 470, kReelGap = 24;
constexpr float kSymbolSize = 150, kSymbolStep = 162.5f;
constexpr float kRowY = 40;  // centre of the reels' row in the panel
// The booster buttons.
constexpr float kBoosterWidth = 220, kBoosterGap = 24;
constexpr float kIconSize = 124, kIconY = 24;

/// The short name of an action, as the booster captions and the reels' results show it.
const char* Caption(Action action) {
  switch (action) {
    case Action::ClearWind: return "No wind";
    case Action::MaxZoom: return "Max zoom";
    case Action::ScoreBonus: return "+20%";
    case Action::None: break;
  }
  return "Empty";
}

std::shared_ptr<engine::AudioClip> Clip(engine::World& world, const char* path) {
  return world.resources().Load<engine::AudioClip>(path);
}

/// Opens the booster row to presses only while they can count: the match runs and the shooter
/// waits for a touch. Any other time (the machine, a shot under way, the end) it is locked and
/// half faded, so nothing is pressed to be thrown away with the shot's flags.
class BoosterRowGate : public engine::Component {
 public:
  engine::Ref<engine::ui::CanvasGroup> group;
  static constexpr float kLockedAlpha = 0.5f;

 protected:
  void Update() override {
    engine::ui::CanvasGroup* g = group.get();
    if (!g) return;
    const Magistrate* referee = Magistrate::Instance.get();
    const ShootingPlayerController* shooter = ShootingPlayerController::instance().get();
    const bool open = referee && referee->GameStarted() && !referee->GameEnded() && shooter &&
                      shooter->gamingStatus() == PlayerGamingStatus::Wait;
    g->interactable = open;
    g->SetAlpha(open ? 1.0f : kLockedAlpha);
  }
};

/// A caption under a booster icon: as bright or as dim as the icon it names.
class CaptionFollowsIcon : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> icon;
  engine::Ref<engine::ui::Text> caption;

 protected:
  void LateUpdate() override {
    const engine::ui::Image* i = icon.get();
    engine::ui::Text* c = caption.get();
    if (i && c) c->color.a = i->color.a;
  }
};

/// Watches one reel: when it settles, plays the stop sound and names what it landed on.
class ReelWatcher : public engine::Component {
 public:
  engine::Ref<BoostMachine> machine;
  size_t reel = 0;
  std::shared_ptr<engine::AudioClip> stopSound;
  engine::Ref<engine::ui::Text> result;

 protected:
  void Update() override {
    const BoostMachine* m = machine.get();
    if (settled_ || !m || reel >= m->Spinners.size() || !m->Spinners[reel].SpinEnd) return;
    settled_ = true;
    SoundManager::PlayPlayerSound(stopSound);
    if (engine::ui::Text* text = result.get()) text->text = Caption(m->Spinners[reel].GetBoost());
  }

 private:
  bool settled_ = false;
};

/// The machine's button: "Spin" until the spin starts, "Stop" while the reels speed, then dimmed
/// and locked while they slow down and settle (a press would change nothing).
class SpinButtonState : public engine::Component {
 public:
  engine::Ref<BoostMachine> machine;
  engine::Ref<engine::ui::Button> button;
  engine::Ref<engine::ui::Text> label;
  engine::Ref<engine::ui::CanvasGroup> group;

 protected:
  void Update() override {
    const BoostMachine* m = machine.get();
    if (!m) return;
    const int state = m->FirstClick ? 0 : m->Spinning ? 1 : 2;
    if (state == state_) return;
    state_ = state;
    if (engine::ui::Text* text = label.get()) text->text = state == 0 ? "Spin" : "Stop";
    if (engine::ui::Button* b = button.get()) b->interactable = state != 2;
    if (engine::ui::CanvasGroup* g = group.get()) g->SetAlpha(state == 2 ? 0.4f : 1.0f);
  }

 private:
  int state_ = -1;
};

/// Pops the machine's window out once the machine has hidden its own object (it has loaded the
/// boosters and started the match), with the win sound (reel 0's strip holds no empty symbol in
/// its drawable range, so every machine wins at least one booster).
class MachineWindowCloser : public engine::Component {
 public:
  engine::Ref<GameObject> machine;
  engine::Ref<myPanelTween> tween;
  std::shared_ptr<engine::AudioClip> closeSound;

 protected:
  void Update() override {
    if (closing_) return;
    const GameObject* m = machine.get();
    if (m && m->activeSelf()) return;
    closing_ = true;
    // The match has started: the first touch must reach the shooter, not the fading window.
    if (auto* group = gameObject().GetComponent<engine::ui::CanvasGroup>()) group->blocksRaycasts = false;
    SoundManager::PlayPlayerSound(closeSound);
    if (myPanelTween* t = tween.get())
      t->OnClose.Invoke();
    else
      gameObject().SetActive(false);
  }

 private:
  bool closing_ = false;
};

std::shared_ptr<const engine::ui::Sprite> ShadeSprite(bool top) {
  // Darker towards the reel's edge: the strip reads as a turning drum.
  static const auto upper =
      engine::ui::MakeSprite("ReelShadeTop", engine::textures::VerticalGradient(4, 64, {0.05f, 0.07f, 0.10f, 0},
                                                                                {0.05f, 0.07f, 0.10f, 0.55f}));
  static const auto lower =
      engine::ui::MakeSprite("ReelShadeBottom", engine::textures::VerticalGradient(4, 64, {0.05f, 0.07f, 0.10f, 0.55f},
                                                                                   {0.05f, 0.07f, 0.10f, 0}));
  return top ? upper : lower;
}

engine::ui::Text* Live(engine::ui::Text* text) {
  text->gameObject().AddComponent<LiveTranslation>();
  return text;
}

/// One reel: a masked viewport over its strip of four symbols.
SpinInfo Reel(GameObject& row, size_t index, float x) {
  engine::ui::Image* viewport =
      Box(row, "Reel" + std::to_string(index), {x, 0}, {kReelWidth, kReelHeight}, {0.90f, 0.92f, 0.95f, 1});
  viewport->gameObject().AddComponent<engine::ui::RectMask>();
  GameObject* strip = Rect(viewport->gameObject(), "Strip", {0.5f, 0.5f}, {0, 0}, {kSymbolSize, SpinInfo::kStrip});
  SpinInfo reel;
  for (size_t i = 0; i < 4; ++i) {
    const Action action = kReelStrips[index][i];
    engine::ui::Image* tile = Box(*strip, "Symbol" + std::to_string(i),
                                  {0, -kSymbolStep + kSymbolStep * static_cast<float>(i)}, {kSymbolSize, kSymbolSize},
                                  engine::Color::White());
    tile->sprite = art::BoostTileSprite(action);
    engine::ui::Image* glyph = Box(tile->gameObject(), "Glyph", {0, 0}, {120, 120}, engine::Color::White());
    glyph->sprite = art::BoostGlyphSprite(action);
    reel.Boosters.push_back({tile, glyph, action});
  }
  const float shade = (kReelHeight - kSymbolSize) / 2;
  Box(viewport->gameObject(), "ShadeTop", {0, 0}, {kReelWidth, shade}, engine::Color::White(), {0.5f, 1})->sprite =
      ShadeSprite(true);
  Box(viewport->gameObject(), "ShadeBottom", {0, 0}, {kReelWidth, shade}, engine::Color::White(), {0.5f, 0})->sprite =
      ShadeSprite(false);
  return reel;
}

std::vector<Booster*> BoosterRow(GameObject& canvas, BoostMachineHud& hud) {
  const float rowWidth = 3 * kBoosterWidth + 2 * kBoosterGap;
  GameObject* row = Rect(canvas, "BoosterRow", {0.5f, 0}, {0, kBoosterRowBottom}, {rowWidth, kBoosterRowHeight});
  auto* group = row->AddComponent<engine::ui::CanvasGroup>();
  group->interactable = false;
  group->SetAlpha(BoosterRowGate::kLockedAlpha);
  row->AddComponent<BoosterRowGate>()->group = group;
  hud.boosterRow = row;
  // With the rest of the display, under the windows already on the canvas (settings, finish, exit,
  // the leaving cover), so their dim covers the row too.
  if (const engine::Transform* hint = canvas.transform().Find("HintHolder"))
    row->transform().SetSiblingIndex(hint->GetSiblingIndex() + 1);

  // Variant order the Booster expects: [0] ScoreBonus, [1] MaxZoom, [2] ClearWind.
  constexpr Action kVariants[] = {Action::ScoreBonus, Action::MaxZoom, Action::ClearWind};
  std::vector<Booster*> boosters;
  for (int k = 0; k < 3; ++k) {
    const float x = (kBoosterWidth + kBoosterGap) * static_cast<float>(k - 1);
    engine::ui::Button* button =
        Button(*row, "Booster" + std::to_string(k), "", {x, 0}, {kBoosterWidth, kBoosterRowHeight}, kSlate, {});
    GameObject& go = button->gameObject();
    std::vector<engine::Ref<engine::ui::Image>> variants;
    for (Action action : kVariants) {
      engine::ui::Image* icon = Box(go, std::string("Icon") + Booster::Name(action), {0, kIconY},
                                    {kIconSize, kIconSize}, engine::Color::White());
      icon->sprite = art::BoostIconSprite(action);
      engine::ui::Text* caption =
          Label(icon->gameObject(), "Caption", Caption(action), 36, {0, -kIconY - 66}, {kBoosterWidth - 16, 52}, kText);
      auto* follow = caption->gameObject().AddComponent<CaptionFollowsIcon>();
      follow->icon = icon;
      follow->caption = caption;
      variants.emplace_back(icon);
    }
    auto* booster = go.AddComponent<Booster>();
    booster->BoostVariants = std::move(variants);
    engine::Ref<Booster> ref = booster;
    button->onClick.Subscribe([ref] {
      if (Booster* live = ref.get()) live->ActivateBooster();
    });
    boosters.push_back(booster);
    hud.boosters.emplace_back(&go);
  }
  return boosters;
}

}  // namespace

BoostMachineHud BuildBoostMachine(engine::World& world, GameObject& canvas, Magistrate& referee) {
  (void)referee;  // the machine reaches the referee of its scene itself, through Magistrate::Instance
  BoostMachineHud hud;
  // The row first, so the machine's window draws over it.
  const std::vector<Booster*> boosters = BoosterRow(canvas, hud);

  const Window window = PopWindow(canvas, "BoostWindow", 90, 1100);
  hud.window = window.root;
  GameObject& panel = *window.panel;
  engine::ui::Text* title = Label(panel, "Title", "Boosters", 80, {0, 460}, {700, 100}, kAccent);
  title->fontStyle = engine::ui::Text::FontStyle::Bold;
  SpanWidth(title->gameObject(), 40);
  SpanWidth(Label(panel, "Subtitle", "Each booster works for one shot", 40, {0, 360}, {700, 96}, kMuted)->gameObject(),
            48);

  // The reels in a dark frame, the pay line drawn across them.
  const float rowWidth = 3 * kReelWidth + 2 * kReelGap;
  GameObject& frame = Plate(panel, "ReelFrame", {0, kRowY}, {rowWidth + 40, kReelHeight + 30}, kNight)->gameObject();
  std::vector<SpinInfo> reels;
  for (size_t r = 0; r < 3; ++r) reels.push_back(Reel(frame, r, (kReelWidth + kReelGap) * (static_cast<float>(r) - 1)));
  Box(frame, "PayLine", {0, 0}, {rowWidth + 16, 5}, {kAccent.r, kAccent.g, kAccent.b, 0.8f});
  for (float side : {-1.0f, 1.0f})
    Box(frame, side < 0 ? "PayMarkLeft" : "PayMarkRight", {side * (rowWidth / 2 + 10), 0}, {18, 56}, kAccent);

  // The machine itself: invisible, centred on the reels' row, the pay line marker inside it. A
  // symbol settles when its anchored y lies in (-20, 5): the marker's rectangle against a 25-unit
  // square 75 units beyond the symbol's position.
  GameObject* core = Rect(frame, "BoostMachine", {0.5f, 0.5f}, {0, 0}, {600, 300});
  GameObject* line = Rect(*core, "Line", {0.5f, 0.5f}, {0, 0}, {600, 150});
  engine::ui::RectTransform& lineRect = RectTransformOf(*line);
  lineRect.pivot = {0, 0};
  lineRect.anchoredPosition = {-300, -70};
  line->AddComponent<Line>();
  hud.machine = core;

  // What each reel landed on, under it.
  std::vector<engine::Ref<engine::ui::Text>> results;
  for (size_t r = 0; r < 3; ++r) {
    const float x = (kReelWidth + kReelGap) * (static_cast<float>(r) - 1);
    engine::ui::Text* result = Live(Label(panel, "ReelResult" + std::to_string(r), "", 36,
                                          {x, kRowY - kReelHeight / 2 - 60}, {kReelWidth, 60}, kText));
    result->fontStyle = engine::ui::Text::FontStyle::Bold;
    results.emplace_back(result);
  }

  // The fill bar, running while the machine does.
  Box(panel, "FillTrack", {0, -300}, {rowWidth, 20}, {1, 1, 1, 0.12f});
  engine::ui::Image* fill = Box(panel, "FillBar", {0, -300}, {rowWidth, 20}, kAccent);
  fill->type = engine::ui::Image::Type::Filled;
  fill->fillMethod = engine::ui::Image::FillMethod::Horizontal;
  fill->fillOrigin = engine::ui::Image::kOriginLeft;
  fill->SetFillAmount(0);

  auto* machine = core->AddComponent<BoostMachine>();
  machine->Spinners = std::move(reels);
  for (Booster* b : boosters) machine->Boosters.emplace_back(b);
  machine->sound = Clip(world, "Sound/ReelSpin");
  machine->Line = &lineRect;
  machine->fillImage = fill;

  engine::Ref<BoostMachine> ref = machine;
  engine::ui::Button* spin = Button(
      panel, "SpinButton", "Spin", {0, -425}, {440, 150}, kAccent,
      [ref] {
        if (BoostMachine* live = ref.get()) live->Spin();
      },
      false, 64);
  hud.spinButton = &spin->gameObject();
  auto* state = spin->gameObject().AddComponent<SpinButtonState>();
  state->machine = machine;
  state->button = spin;
  state->label = Live(spin->gameObject().transform().Find("Label")->gameObject().GetComponent<engine::ui::Text>());
  state->group = spin->gameObject().AddComponent<engine::ui::CanvasGroup>();

  const std::shared_ptr<engine::AudioClip> stop = Clip(world, "Sound/ReelStop");
  for (size_t r = 0; r < 3; ++r) {
    auto* watcher = frame.transform().Find("Reel" + std::to_string(r))->gameObject().AddComponent<ReelWatcher>();
    watcher->machine = machine;
    watcher->reel = r;
    watcher->stopSound = stop;
    watcher->result = results[r];
  }
  auto* closer = window.root->AddComponent<MachineWindowCloser>();
  closer->machine = core;
  closer->tween = window.tween;
  closer->closeSound = Clip(world, "Sound/BoostWin");
  return hud;
}

}  // namespace content
